// Pulls every particle towards the mean position of the particles of the
// previous frame, or towards the affector itself after a frame without any.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PAFlockCenteringAffector : public PAAffector {
public:
    static PAFlockCenteringAffector* create();

    void beginUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    const Vec3& getCentre() const { return _average; }

protected:
    PAFlockCenteringAffector() = default;

    Vec3 _sum;
    Vec3 _average;
    float _count = 0.0f;
};

} // namespace fw
