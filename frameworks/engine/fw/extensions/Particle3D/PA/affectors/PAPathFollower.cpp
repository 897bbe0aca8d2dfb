/*
 * Turns the time a particle has lived into a spline parameter from 0 to 1 and adds the stretch
 * that the frame covers. The particle is moved by differences, not placed on the spline, so it
 * keeps its offset from the path. With no points nothing moves.
 */
#include "extensions/Particle3D/PA/affectors/PAPathFollower.h"

#include <algorithm>

#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PAPathFollower* PAPathFollower::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PAPathFollower(), "PathFollower");
}

void PAPathFollower::addPoint(const Vec3& point)
{
    if (_spline.getNumPoints() < kMaxPoints) {
        _spline.addPoint(point);
    }
}

void PAPathFollower::affectParticle(PAParticle3D* particle, float deltaTime)
{
    if (_spline.getNumPoints() == 0) {
        return;
    }
    const float total = particle->totalTimeToLive;
    const float lived = total - particle->timeToLive;
    const float t0 = lived / total;
    // With 4 seconds in all, 3 left and a frame of 0.5, t0 is 1/4 and t1 is 1.5/4 = 0.375. The cap
    // keeps a frame that outlasts the particle from running past the path's end.
    const float t1 = std::min((lived + deltaTime) / total, 1.0f);
    const Vec3 delta = _spline.interpolate(t1) - _spline.interpolate(t0);
    particle->position += Vec3(_affectorScale.x * delta.x, _affectorScale.y * delta.y, _affectorScale.z * delta.z);
}

void PAPathFollower::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    auto* target = static_cast<PAPathFollower*>(affector);
    // Clearing the target would otherwise empty the very spline being read.
    if (target == this) {
        return;
    }
    // The tangents are worked out once for the whole path rather than after
    // every point.
    target->_spline.clear();
    // Remembers the target's own choice, which is put back after the loop; the source's is not
    // copied.
    const bool autoTangents = target->_spline.isAutoTangents();
    target->_spline.setAutoTangents(false);
    const unsigned int count = _spline.getNumPoints();
    for (unsigned int i = 0; i < count; ++i) {
        target->_spline.addPoint(_spline.getPoint(i));
    }
    target->_spline.setAutoTangents(autoTangents);
    target->_spline.recalculateTangents();
}

} // namespace fw
