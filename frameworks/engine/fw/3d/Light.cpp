/*
 * Creates the four kinds of light and converts directions to node rotations and back. No direction
 * is stored: setRotationFromDirection writes a pitch and a yaw, and the getters derive the
 * direction from the node's current matrix, so rotating the node later changes it too. Each create
 * returns null when allocation fails.
 */
#include "3d/Light.h"

#include "base/fwCreate.h"
#include <cmath>
#include <new>

namespace fw {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The negative Z axis of a node's matrix.
Vec3 negativeZAxis(const Mat4& m)
{
    // Elements 8 to 10 are the third column of a column-major matrix. Any scale in the matrix
    // stays in the result.
    return Vec3(-m.m[8], -m.m[9], -m.m[10]);
}

} // namespace

BaseLight::~BaseLight() = default;

void BaseLight::setRotationFromDirection(const Vec3& direction)
{
    // Yaw turns -Z towards the direction in the XZ plane, and pitch then lifts it by its height
    // over the horizontal length. Direction (-1, 0, 0) gives atan2(1, 0), a yaw of 90 degrees; (0,
    // -1, 0) gives a pitch of -90. Length does not matter, and roll is always 0.
    const float rotY = std::atan2(-direction.x, -direction.z) * kDegreesPerRadian;
    const float rotX =
        -std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)) * kDegreesPerRadian;
    setRotation3D(Vec3(rotX, rotY, 0.0f));
}

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color)
{
    auto* light = new (std::nothrow) DirectionLight();
    if (!light) {
        return nullptr;
    }
    light->setRotationFromDirection(direction);
    light->setColor(color);
    return autoreleased(light);
}

Vec3 DirectionLight::getDirection() const
{
    return negativeZAxis(getNodeToParentTransform());
}

Vec3 DirectionLight::getDirectionInWorld() const
{
    return negativeZAxis(getNodeToWorldTransform());
}

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range)
{
    auto* light = new (std::nothrow) PointLight();
    if (!light) {
        return nullptr;
    }
    light->setPosition3D(position);
    light->setColor(color);
    light->_range = range;
    return autoreleased(light);
}

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range)
{
    auto* light = new (std::nothrow) SpotLight();
    if (!light) {
        return nullptr;
    }
    light->setRotationFromDirection(direction);
    light->setPosition3D(position);
    light->setColor(color);
    light->setInnerAngle(innerAngle);
    light->setOuterAngle(outerAngle);
    light->_range = range;
    return autoreleased(light);
}

Vec3 SpotLight::getDirection() const
{
    return negativeZAxis(getNodeToParentTransform());
}

Vec3 SpotLight::getDirectionInWorld() const
{
    return negativeZAxis(getNodeToWorldTransform());
}

void SpotLight::setInnerAngle(float angle)
{
    // The angle goes straight to std::cos, so it must be in radians. Angle and cosine are written
    // together so that they cannot disagree.
    _innerAngle = angle;
    _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle)
{
    _outerAngle = angle;
    _cosOuterAngle = std::cos(angle);
}

AmbientLight* AmbientLight::create(const Color3B& color)
{
    auto* light = new (std::nothrow) AmbientLight();
    if (!light) {
        return nullptr;
    }
    light->setColor(color);
    return autoreleased(light);
}

} // namespace fw
