/*
 * Gives particles nodes for one ribbon trail object to follow. prepare builds the holder node, the
 * trail and the links; render takes a free link for a live particle that has none, moves the
 * link's node to the particle and shows it, which starts its trail; updateParticle lets the trail
 * catch up with the nodes. Expiry hides the link but leaves it with the particle for its next
 * life. Nodes are placed only in render, so an update works with the positions left by the last
 * draw.
 */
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
    dropParts();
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
    // The flag, not the value, decides in prepare: setting exactly 400 still overrides the
    // system's default height.
    _lengthSet = true;
}

void PARibbonTrailRender::setTrailWidth(float width)
{
    _trailWidth = width;
    _widthSet = true;
}

PARender* PARibbonTrailRender::clone()
{
    // Whether the length and width were set goes along: an unset one keeps
    // following the system's default size.
    return copiedInto(create(_texFile), &PARibbonTrailRender::_useVertexColours,
                      &PARibbonTrailRender::_maxChainElements, &PARibbonTrailRender::_trailLength,
                      &PARibbonTrailRender::_trailWidth, &PARibbonTrailRender::_lengthSet,
                      &PARibbonTrailRender::_widthSet, &PARibbonTrailRender::_randomInitialColour,
                      &PARibbonTrailRender::_initialColour, &PARibbonTrailRender::_colourChange);
}

void PARibbonTrailRender::prepare()
{
    auto* system = dynamic_cast<PAParticleSystem3D*>(_particleSystem);
    // An existing trail makes a second call do nothing. A call that found no parent leaves _trail
    // null, so a later one can still build everything.
    if (!system || _trail) {
        return;
    }
    listenTo(system);
    const size_t quota = system->getParticleQuota();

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
    _trail->setChainCount(quota);
    // With a scale of 1, a set length of 400 and 10 elements, the trail lays an element every 40
    // units.
    _trail->setTrailLength(_scale.y * (_lengthSet ? _trailLength : system->getDefaultHeight()));
    _trail->setUseVertexColours(_useVertexColours);

    const float width = _scale.x * (_widthSet ? _trailWidth : system->getDefaultWidth());
    _links.reserve(quota);
    // Here i numbers both links and chains, but colour, fade rate and width belong to the chain
    // and go to whichever node is tracked on it.
    for (size_t i = 0; i < quota; ++i) {
        Node* node = Node::create();
        _childNode->addChild(node);
        _links.add(new PARibbonTrailVisualData(node, _trail, i));
        if (_randomInitialColour) {
            // Separate statements fix the order of the three draws; as call arguments their order
            // would be unspecified.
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

void PARibbonTrailRender::dropParts()
{
    if (_trail) {
        _trail->setParentNode(nullptr);
    }
    _links.releaseAll();
    // The trail holds plain pointers to the nodes, so it goes before the holder's children are
    // removed.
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
        // Reaches only elements added from now on; those already in a chain keep their width.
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
        if (!link) {
            link = _links.take();
            particle->renderData = link;
        }
        // With no link left, renderData stays null and the particle goes without a ribbon; the
        // next draw tries again.
        if (!link) {
            continue;
        }
        // The position is set before the link is shown, because showing it starts the trail at the
        // node's current place. The other order would stretch a ribbon from wherever the node was
        // last.
        link->getNode()->setPosition3D(particle->position);
        link->setVisible(true);
        // This has to follow setVisible, since the node has no chain until it is tracked.
        if (particle->particleType == PAParticle3D::VISUAL && particle->hasOwnSize) {
            // The width goes to the chain the node was given, which is not
            // the link's creation index once chains have been reused.
            _trail->setInitialWidth(_trail->getChainForNode(link->getNode()), particle->width);
        }
    }
}

// Nothing is needed at birth, as attachParticles shows the particle's link at the next render.
void PARibbonTrailRender::onParticleEmitted(PAParticleSystem3D* /*system*/, PAParticle3D* /*particle*/)
{
}

void PARibbonTrailRender::onParticleExpired(PAParticleSystem3D* /*system*/, PAParticle3D* particle)
{
    if (particle && particle->renderData) {
        // The link stays in renderData, so the same particle record shows it again without taking
        // another from the pool.
        static_cast<PARibbonTrailVisualData*>(particle->renderData)->setVisible(false);
    }
}

} // namespace fw
