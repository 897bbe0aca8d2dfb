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

    float getWidth() const { return _width; }
    void setWidth(float width);
    float getHeight() const { return _height; }
    void setHeight(float height);
    float getDepth() const { return _depth; }
    void setDepth(float depth);

protected:
    FWPABoxEmitter() = default;

    float _height = 100.0f;
    float _width = 100.0f;
    float _depth = 100.0f;
    // Half of each extent: a draw covers plus or minus this.
    float _xRange = 50.0f;
    float _yRange = 50.0f;
    float _zRange = 50.0f;
};

} // namespace fw
