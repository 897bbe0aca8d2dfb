// Camera actions: ActionCamera gives its node a view transform built from an
// eye, a centre and an up vector, turning the node about its anchor point as
// if a camera looked at it; OrbitCamera moves that eye over a sphere around
// the centre. The transform stays on the node after the action ends.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

namespace fw {

class ActionCamera : public ActionInterval {
public:
    // Eye (0, 0, FLT_EPSILON) straight above the centre (0, 0, 0), up
    // (0, 1, 0): the node looks as it does without a camera.
    ActionCamera();

    // Each setter applies the transform at once when the action has a target
    // (before that it only stores the value).
    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    void setCenter(const Vec3& center);
    void setUp(const Vec3& up);
    const Vec3& getEye() const { return _eye; }
    const Vec3& getCenter() const { return _center; }
    const Vec3& getUp() const { return _up; }

    // A new camera action with the construction values: nothing is copied.
    ActionCamera* clone() const override;
    // A copy run backwards.
    ActionInterval* reverse() const override;
    void update(float time) override {}

protected:
    // Hands the target the look-at matrix, wrapped so that it turns the node
    // about its anchor point.
    void updateTransform();

    Vec3 _center;
    Vec3 _eye;
    Vec3 _up;
};

// Moves the eye over a sphere around the centre: from a radius and two
// angles (z from the z axis, x about it, in degrees) by the given changes.
// Radii count in units of FLT_EPSILON. A radius or start angle given as NaN
// is measured from the eye at the first start.
class OrbitCamera : public ActionCamera {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    // The eye's place around the centre: its radius (in FLT_EPSILON units),
    // zenith and azimuth (radians). Null outputs are skipped.
    void sphericalRadius(float* newRadius, float* zenith, float* azimuth);

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // Public so that scripts can make one with "new" (no init runs).
    OrbitCamera() = default;

protected:
    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

} // namespace fw
