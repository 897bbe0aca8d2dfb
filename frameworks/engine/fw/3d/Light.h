// Scene lights: nodes that join their scene's light list while they run in it.
// A light's colour is its displayed node colour times its intensity; a
// direction is the node's negative Z axis, a position its world translation.
#pragma once

#include <cstdint>

#include "2d/Scene.h"
#include "math/Vec3.h"

namespace fw {

enum class LightType : int32_t {
    DIRECTIONAL = 0,
    POINT = 1,
    SPOT = 2,
    AMBIENT = 3,
};

class BaseLight : public SceneLight {
public:
    // A light of a scene's list: every SceneLight is a BaseLight.
    static const BaseLight* of(const SceneLight* light) { return static_cast<const BaseLight*>(light); }

    virtual LightType getLightType() const = 0;

    float getIntensity() const { return _intensity; }
    void setIntensity(float intensity) { _intensity = intensity; }
    // ANDed with a sprite's light mask: the light acts where the result is
    // not zero.
    uint32_t getLightFlag() const { return _lightFlag; }
    void setLightFlag(uint32_t flag) { _lightFlag = flag; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    // Turns the node so that its negative Z axis points along the direction.
    void setRotationFromDirection(const Vec3& direction);

    ~BaseLight() override;

protected:
    BaseLight() = default;

    float _intensity = 1.0f;
    uint32_t _lightFlag = 1;
    bool _enabled = true;
};

class DirectionLight : public BaseLight {
public:
    // Autoreleased.
    static DirectionLight* create(const Vec3& direction, const Color3B& color);

    LightType getLightType() const override { return LightType::DIRECTIONAL; }
    void setDirection(const Vec3& direction) { setRotationFromDirection(direction); }
    // The node's negative Z axis in its parent's space.
    Vec3 getDirection() const;
    // The same in the world; not normalised.
    Vec3 getDirectionInWorld() const;

    DirectionLight() = default;
};

class PointLight : public BaseLight {
public:
    static PointLight* create(const Vec3& position, const Color3B& color, float range);

    LightType getLightType() const override { return LightType::POINT; }
    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }

    PointLight() = default;

protected:
    float _range = 0.0f;
};

class SpotLight : public BaseLight {
public:
    // Angles in radians.
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range);

    LightType getLightType() const override { return LightType::SPOT; }
    void setDirection(const Vec3& direction) { setRotationFromDirection(direction); }
    Vec3 getDirection() const;
    Vec3 getDirectionInWorld() const;
    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }
    // Each stores the angle and its cosine.
    void setInnerAngle(float angle);
    void setOuterAngle(float angle);
    float getInnerAngle() const { return _innerAngle; }
    float getOuterAngle() const { return _outerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

    SpotLight() = default;

protected:
    float _range = 0.0f;
    float _innerAngle = 0.0f;
    float _cosInnerAngle = 1.0f;
    float _outerAngle = 0.0f;
    float _cosOuterAngle = 1.0f;
};

class AmbientLight : public BaseLight {
public:
    static AmbientLight* create(const Color3B& color);

    LightType getLightType() const override { return LightType::AMBIENT; }

    AmbientLight() = default;
};

} // namespace fw
