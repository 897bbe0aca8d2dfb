// Emits on a circle around the emitter, at random or stepping round it from
// a start angle; the circle lies in the x-z plane turned onto its normal.
// With auto direction, particles leave outwards from the centre.
#pragma once

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"

namespace fw {

class PACircleEmitter : public PAEmitter {
public:
    static PACircleEmitter* create();

    PAEmitter* clone() override;
    void copyInto(PAEmitter* emitter) override;
    // Stepping starts again from the start angle.
    void handleSystemStart() override;
    void initPosition(PAParticle3D* particle) override;
    void initDirection(PAParticle3D* particle) override;

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }
    float getStep() const { return _step; }
    void setStep(float step) { _step = step; }
    bool isRandom() const { return _random; }
    void setRandom(bool random) { _random = random; }
    // Radians; also the angle every start steps on from.
    float getCircleAngle() const { return _circleAngle; }
    void setCircleAngle(float angle)
    {
        _circleAngle = angle;
        _startCircleAngle = angle;
    }
    const Vec3& getNormal() const { return _normal; }
    // Turns the circle so that (0, 1, 0) goes onto normal.
    void setNormal(const Vec3& normal);
    const Quaternion& getOrientation() const { return _orientation; }

protected:
    PACircleEmitter() = default;

    float _radius = 100.0f;
    float _circleAngle = 0.0f;
    float _startCircleAngle = 0.0f;
    float _step = 0.1f;
    // The last point on the unit circle.
    float _x = 0.0f;
    float _z = 0.0f;
    bool _random = true;
    Quaternion _orientation;
    Vec3 _normal;
};

} // namespace fw
