// A textured ribbon that trails behind a moving point and fades out. The node
// itself stays at its parent's origin: its position setters only move the
// point the ribbon follows. Every frame it ages its points, drops the dead
// ones, appends the followed point when it has moved far enough, and draws
// one triangle strip with two edge vertices per point.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/StreakRibbon.h"
#include "2d/fwProtocols.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Texture2D;

class MotionStreak : public streak::StreakNode<Vec2> {
public:
    // fade: seconds a point lives; minSeg: the least distance between stored
    // points (-1: stroke / 5); stroke: the ribbon's width. Null when the
    // initialiser refuses the values or the texture file does not load.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // Room for fade / frame interval + 2 points, allocated here once. False,
    // with a log line, for a fade that is not a positive number of seconds or
    // that would need more points than a streak may hold.
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // Fast mode rebuilds only the newest segment when a point is added.
    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }

    // The followed point.
    using Node::setPosition;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    const Vec2& getPosition() const override { return _positionR; }
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _positionR.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _positionR.y; }
    Vec3 getPosition3D() const override { return Vec3(_positionR.x, _positionR.y, getPositionZ()); }

    void update(float delta) override;

    MotionStreak() = default;

protected:
    ~MotionStreak() override = default;

    void onDraw(const Mat4& transform, uint32_t flags) override;

    bool _fastMode = false;
    Vec2 _positionR;
};

} // namespace fw
