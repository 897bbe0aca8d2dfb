/*
 * Spins each particle by multiplying a small turn onto its orientation every update. Emission
 * prepares what the updates later read: a random start orientation and axis unless a common axis
 * is set, and a speed of the particle's own if that option is on. The axis and the speed are
 * chosen independently, so a common axis can go with individual speeds.
 */
#include "extensions/Particle3D/PA/affectors/PAGeometryRotator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

using namespace affector_support;

PAGeometryRotator* PAGeometryRotator::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAGeometryRotator(), "GeometryRotator");
}

void PAGeometryRotator::setRotationSpeed(PADynamicAttribute* attribute)
{
    _dynRotationSpeed.reset(attribute);
}

void PAGeometryRotator::setRotationAxis(const Vec3& axis)
{
    _rotationAxis = axis;
    // Nothing here clears the flag again, so once an axis is set, newly emitted particles get no
    // random axis or orientation from this rotator.
    _rotationAxisSet = true;
}

void PAGeometryRotator::initEmittedParticle(PAParticle3D* particle)
{
    if (!_rotationAxisSet) {
        // Maps a draw of 0.25 to -0.5 and one of 0.75 to 0.5. Each draw has its own statement
        // because C++ does not fix the order in which function arguments are evaluated.
        const float x = 2.0f * cUnit() - 1.0f;
        const float y = 2.0f * cUnit() - 1.0f;
        const float z = 2.0f * cUnit() - 1.0f;
        const float w = 2.0f * cUnit() - 1.0f;
        particle->orientation = Quaternion(x, y, z, w);
        particle->orientation.normalize();
        const float ax = cUnit();
        const float ay = cUnit();
        const float az = cUnit();
        particle->geometryRotationAxis = Vec3(ax, ay, az);
        particle->geometryRotationAxis.normalize();
    }
    if (_useOwnRotationSpeed) {
        // Evaluated once at emission and kept by the particle; without the option, affectParticle
        // evaluates the attribute anew in each update.
        particle->geometryRotationSpeed = _dynRotationSpeed.value(particle->lifeFraction, 0.0f);
    }
}

void PAGeometryRotator::affectParticle(PAParticle3D* particle, float deltaTime)
{
    const float speed =
        _useOwnRotationSpeed ? particle->geometryRotationSpeed : _dynRotationSpeed.value(particle->lifeFraction, 0.0f);
    _scaledRotationSpeed = speed * deltaTime;
    Quaternion turn;
    // The angle is speed times step: 10 over 0.02 gives 0.2.
    turn.set(_rotationAxisSet ? _rotationAxis : particle->geometryRotationAxis, speed * deltaTime);
    // Order matters, as quaternion products do not commute: the turn stands on the left and so
    // applies after the existing orientation.
    particle->orientation = turn * particle->orientation;
}

void PAGeometryRotator::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAGeometryRotator*>(affector);
    if (target != this) {
        // The target takes ownership of what it is given, so it needs a clone; handing over the
        // same pointer would leave two owners.
        target->setRotationSpeed(_dynRotationSpeed.clone());
    }
    // The axis and its flag travel together, so the target keeps the same choice between common
    // and random axes.
    pa_component::copyMembers(this, target, &PAGeometryRotator::_useOwnRotationSpeed, &PAGeometryRotator::_rotationAxis,
                              &PAGeometryRotator::_rotationAxisSet);
}

} // namespace fw
