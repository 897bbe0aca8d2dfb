// Moves each particle along the shape of a spline over its life, on top of
// its other motion: the path's whole extent is added across the life.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/system/PAHermiteSpline.h"

namespace fw {

class PAPathFollower : public PAAffector {
public:
    // The most points a path holds; further points are ignored.
    static constexpr unsigned int kMaxPoints = 65535;

    static PAPathFollower* create();

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    void addPoint(const Vec3& point);
    const PAHermiteSpline& getSpline() const { return _spline; }

protected:
    PAPathFollower() = default;

    PAHermiteSpline _spline;
};

} // namespace fw
