// Emits on the surface of a sphere around the emitter; with auto direction,
// particles leave outwards.
#pragma once

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"

namespace fw {

class PASphereSurfaceEmitter : public PAEmitter {
public:
    static PASphereSurfaceEmitter* create();

    PAEmitter* clone() override;
    void copyInto(PAEmitter* emitter) override;
    void initPosition(PAParticle3D* particle) override;
    void initDirection(PAParticle3D* particle) override;

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }

protected:
    PASphereSurfaceEmitter() = default;

    float _radius = 10.0f;
    Vec3 _randomVector;
};

} // namespace fw
