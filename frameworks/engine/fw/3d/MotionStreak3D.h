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

class MotionStreak3D : public Node, public TextureProtocol {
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

    // Sets the node's colour and the red, green and blue of every live point;
    // the fading alphas stay.
    void tintWithColor(const Color3B& colors);
    // Drops every point.
    void reset();

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    float getStroke() const { return _stroke; }
    void setStroke(float stroke) { _stroke = stroke; }
    // The direction across the ribbon, stored as a unit vector.
    void setSweepAxis(const Vec3& axis);
    const Vec3& getSweepAxis() const { return _sweepAxis; }
    // Until a position is set, update does nothing.
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

    // Live points, how many fit, and what update reads and writes.
    unsigned int getPointCount() const { return _ribbon.count; }
    unsigned int getMaxPoints() const { return _ribbon.maxPoints; }
    float getMinSegmentSquared() const { return _minSeg; }
    const float* getPointStates() const { return _ribbon.states.get(); }
    const Vec3* getPoints() const { return _ribbon.points.get(); }
    // The strip as drawn: two vertices, colours and texture coordinates per
    // live point.
    const Vec3* getStripVertices() const { return _ribbon.vertices.get(); }
    const Color4B* getStripColors() const { return _ribbon.colors.get(); }
    const Tex2F* getStripTexCoords() const { return _ribbon.texCoords.get(); }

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

    // The ribbon lies along its points as given: it neither turns nor fades
    // with the node.
    void setRotation3D(const Vec3& rotation) override { (void)rotation; }
    void setRotationQuat(const Quaternion& quat) override { (void)quat; }
    uint8_t getOpacity() const override { return 0; }
    void setOpacity(uint8_t opacity) override { (void)opacity; }
    void setOpacityModifyRGB(bool value) override { (void)value; }
    bool isOpacityModifyRGB() const override { return false; }

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    MotionStreak3D();

protected:
    ~MotionStreak3D() override;

    void onDraw(const Mat4& transform, uint32_t flags);
    void setHead(const Vec3& head);

    bool _startingPositionInitialized = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vec3 _positionR;
    Vec2 _positionR2D;
    Vec3 _sweepAxis{0.0f, 1.0f, 0.0f};

    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSeg = 0.0f; // squared

    streak::Ribbon<Vec3> _ribbon;

    CustomCommand _customCommand;
    Mat4 _drawTransform;
};

} // namespace fw
