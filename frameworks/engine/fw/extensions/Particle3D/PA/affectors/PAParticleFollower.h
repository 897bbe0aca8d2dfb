// Keeps each particle within a distance band of the one processed before it
// in the same update: one farther than the minimum (and nearer than the
// maximum) is drawn in to the minimum along the line between the two.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PAParticleFollower : public PAAffector {
public:
    static PAParticleFollower* create();

    void onFirstParticle(PAParticle3D* particle, float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    float getMinDistance() const { return _minDistance; }
    void setMinDistance(float distance) { _minDistance = distance; }
    float getMaxDistance() const { return _maxDistance; }
    void setMaxDistance(float distance) { _maxDistance = distance; }

protected:
    PAParticleFollower() = default;

    float _minDistance = 10.0f;
    float _maxDistance = 3.40282e38f;
    Vec3 _previousPosition;
    bool _first = false;
};

} // namespace fw
