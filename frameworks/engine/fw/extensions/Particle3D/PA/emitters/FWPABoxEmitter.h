// Emits from anywhere inside a box centred on the emitter: width along x,
// height along y, depth along z, turned with the system.
#pragma once

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"

namespace fw {

class FWPABoxEmitter : public PAEmitter {
public:
    static FWPABoxEmitter* create();

    PAEmitter* clone() override;
    void copyInto(PAEmitter* emitter) override;
    void initPosition(PAParticle3D* particle) override;

    float getWidth() const { return _size.x; }
    void setWidth(float width);
    float getHeight() const { return _size.y; }
    void setHeight(float height);
    float getDepth() const { return _size.z; }
    void setDepth(float depth);

protected:
    FWPABoxEmitter() = default;

    // Width, height and depth.
    Vec3 _size{100.0f, 100.0f, 100.0f};
    // Half of each extent: a draw covers plus or minus this.
    Vec3 _range{50.0f, 50.0f, 50.0f};
};

} // namespace fw
