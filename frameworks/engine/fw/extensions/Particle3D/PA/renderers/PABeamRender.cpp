/*
 * Draws each visual particle as a beam from the system's position to the particle, bent through
 * random points in between. prepare builds one billboard chain and a pool of beams, each tied to a
 * chain index; until then the pool has none to lend. Emission lends a beam to a particle through
 * renderData, and expiry takes it back. updateParticle moves the beam's inner points, held
 * relative to the system, and render runs a spline through them and writes the chain's elements.
 */
#include "extensions/Particle3D/PA/renderers/PABeamRender.h"

#include <algorithm>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DBeamVisualData.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PABeamRender::PABeamRender()
{
    _autoRotate = true;
    // render adds points one by one and then calls recalculateTangents once, so tangents need not
    // follow every added point.
    _spline.setAutoTangents(false);
}

PABeamRender::~PABeamRender()
{
    // Listening ends before the beams go, because the emission and expiry callbacks use their
    // pool.
    stopListening();
    dropParts();
}

PABeamRender* PABeamRender::create(const std::string& texFile)
{
    return initAutoreleased(new (std::nothrow) PABeamRender(), [&](PABeamRender* render) {
        render->_texFile = texFile;
        return true;
    });
}

PARender* PABeamRender::clone()
{
    // The copy has no chain yet, so its colour choice is only stored.
    return copiedInto(create(_texFile), &PABeamRender::_useVertexColours, &PABeamRender::_maxChainElements,
                      &PABeamRender::_updateInterval, &PABeamRender::_deviation, &PABeamRender::_numberOfSegments,
                      &PABeamRender::_jump, &PABeamRender::_texCoordDirection);
}

void PABeamRender::setUseVertexColours(bool use)
{
    _useVertexColours = use;
    if (_chain) {
        _chain->setUseVertexColours(use);
        // Colours and texture coordinates exclude each other on the chain, so switching one on
        // switches the other off.
        _chain->setUseTexCoords(!use);
    }
}

void PABeamRender::setNumberOfSegments(size_t segments)
{
    // The count indexes the beam's _half and _destinationHalf in updateParticle and render, so it
    // must not pass MAX_SEGMENTS.
    _numberOfSegments = std::min(segments, PAParticle3DBeamVisualData::MAX_SEGMENTS);
}

void PABeamRender::prepare()
{
    auto* system = dynamic_cast<PAParticleSystem3D*>(_particleSystem);
    // An existing chain means that the parts are already built; dropParts resets it to null, which
    // lets prepare build them again.
    if (!system || _chain) {
        return;
    }
    listenTo(system);

    _chain = new PABillboardChain("", _texFile);
    _chain->setDynamic(true);
    // Elements per beam first, so the beams' count is held to the slots
    // those elements leave.
    _chain->setMaxElementsPerChain(_maxChainElements);
    _chain->setChainCount(system->getParticleQuota());
    _chain->setTexCoordDirection(_texCoordDirection);
    setUseVertexColours(_useVertexColours);
    _chain->setOtherTexCoordRange(0.0f, 1.0f);
    _chain->setDepthTestEnabled(_depthTestEnabled);
    _chain->setDepthWriteEnabled(_depthWriteEnabled);
    // A script may ask for more beams or elements than one chain object
    // holds: what it holds is what there is.
    const size_t quota = _chain->getChainCount();
    const size_t elements = _chain->getMaxElementsPerChain();

    const float width = _scale.x * system->getDefaultWidth();
    const PABillboardChain::ChainElement element(Vec3(0.0f, 0.0f, 0.0f), width, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f),
                                                 Quaternion());
    _beams.reserve(quota);
    for (size_t i = 0; i < quota; ++i) {
        // Each chain is filled to its full element count now, because render only overwrites
        // elements by index and adds none.
        for (size_t j = 0; j < elements; ++j) {
            _chain->pushElement(i, element);
        }
        _beams.add(new PAParticle3DBeamVisualData(i, _chain));
    }
}

void PABeamRender::dropParts()
{
    delete _chain;
    _chain = nullptr;
    _beams.releaseAll();
}

void PABeamRender::onParticleEmitted(PAParticleSystem3D* system, PAParticle3D* particle)
{
    if (!particle || particle->renderData || particle->particleType != PAParticle3D::VISUAL) {
        return;
    }
    PAParticle3DBeamVisualData* beam = _beams.take();
    // With the pool used up the particle keeps a null renderData, and updateParticle and render
    // pass over it.
    if (!beam) {
        return;
    }
    particle->renderData = beam;
    beam->setVisible(true, _scale.x * system->getDefaultWidth());
}

void PABeamRender::onParticleExpired(PAParticleSystem3D* /*system*/, PAParticle3D* particle)
{
    if (!particle || !particle->renderData) {
        return;
    }
    auto* beam = static_cast<PAParticle3DBeamVisualData*>(particle->renderData);
    // Hidden before it returns to the pool, as its elements stay in the chain. Clearing renderData
    // then matters: emission skips a record that still holds a beam.
    beam->setVisible(false);
    _beams.giveBack(beam);
    particle->renderData = nullptr;
}

void PABeamRender::updateParticle(PAParticle3D* particle, bool /*firstParticle*/, float deltaTime)
{
    auto* system = dynamic_cast<PAParticleSystem3D*>(_particleSystem);
    if (!particle || !particle->renderData || !system) {
        return;
    }
    auto* beam = static_cast<PAParticle3DBeamVisualData*>(particle->renderData);
    // Despite its name this counts down, and new target points are drawn when it falls below zero.
    beam->_timeSinceLastUpdate -= deltaTime;
    if (beam->_timeSinceLastUpdate < 0.0f) {
        const Vec3 end = particle->position - system->getDerivedPosition();
        const float segments = static_cast<float>(_numberOfSegments + 1);
        for (size_t k = 0; k < _numberOfSegments; ++k) {
            const float x = 2.0f * pa_component::cUnit() - 1.0f;
            const float y = 2.0f * pa_component::cUnit() - 1.0f;
            const float z = 2.0f * pa_component::cUnit() - 1.0f;
            Vec3 sideways;
            // The cross product with a random direction is perpendicular to the beam, so the
            // offset bends it sideways without shifting the point along it, given an even scale.
            Vec3::cross(end, Vec3(x, y, z), &sideways);
            sideways.normalize();
            // Points are spaced evenly between the two ends: with three segments they start from
            // 1/4, 2/4 and 3/4 of the way.
            beam->_destinationHalf[k] = end * (static_cast<float>(k + 1) / segments) +
                                        Vec3(_scale.x * _deviation * sideways.x, _scale.y * _deviation * sideways.y,
                                             _scale.z * _deviation * sideways.z);
        }
        // Adding the interval keeps the overshoot: at -0.02 with an interval of 0.1, the next draw
        // is due in 0.08.
        beam->_timeSinceLastUpdate += _updateInterval;
    }
    for (size_t k = 0; k < _numberOfSegments; ++k) {
        if (_jump) {
            beam->_half[k] = beam->_destinationHalf[k];
        } else {
            // Without jumping, the point covers a deltaTime share of the remaining gap: a step of
            // 0.1 closes a tenth of it.
            beam->_half[k] += (beam->_destinationHalf[k] - beam->_half[k]) * deltaTime;
        }
    }
}

void PABeamRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system)
{
    PAParticleSystem3D* effect = nullptr;
    const ParticlePool::PoolList* drawn = liveParticlesToDraw(system, &effect);
    if (!drawn || !_chain) {
        return;
    }
    const ParticlePool::PoolList& live = *drawn;
    // The particle programs project with the camera alone, so the beam's
    // points, worked out from the system's position, are placed back there.
    const Vec3 base = effect->getDerivedPosition();
    const size_t elements = _chain->getMaxElementsPerChain();
    for (Particle3D* record : live) {
        auto* particle = static_cast<PAParticle3D*>(record);
        auto* beam = static_cast<PAParticle3DBeamVisualData*>(particle->renderData);
        if (!beam) {
            continue;
        }
        _spline.clear();
        _spline.addPoint(Vec3(0.0f, 0.0f, 0.0f));
        for (size_t k = 0; k < _numberOfSegments; ++k) {
            _spline.addPoint(beam->_half[k]);
        }
        _spline.addPoint(particle->position - base);
        _spline.recalculateTangents();

        for (size_t j = 0; j < elements; ++j) {
            // The element is read back before it is changed, so a particle without its own size
            // keeps the width already stored there.
            PABillboardChain::ChainElement element = _chain->getElement(beam->_chainIndex, j);
            if (particle->hasOwnSize) {
                element.width = _scale.x * particle->width;
            }
            element.position = base + _spline.interpolate(static_cast<float>(j) / static_cast<float>(elements));
            element.color = particle->color;
            _chain->setElement(beam->_chainIndex, j, element);
        }
    }
    _chain->render(renderer, transform, system);
}

} // namespace fw
