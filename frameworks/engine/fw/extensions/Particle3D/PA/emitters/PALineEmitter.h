// Emits along the segment from the emitter to the emitter plus end, at
// random or, when increments are set, step by step from start to end (then
// it stops until the next start), optionally pushed sideways by up to the
// maximum deviation. With auto direction, particles leave at right angles
// to the line.
#pragma once

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"

namespace fw {

class PALineEmitter : public PAEmitter {
public:
    static PALineEmitter* create();

    PAEmitter* clone() override;
    void copyInto(PAEmitter* emitter) override;
    void handleSystemStart() override;
    void handleRescale(const Vec3& scale) override;
    // None once a stepping line has reached its end.
    unsigned int requestedParticleCount(float deltaTime) override;
    void initPosition(PAParticle3D* particle) override;
    void initDirection(PAParticle3D* particle) override;

    // Each setter brings the scaled values up to date at once.
    const Vec3& getEnd() const { return _end; }
    void setEnd(const Vec3& end);
    float getMaxDeviation() const { return _maxDeviation; }
    void setMaxDeviation(float maxDeviation);
    float getMinIncrement() const { return _minIncrement; }
    void setMinIncrement(float minIncrement);
    float getMaxIncrement() const { return _maxIncrement; }
    void setMaxIncrement(float maxIncrement);

protected:
    PALineEmitter() = default;

    void rescale();

    Vec3 _end;
    Vec3 _perpendicular;
    float _maxDeviation = 0.0f;
    float _minIncrement = 0.0f;
    float _maxIncrement = 0.0f;
    float _incrementTotal = 0.0f;
    bool _incrementsLeft = true;
    bool _first = true;
    Vec3 _scaledEnd;
    float _scaledMaxDeviation = 0.0f;
    float _scaledMinIncrement = 0.0f;
    float _scaledIncrementSpan = 0.0f;
    float _scaledLength = 0.0f;
};

} // namespace fw
