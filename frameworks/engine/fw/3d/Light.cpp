#include "3d/Light.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "2d/Scene.h"

namespace fw {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The negative Z axis of a node's matrix.
Vec3 negativeZAxis(const Mat4& m)
{
    return Vec3(-m.m[8], -m.m[9], -m.m[10]);
}

template <class T>
T* autoreleased(T* light)
{
    light->autorelease();
    return light;
}

} // namespace

BaseLight::~BaseLight() = default;

void BaseLight::setRotationFromDirection(const Vec3& direction)
{
    const float rotY = std::atan2(-direction.x, -direction.z) * kDegreesPerRadian;
    const float rotX =
        -std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)) * kDegreesPerRadian;
    setRotation3D(Vec3(rotX, rotY, 0.0f));
}

void BaseLight::onEnter()
{
    if (Scene* scene = getScene()) {
        std::vector<BaseLight*>& lights = scene->getLights();
        if (std::find(lights.begin(), lights.end(), this) == lights.end()) {
            lights.push_back(this);
        }
        _listedIn = scene;
    }
    Node::onEnter();
}

void BaseLight::onExit()
{
    // The scene it joined, even when the node has moved since: a light
    // listed there must not outlive its entry.
    if (_listedIn) {
        std::vector<BaseLight*>& lights = _listedIn->getLights();
        const auto it = std::find(lights.begin(), lights.end(), this);
        if (it != lights.end()) {
            lights.erase(it);
        }
        _listedIn = nullptr;
    }
    Node::onExit();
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
