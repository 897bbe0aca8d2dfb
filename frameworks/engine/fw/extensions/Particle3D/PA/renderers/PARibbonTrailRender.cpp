#include "extensions/Particle3D/PA/renderers/PARibbonTrailRender.h"

#include "2d/Node.h"
#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/renderers/PARibbonTrail.h"
#include "extensions/Particle3D/PA/renderers/PARibbonTrailVisualData.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PARibbonTrailRender::PARibbonTrailRender()
{
    _autoRotate = false;
}

PARibbonTrailRender::~PARibbonTrailRender()
{
    stopListening();
    dropTrail();
}

PARibbonTrailRender* PARibbonTrailRender::create(const std::string& texFile)
{
    return initAutoreleased(new (std::nothrow) PARibbonTrailRender(), [&](PARibbonTrailRender* render) {
        render->_texFile = texFile;
        return true;
    });
}

void PARibbonTrailRender::setTrailLength(float length)
{
    _trailLength = length;
    _lengthSet = true;
}

void PARibbonTrailRender::setTrailWidth(float width)
{
    _trailWidth = width;
    _widthSet = true;
}

PARender* PARibbonTrailRender::clone()
{
    PARibbonTrailRender* copy = create(_texFile);
    copyAttributesTo(copy);
    copy->setUseVertexColours(_useVertexColours);
    copy->setMaxChainElements(_maxChainElements);
    copy->setTrailLength(_trailLength);
    copy->setTrailWidth(_trailWidth);
    copy->setRandomInitialColour(_randomInitialColour);
    copy->setInitialColour(_initialColour);
    copy->setColourChange(_colourChange);
    return copy;
}

void PARibbonTrailRender::prepare()
{
    auto* system = dynamic_cast<PAParticleSystem3D*>(_particleSystem);
    if (!system || _trail) {
        return;
    }
    listenTo(system);
    _quota = system->getParticleQuota();

    if (!_childNode) {
        if (Node* parent = system->getParent()) {
            _childNode = Node::create();
            _childNode->retain();
            parent->addChild(_childNode);
        }
        if (!_childNode) {
            return;
        }
    }

    _trail = new PARibbonTrail("", _texFile);
    // Elements per chain first, so that the chain count is held to the
    // slots left by the elements the script asked for.
    _trail->setMaxElementsPerChain(_maxChainElements);
    _trail->setChainCount(_quota);
    _trail->setTrailLength(_scale.y * (_lengthSet ? _trailLength : system->getDefaultHeight()));
    _trail->setUseVertexColours(_useVertexColours);

    const float width = _scale.x * (_widthSet ? _trailWidth : system->getDefaultWidth());
    _allVisualData.reserve(_quota);
    _freeVisualData.reserve(_quota);
    for (size_t i = 0; i < _quota; ++i) {
        Node* node = Node::create();
        _childNode->addChild(node);
        auto* link = new PARibbonTrailVisualData(node, _trail, i);
        _allVisualData.push_back(link);
        _freeVisualData.push_back(link);
        if (_randomInitialColour) {
            const float r = pa_component::cUnit();
            const float g = pa_component::cUnit();
            const float b = pa_component::cUnit();
            _trail->setInitialColour(i, r, g, b, 1.0f);
        } else {
            _trail->setInitialColour(i, _initialColour);
        }
        _trail->setColourChange(i, _colourChange);
        _trail->setInitialWidth(i, width);
    }
    _trail->setParentNode(_childNode);
    _trail->setDepthTestEnabled(_depthTestEnabled);
    _trail->setDepthWriteEnabled(_depthWriteEnabled);
}

void PARibbonTrailRender::unprepare()
{
    auto* system = dynamic_cast<PAParticleSystem3D*>(_particleSystem);
    if (!system) {
        return;
    }
    // Whatever prepare got to, the listener goes and no record keeps a link
    // that is about to be deleted.
    stopListening(system);
    dropTrail();
}

void PARibbonTrailRender::dropTrail()
{
    if (_trail) {
        _trail->setParentNode(nullptr);
    }
    for (PARibbonTrailVisualData* link : _allVisualData) {
        link->release();
    }
    _allVisualData.clear();
    _freeVisualData.clear();
    delete _trail;
    _trail = nullptr;
    if (_childNode) {
        _childNode->removeAllChildren();
        _childNode->removeFromParentAndCleanup(true);
        _childNode->release();
        _childNode = nullptr;
    }
}

void PARibbonTrailRender::handleRescale(const Vec3& scale)
{
    PARender::handleRescale(scale);
    if (!_trail) {
        return;
    }
    _trail->setTrailLength(scale.y * _trailLength);
    for (size_t chain = 0; chain < _trail->getChainCount(); ++chain) {
        _trail->setInitialWidth(chain, scale.x * _trailWidth);
    }
}

void PARibbonTrailRender::updateParticle(PAParticle3D* /*particle*/, bool /*firstParticle*/, float deltaTime)
{
    if (_trail) {
        _trail->update(deltaTime);
    }
}

void PARibbonTrailRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system)
{
    auto* effect = dynamic_cast<PAParticleSystem3D*>(system);
    if (!_visible || !_trail || !effect) {
        return;
    }
    bool attached = false;
    const ParticlePool::PoolList& live = effect->getParticlePool().getActiveParticleList();
    if (!live.empty()) {
        attachParticles(live);
        attached = true;
    }
    for (const auto* pools : {&effect->getEmittedEmitterParticlePools(), &effect->getEmittedSystemParticlePools()}) {
        if (!pools->empty()) {
            for (const auto& entry : *pools) {
                attachParticles(entry.second.getActiveParticleList());
            }
            attached = true;
        }
    }
    if (attached) {
        _trail->render(renderer, transform, system);
    }
}

void PARibbonTrailRender::attachParticles(const ParticlePool::PoolList& particles)
{
    for (Particle3D* record : particles) {
        auto* particle = static_cast<PAParticle3D*>(record);
        auto* link = static_cast<PARibbonTrailVisualData*>(particle->renderData);
        if (!link && !_freeVisualData.empty()) {
            link = _freeVisualData.back();
            _freeVisualData.pop_back();
            particle->renderData = link;
        }
        if (!link) {
            continue;
        }
        link->getNode()->setPosition3D(particle->position);
        link->setVisible(true);
        if (particle->particleType == PAParticle3D::VISUAL && particle->hasOwnSize) {
            // The width goes to the chain the node was given, which is not
            // the link's creation index once chains have been reused.
            _trail->setInitialWidth(_trail->getChainForNode(link->getNode()), particle->width);
        }
    }
}

void PARibbonTrailRender::onParticleEmitted(PAParticleSystem3D* /*system*/, PAParticle3D* /*particle*/)
{
}

void PARibbonTrailRender::onParticleExpired(PAParticleSystem3D* /*system*/, PAParticle3D* particle)
{
    if (particle && particle->renderData) {
        static_cast<PARibbonTrailVisualData*>(particle->renderData)->setVisible(false);
    }
}

} // namespace fw
