// Key frames of an editor timeline. Each kind drives one property of the node
// its timeline is bound to: entering a frame writes its value, applying it
// with the fraction of the span covered writes the value interpolated towards
// the next key frame. The event, inner-action and playable frames act instead
// of writing a property.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace fw {
class Node;
class Sprite;
} // namespace fw

namespace atelier {
namespace timeline {

class Timeline;
class ActionTimeline;

class Frame : public fw::Ref {
public:
    ~Frame() override = default;

    virtual void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return _frameIndex; }
    // Not retained: the timeline holds the frame.
    virtual void setTimeline(Timeline* timeline) { _timeline = timeline; }
    virtual Timeline* getTimeline() const { return _timeline; }
    // Not retained: whoever binds the timeline keeps the node alive.
    virtual void setNode(fw::Node* node) { _node = node; }
    virtual fw::Node* getNode() const { return _node; }
    virtual void setTween(bool tween) { _tween = tween; }
    virtual bool isTween() const { return _tween; }
    virtual void setTweenType(int tweenType) { _tweenType = tweenType; }
    virtual int getTweenType() const { return _tweenType; }
    virtual void setEasingParams(const std::vector<float>& params) { _easingParams = params; }
    virtual const std::vector<float>& getEasingParams() const { return _easingParams; }
    // Whether a forward step that passes over the frame still enters it.
    virtual bool isEnterWhenPassed() const { return _enterWhenPassed; }

    // nextFrame is the key frame after this one (this one for the last).
    virtual void onFrameEnter(Frame* nextFrame, int currentFrameIndex) = 0;
    // Writes the value at a fraction of the span, eased by the tween type.
    virtual void apply(float percent);
    virtual Frame* clone() = 0;

protected:
    Frame() = default;

    virtual void onFrameApply(float percent);
    virtual float easedPercent(float percent);
    // Hands this frame to the frame-event listener of the action timeline.
    virtual void fireFrameEvent();
    virtual void copyFrameProperties(Frame* source);

    unsigned int _frameIndex = 0;
    bool _tween = true;
    bool _enterWhenPassed = false;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    Timeline* _timeline = nullptr;
    fw::Node* _node = nullptr;
};

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();
    VisibleFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

protected:
    bool _visible = true;
};

class TextureFrame : public Frame {
public:
    static TextureFrame* create();
    TextureFrame() = default;

    // Also keeps the node as a sprite when it is one.
    void setNode(fw::Node* node) override;
    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setTextureName(std::string textureName) { _textureName = std::move(textureName); }
    const std::string& getTextureName() const { return _textureName; }

protected:
    std::string _textureName;
    fw::Sprite* _sprite = nullptr;
};

class RotationFrame : public Frame {
public:
    static RotationFrame* create();
    RotationFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

protected:
    void onFrameApply(float percent) override;

    float _rotation = 0.0f;
    float _betweenRotation = 0.0f;
};

class SkewFrame : public Frame {
public:
    static SkewFrame* create();
    SkewFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setSkewX(float skewX) { _skewX = skewX; }
    float getSkewX() const { return _skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewY() const { return _skewY; }

protected:
    void onFrameApply(float percent) override;
    // The rotation-skew kind writes the same values through other setters.
    virtual void writeSkew(float x, float y);

    float _skewX = 0.0f;
    float _skewY = 0.0f;
    float _betweenSkewX = 0.0f;
    float _betweenSkewY = 0.0f;
};

class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create();
    RotationSkewFrame() = default;

    Frame* clone() override;

protected:
    void writeSkew(float x, float y) override;
};

class PositionFrame : public Frame {
public:
    static PositionFrame* create();
    PositionFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setPosition(const fw::Vec2& position) { _position = position; }
    const fw::Vec2& getPosition() const { return _position; }
    void setX(float x) { _position.x = x; }
    float getX() const { return _position.x; }
    void setY(float y) { _position.y = y; }
    float getY() const { return _position.y; }

protected:
    void onFrameApply(float percent) override;

    fw::Vec2 _position;
    float _betweenX = 0.0f;
    float _betweenY = 0.0f;
};

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();
    ScaleFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setScale(float scale)
    {
        _scaleX = scale;
        _scaleY = scale;
    }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

protected:
    void onFrameApply(float percent) override;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _betweenScaleX = 0.0f;
    float _betweenScaleY = 0.0f;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();
    AnchorPointFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAnchorPoint(const fw::Vec2& point) { _anchorPoint = point; }
    const fw::Vec2& getAnchorPoint() const { return _anchorPoint; }

protected:
    void onFrameApply(float percent) override;

    fw::Vec2 _anchorPoint{0.5f, 0.5f};
    fw::Vec2 _betweenAnchorPoint;
};

// Starts or positions the nested action timeline that runs on the node under
// the node's own tag.
class InnerActionFrame : public Frame {
public:
    enum InnerActionType { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };
    // The animation name that stands for the whole nested timeline.
    static const std::string AnimationAllName;

    static InnerActionFrame* create();
    InnerActionFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setInnerActionType(int type) { _innerActionType = type; }
    int getInnerActionType() const { return _innerActionType; }
    void setEnterWithName(bool enterWithName) { _enterWithName = enterWithName; }
    bool getEnterWithName() const { return _enterWithName; }
    // Ignored while the range comes from a name.
    void setStartFrameIndex(int index);
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int index);
    int getEndFrameIndex() const { return _endFrameIndex; }
    // Ignored while the range comes from the two indices.
    void setAnimationName(std::string animationName);
    const std::string& getAnimationName() const { return _animationName; }
    void setSingleFrameIndex(int index) { _singleFrameIndex = index; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }

protected:
    int _innerActionType = SingleFrame;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;
};

class ColorFrame : public Frame {
public:
    static ColorFrame* create();
    ColorFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setColor(const fw::Color3B& color) { _color = color; }
    const fw::Color3B& getColor() const { return _color; }

protected:
    void onFrameApply(float percent) override;

    fw::Color3B _color{255, 255, 255};
    int _betweenRed = 0;
    int _betweenGreen = 0;
    int _betweenBlue = 0;
};

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create();
    AlphaFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAlpha(uint8_t alpha) { _alpha = alpha; }
    uint8_t getAlpha() const { return _alpha; }

protected:
    void onFrameApply(float percent) override;

    uint8_t _alpha = 255;
    int _betweenAlpha = 0;
};

// Reports itself to the action timeline's frame-event listener; entered even
// when a step passes over it.
class EventFrame : public Frame {
public:
    static EventFrame* create();
    EventFrame() = default;
    bool init();

    // Also takes the action timeline of the frame's timeline.
    void setNode(fw::Node* node) override;
    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setEvent(std::string event) { _event = std::move(event); }
    const std::string& getEvent() const { return _event; }

protected:
    std::string _event;
    ActionTimeline* _action = nullptr;
};

class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create();
    ZOrderFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setZOrder(int zOrder) { _zOrder = zOrder; }
    int getZOrder() const { return _zOrder; }

protected:
    int _zOrder = 0;
};

class BlendFuncFrame : public Frame {
public:
    static BlendFuncFrame* create();
    BlendFuncFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setBlendFunc(fw::BlendFunc blendFunc) { _blendFunc = blendFunc; }
    fw::BlendFunc getBlendFunc() const { return _blendFunc; }

protected:
    fw::BlendFunc _blendFunc{1u, 0x303u}; // one, one minus source alpha
};

// Starts or stops the node (or its "playable_extension" component) when it
// is playable.
class PlayableFrame : public Frame {
public:
    static const std::string PLAYABLE_EXTENSION;
    static const std::string START_ACT;
    static const std::string STOP_ACT;

    static PlayableFrame* create();
    PlayableFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setPlayableAct(std::string act) { _playableAct = std::move(act); }
    const std::string& getPlayableAct() const { return _playableAct; }

protected:
    std::string _playableAct;
};

} // namespace timeline
} // namespace atelier
