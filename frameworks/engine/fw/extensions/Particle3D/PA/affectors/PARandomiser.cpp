#include "extensions/Particle3D/PA/affectors/PARandomiser.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

using affector_support::cUnit;

PARandomiser* PARandomiser::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PARandomiser(), "Randomiser");
}

void PARandomiser::setTimeStep(float timeStep)
{
    _timeStep = timeStep;
    _timeSinceLastUpdate = timeStep;
}

void PARandomiser::beginUpdate(float deltaTime)
{
    PAParticleSystem3D* system = getSystem();
    if (system && system->getAliveParticleCount() >= 1) {
        _timeSinceLastUpdate += deltaTime;
        if (_timeSinceLastUpdate > _timeStep) {
            _timeSinceLastUpdate -= _timeStep;
            _update = true;
        }
    }
}

void PARandomiser::endUpdate(float deltaTime)
{
    _update = false;
}

void PARandomiser::affectParticle(PAParticle3D* particle, float deltaTime)
{
    if (!_update) {
        return;
    }
    if (_randomDirection) {
        const float x = _maxDeviationX * (2.0f * cUnit() - 1.0f);
        const float y = _maxDeviationY * (2.0f * cUnit() - 1.0f);
        const float z = _maxDeviationZ * (2.0f * cUnit() - 1.0f);
        particle->direction += Vec3(x, y, z);
    } else if (!particle->frozen) {
        const Vec3& s = _affectorScale;
        const float x = s.x * _maxDeviationX * (2.0f * cUnit() - 1.0f);
        const float y = s.y * _maxDeviationY * (2.0f * cUnit() - 1.0f);
        const float z = s.z * _maxDeviationZ * (2.0f * cUnit() - 1.0f);
        particle->position += Vec3(x, y, z);
    }
}

void PARandomiser::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PARandomiser*>(affector);
    pa_component::copyMembers(this, target, &PARandomiser::_maxDeviationX, &PARandomiser::_maxDeviationY,
                              &PARandomiser::_maxDeviationZ);
    target->_timeSinceLastUpdate = _timeStep;
    target->_timeStep = _timeStep;
    target->_randomDirection = _randomDirection;
}

} // namespace fw
