// A ribbon that trails behind a point moving through 3D space and fades out
// (a sword trail, a comet tail). The node stays where it is: its position
// setters move the ribbon's head. Every frame the points age and drop off, the
// head is appended when it has moved far enough, and the ribbon is drawn as
// one triangle strip of constant width laid across a fixed sweep axis.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/StreakRibbon.h"
#include "2d/fwProtocols.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Texture2D;

class MotionStreak3D : public streak::StreakNode<Vec3> {
public:
    // fade: seconds a point lives; minSeg: the least distance between stored
    // points (-1: stroke / 5); stroke: the ribbon's width. Null when the
    // initialiser refuses the values or the texture file does not load.
    static MotionStreak3D* create(float fade, float minSeg, float stroke, const Color3B& color,
                                  const std::string& path);
    static MotionStreak3D* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // Room for fade x 60 + 2 points, allocated here. False, with a log line,
    // for a fade that is not a positive number of seconds or that would need
    // more points than a streak may hold, and for a texture file that does
    // not load.
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // The direction across the ribbon, stored as a unit vector.
    void setSweepAxis(const Vec3& axis);
    const Vec3& getSweepAxis() const { return _sweepAxis; }

    // What update reads and writes.
    float getMinSegmentSquared() const { return _minSeg; }
    const float* getPointStates() const { return _ribbon.states.get(); }
    const Vec3* getPoints() const { return _ribbon.points.get(); }

    // The ribbon's head. The 2D setters keep the head's z, except the Vec2
    // one, which puts it at 0.
    using Node::setPosition;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    const Vec2& getPosition() const override { return _positionR2D; }
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _positionR.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _positionR.y; }
    void setPosition3D(const Vec3& position) override;
    Vec3 getPosition3D() const override { return Vec3(_positionR.x, _positionR.y, getPositionZ()); }

    // The ribbon lies along its points as given: it does not turn with the
    // node.
    void setRotation3D(const Vec3& rotation) override { (void)rotation; }
    void setRotationQuat(const Quaternion& quat) override { (void)quat; }

    void update(float delta) override;

    MotionStreak3D() = default;

protected:
    ~MotionStreak3D() override = default;

    void onDraw(const Mat4& transform, uint32_t flags) override;
    void setHead(const Vec3& head);

    Vec3 _positionR;
    Vec2 _positionR2D;
    Vec3 _sweepAxis{0.0f, 1.0f, 0.0f};
};

} // namespace fw
