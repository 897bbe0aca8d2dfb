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

class MotionStreak : public Node, public TextureProtocol {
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
    // Stores the width only; the minimum segment derived from it stays.
    void setStroke(float stroke) { _stroke = stroke; }
    // Fast mode rebuilds only the newest segment when a point is added.
    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }
    // Until a position is set, update does nothing.
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

    // Live points and how many fit.
    unsigned int getPointCount() const { return _ribbon.count; }
    unsigned int getMaxPoints() const { return _ribbon.maxPoints; }
    // The strip as drawn: two vertices, colours and texture coordinates per
    // live point.
    const Vec2* getStripVertices() const { return _ribbon.vertices.get(); }
    const Color4B* getStripColors() const { return _ribbon.colors.get(); }
    const Tex2F* getStripTexCoords() const { return _ribbon.texCoords.get(); }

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

    // The ribbon's colours carry the fading; node opacity plays no part.
    uint8_t getOpacity() const override { return 0; }
    void setOpacity(uint8_t opacity) override { (void)opacity; }
    void setOpacityModifyRGB(bool value) override { (void)value; }
    bool isOpacityModifyRGB() const override { return false; }

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    MotionStreak();

protected:
    ~MotionStreak() override;

    void onDraw(const Mat4& transform, uint32_t flags);

    bool _fastMode = false;
    bool _startingPositionInitialized = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vec2 _positionR;

    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSeg = 0.0f; // squared

    streak::Ribbon<Vec2> _ribbon;

    CustomCommand _customCommand;
    Mat4 _drawTransform;
};

} // namespace fw
