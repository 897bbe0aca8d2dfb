/*
 * Implements the key frames of a timeline, which change a node when playback reaches them.
 * Entering a frame writes its value to the bound node and, if it tweens, stores the difference to
 * the next frame; apply then eases the percentage and adds that share of the difference. So a
 * frame has to be bound and entered before apply gives a meaningful result. Kinds without an
 * onFrameApply of their own act on entry alone. Clones carry the value and the shared settings,
 * but not the binding or the stored differences.
 */
#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "editor-support/atelier/ActionTimeline/AlphaFrame.h"
#include "editor-support/atelier/ActionTimeline/AnchorPointFrame.h"
#include "editor-support/atelier/ActionTimeline/BlendFuncFrame.h"
#include "editor-support/atelier/ActionTimeline/ColorFrame.h"
#include "editor-support/atelier/ActionTimeline/EventFrame.h"
#include "editor-support/atelier/ActionTimeline/InnerActionFrame.h"
#include "editor-support/atelier/ActionTimeline/PlayableFrame.h"
#include "editor-support/atelier/ActionTimeline/PositionFrame.h"
#include "editor-support/atelier/ActionTimeline/RotationFrame.h"
#include "editor-support/atelier/ActionTimeline/RotationSkewFrame.h"
#include "editor-support/atelier/ActionTimeline/ScaleFrame.h"
#include "editor-support/atelier/ActionTimeline/SkewFrame.h"
#include "editor-support/atelier/ActionTimeline/TextureFrame.h"
#include "editor-support/atelier/ActionTimeline/VisibleFrame.h"
#include "editor-support/atelier/ActionTimeline/ZOrderFrame.h"

#include <cmath>
#include <new>

#include "2d/Component.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "2d/actions/TweenFunction.h"
#include "2d/fwProtocols.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/ActionTimeline/Timeline.h"

namespace atelier {
namespace timeline {

namespace {

// The next key frame as this frame's own kind. A timeline holds one kind;
// should a script mix kinds, a frame of another kind counts as this frame
// itself, so nothing is interpolated towards it.
template <typename T>
const T* sameKind(const T* self, Frame* next)
{
    // A null next frame fails the cast as well, so the difference becomes zero and the value
    // simply holds.
    auto* typed = dynamic_cast<T*>(next);
    return typed ? typed : self;
}

// float(value) + float(difference) * p, truncated toward zero and kept to
// its low 8 bits.
uint8_t lerpByte(int value, int difference, float percent)
{
    // From 200 to 100 the difference is -100, and at 0.25 the result is 175.
    float v = static_cast<float>(value) + static_cast<float>(difference) * percent;
    if (!std::isfinite(v) || std::fabs(v) > 1.0e9f) {
        v = 0.0f; // an easing curve gone wild must not reach an undefined conversion
    }
    // Going through a signed type first keeps negative values defined. Overshoot wraps instead of
    // stopping at the ends: 250 with difference 5 at 1.5 is 257.5, which becomes 1, and 10 with
    // difference -10 at 1.5 is -5, which becomes 251.
    return static_cast<uint8_t>(static_cast<unsigned int>(static_cast<long long>(v)) & 0xffu);
}

} // namespace

// ---------------------------------------------------------------- Frame

void Frame::apply(float percent)
{
    // Without tweening, the value written on entry stays until another frame is entered.
    if (!_tween) {
        return;
    }
    float p = percent;
    // Types 0 and 10000 use the percentage as it is; any other type goes through the easing
    // function.
    if (_tweenType != 0 && _tweenType != 10000) {
        p = easedPercent(percent);
    }
    onFrameApply(p);
}

// Does nothing by default, for kinds whose value cannot be interpolated.
void Frame::onFrameApply(float)
{
}

float Frame::easedPercent(float percent)
{
    // Without parameters a null pointer and a count of 0 are passed.
    const float* params = _easingParams.empty() ? nullptr : _easingParams.data();
    return fw::tweenfunc::tweenTo(percent, _tweenType, params, _easingParams.size());
}

void Frame::fireFrameEvent()
{
    // A frame outside a timeline, or in one without an action timeline, drops the event silently.
    if (_timeline && _timeline->getActionTimeline()) {
        _timeline->getActionTimeline()->dispatchFrameEvent(this);
    }
}

// Called by every clone method. The node, the timeline and the enter-when-passed setting are not
// copied, so a clone has to be bound anew.
void Frame::copyFrameProperties(Frame* source)
{
    _frameIndex = source->_frameIndex;
    _tween = source->_tween;
    _tweenType = source->_tweenType;
    setEasingParams(source->_easingParams);
}

// ---------------------------------------------------------------- VisibleFrame

VisibleFrame* VisibleFrame::create()
{
    return fw::createAutoreleased<VisibleFrame>();
}

void VisibleFrame::onFrameEnter(Frame*, int)
{
    if (_node) {
        // On a BoneNode a real change also marks its skeleton's bone map and order as dirty.
        _node->setVisible(_visible);
    }
}

Frame* VisibleFrame::clone()
{
    auto* frame = create();
    frame->setVisible(_visible);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- TextureFrame

TextureFrame* TextureFrame::create()
{
    return fw::createAutoreleased<TextureFrame>();
}

void TextureFrame::setNode(fw::Node* node)
{
    Frame::setNode(node);
    // Cast once when bound, so entering needs no cast. A node that is not a sprite leaves this
    // null and the frame has no effect.
    _sprite = dynamic_cast<fw::Sprite*>(node);
}

void TextureFrame::onFrameEnter(Frame*, int)
{
    if (!_sprite) {
        return;
    }
    // A new texture may bring its own blending; the frame keeps the sprite's.
    const fw::BlendFunc blend = _sprite->getBlendFunc();
    // The name is looked up among the cached sprite frames first; if none has it, the same name is
    // used as a texture name.
    fw::SpriteFrame* spriteFrame = fw::SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName);
    if (spriteFrame) {
        _sprite->setSpriteFrame(spriteFrame);
    } else {
        _sprite->setTexture(_textureName);
    }
    if (_sprite->getBlendFunc() != blend) {
        _sprite->setBlendFunc(blend);
    }
}

Frame* TextureFrame::clone()
{
    auto* frame = create();
    frame->setTextureName(_textureName);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- RotationFrame

RotationFrame* RotationFrame::create()
{
    return fw::createAutoreleased<RotationFrame>();
}

void RotationFrame::onFrameEnter(Frame* nextFrame, int)
{
    if (!_node) {
        return;
    }
    _node->setRotation(_rotation);
    if (_tween) {
        // A plain difference, with no search for the shorter way round: from 10 to 350 degrees it
        // is 340, so halfway the node stands at 180.
        _betweenRotation = sameKind(this, nextFrame)->_rotation - _rotation;
    }
}

void RotationFrame::onFrameApply(float percent)
{
    // With no difference the value written on entry is already right, and the node is spared a
    // write at each step.
    if (_node && _betweenRotation != 0.0f) {
        _node->setRotation(_rotation + percent * _betweenRotation);
    }
}

Frame* RotationFrame::clone()
{
    auto* frame = create();
    frame->setRotation(_rotation);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- SkewFrame

SkewFrame* SkewFrame::create()
{
    return fw::createAutoreleased<SkewFrame>();
}

// The one place where the angles reach the node. It does not check the node, so callers have to do
// that first.
void SkewFrame::writeSkew(float x, float y)
{
    _node->setSkewX(x);
    _node->setSkewY(y);
}

void SkewFrame::onFrameEnter(Frame* nextFrame, int)
{
    if (!_node) {
        return;
    }
    writeSkew(_skewX, _skewY);
    if (_tween) {
        const SkewFrame* next = sameKind<SkewFrame>(this, nextFrame);
        _betweenSkewX = next->_skewX - _skewX;
        _betweenSkewY = next->_skewY - _skewY;
    }
}

void SkewFrame::onFrameApply(float percent)
{
    // One axis that differs is enough to write both; the other is then written with its unchanged
    // value.
    if (_node && (_betweenSkewX != 0.0f || _betweenSkewY != 0.0f)) {
        writeSkew(_skewX + percent * _betweenSkewX, _skewY + percent * _betweenSkewY);
    }
}

Frame* SkewFrame::clone()
{
    auto* frame = create();
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- RotationSkewFrame

RotationSkewFrame* RotationSkewFrame::create()
{
    return fw::createAutoreleased<RotationSkewFrame>();
}

// Sends the two angles to the node's rotation skew instead of its skew, while the values are still
// set through setSkewX and setSkewY.
void RotationSkewFrame::writeSkew(float x, float y)
{
    _node->setRotationSkewX(x);
    _node->setRotationSkewY(y);
}

Frame* RotationSkewFrame::clone()
{
    auto* frame = create();
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- PositionFrame

PositionFrame* PositionFrame::create()
{
    return fw::createAutoreleased<PositionFrame>();
}

void PositionFrame::onFrameEnter(Frame* nextFrame, int)
{
    if (!_node) {
        return;
    }
    _node->setPosition(_position);
    if (_tween) {
        const PositionFrame* next = sameKind(this, nextFrame);
        // The axes are kept apart and share one percentage: from (10, 20) to (30, 20) the
        // differences are 20 and 0, and at 0.25 the node is at (15, 20).
        _betweenX = next->_position.x - _position.x;
        _betweenY = next->_position.y - _position.y;
    }
}

void PositionFrame::onFrameApply(float percent)
{
    if (_node && (_betweenX != 0.0f || _betweenY != 0.0f)) {
        _node->setPosition(fw::Vec2(_position.x + percent * _betweenX, _position.y + percent * _betweenY));
    }
}

Frame* PositionFrame::clone()
{
    auto* frame = create();
    frame->setPosition(_position);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- ScaleFrame

ScaleFrame* ScaleFrame::create()
{
    return fw::createAutoreleased<ScaleFrame>();
}

void ScaleFrame::onFrameEnter(Frame* nextFrame, int)
{
    if (!_node) {
        return;
    }
    // The axes are set one by one, so uneven scales are kept.
    _node->setScaleX(_scaleX);
    _node->setScaleY(_scaleY);
    if (_tween) {
        const ScaleFrame* next = sameKind(this, nextFrame);
        _betweenScaleX = next->_scaleX - _scaleX;
        _betweenScaleY = next->_scaleY - _scaleY;
    }
}

void ScaleFrame::onFrameApply(float percent)
{
    if (_node && (_betweenScaleX != 0.0f || _betweenScaleY != 0.0f)) {
        // The percentage is not clamped, so an easing that overshoots shows: from 1 to 2 at 1.2
        // the scale is 2.2.
        _node->setScaleX(_scaleX + percent * _betweenScaleX);
        _node->setScaleY(_scaleY + percent * _betweenScaleY);
    }
}

Frame* ScaleFrame::clone()
{
    auto* frame = create();
    frame->setScaleX(_scaleX);
    frame->setScaleY(_scaleY);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- AnchorPointFrame

AnchorPointFrame* AnchorPointFrame::create()
{
    return fw::createAutoreleased<AnchorPointFrame>();
}

void AnchorPointFrame::onFrameEnter(Frame* nextFrame, int)
{
    if (!_node) {
        return;
    }
    if (_tween) {
        const AnchorPointFrame* next = sameKind(this, nextFrame);
        // Stored even if it is zero, which replaces a difference left from an earlier entry.
        _betweenAnchorPoint = fw::Vec2(next->_anchorPoint.x - _anchorPoint.x, next->_anchorPoint.y - _anchorPoint.y);
    }
    _node->setAnchorPoint(_anchorPoint);
}

void AnchorPointFrame::onFrameApply(float percent)
{
    if (_node && (_betweenAnchorPoint.x != 0.0f || _betweenAnchorPoint.y != 0.0f)) {
        // On a BoneNode each of these writes also rebuilds the debug rack, whose corners hang on
        // the anchor.
        _node->setAnchorPoint(fw::Vec2(_anchorPoint.x + percent * _betweenAnchorPoint.x,
                                       _anchorPoint.y + percent * _betweenAnchorPoint.y));
    }
}

Frame* AnchorPointFrame::clone()
{
    auto* frame = create();
    frame->setAnchorPoint(_anchorPoint);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- InnerActionFrame

const std::string InnerActionFrame::AnimationAllName = "-- ALL --";

InnerActionFrame* InnerActionFrame::create()
{
    return fw::createAutoreleased<InnerActionFrame>();
}

// Indexes are accepted only while the frame is not set to play by name, so the mode has to be
// chosen before its values; otherwise the call is ignored.
void InnerActionFrame::setStartFrameIndex(int index)
{
    if (!_enterWithName) {
        _startFrameIndex = index;
    }
}

void InnerActionFrame::setEndFrameIndex(int index)
{
    if (!_enterWithName) {
        _endFrameIndex = index;
    }
}

// The counterpart of the index setters: a name given before the frame is switched to names is
// dropped.
void InnerActionFrame::setAnimationName(std::string animationName)
{
    if (_enterWithName) {
        _animationName = std::move(animationName);
    }
}

void InnerActionFrame::onFrameEnter(Frame*, int)
{
    if (!_node) {
        return;
    }
    // The nested timeline runs on the node under the node's own tag; any
    // other action there is not ours to drive.
    auto* inner = dynamic_cast<ActionTimeline*>(_node->getActionByTag(_node->getTag()));
    if (!inner) {
        return;
    }
    // Handled before the range logic, so a single frame needs no outer timeline and is not cut to
    // its length.
    if (_innerActionType == SingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int start = _startFrameIndex;
    int end = _endFrameIndex;
    if (_enterWithName) {
        // The special name stands for the whole inner timeline, from 0 to its duration.
        if (_animationName == AnimationAllName) {
            start = 0;
            end = inner->getDuration();
        } else if (inner->IsAnimationInfoExists(_animationName)) {
            const AnimationInfo& info = inner->getAnimationInfo(_animationName);
            start = info.startIndex;
            end = info.endIndex;
        }
    }
    // The range is cut to what is left of the outer timeline; without an
    // outer timeline there is nothing to measure it against.
    ActionTimeline* outer = _timeline ? _timeline->getActionTimeline() : nullptr;
    if (!outer) {
        return;
    }
    // Computed in 64 bits, so that the sums with start and end cannot overflow an int.
    const long long remaining =
        static_cast<long long>(outer->getDuration()) - static_cast<long long>(static_cast<int>(_frameIndex));
    // With an outer duration of 100 and this frame at 70, 30 frames remain. An inner range from 10
    // to 60 gives 30 + 10 - 60 = -20, so its end moves to 40 and it plays for just those 30
    // frames.
    if (remaining + start - end < 0) {
        end = static_cast<int>(start + remaining);
    }
    // The two types differ only in whether the range repeats; any other type starts nothing.
    if (_innerActionType == LoopAction) {
        inner->gotoFrameAndPlay(start, end, true);
    } else if (_innerActionType == NoLoopAction) {
        inner->gotoFrameAndPlay(start, end, false);
    }
}

Frame* InnerActionFrame::clone()
{
    auto* frame = create();
    frame->setInnerActionType(_innerActionType);
    frame->setSingleFrameIndex(_singleFrameIndex);
    if (_enterWithName) {
        // Must come before the name, which the setter would otherwise ignore.
        frame->setEnterWithName(true);
        frame->setAnimationName(_animationName);
    } else {
        frame->setStartFrameIndex(_startFrameIndex);
        frame->setEndFrameIndex(_endFrameIndex);
    }
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- ColorFrame

ColorFrame* ColorFrame::create()
{
    return fw::createAutoreleased<ColorFrame>();
}

void ColorFrame::onFrameEnter(Frame* nextFrame, int)
{
    if (!_node) {
        return;
    }
    _node->setColor(_color);
    if (_tween) {
        const ColorFrame* next = sameKind(this, nextFrame);
        // Widened to int because a channel can fall: from 255 to 0 the difference is -255, which a
        // byte cannot hold.
        _betweenRed = static_cast<int>(next->_color.r) - static_cast<int>(_color.r);
        _betweenGreen = static_cast<int>(next->_color.g) - static_cast<int>(_color.g);
        _betweenBlue = static_cast<int>(next->_color.b) - static_cast<int>(_color.b);
    }
}

void ColorFrame::onFrameApply(float percent)
{
    // One changed channel is enough to write the whole colour; the others come out at their own
    // value.
    if (_node && (_betweenRed != 0 || _betweenGreen != 0 || _betweenBlue != 0)) {
        fw::Color3B color;
        color.r = lerpByte(_color.r, _betweenRed, percent);
        color.g = lerpByte(_color.g, _betweenGreen, percent);
        color.b = lerpByte(_color.b, _betweenBlue, percent);
        _node->setColor(color);
    }
}

Frame* ColorFrame::clone()
{
    auto* frame = create();
    frame->setColor(_color);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- AlphaFrame

AlphaFrame* AlphaFrame::create()
{
    return fw::createAutoreleased<AlphaFrame>();
}

void AlphaFrame::onFrameEnter(Frame* nextFrame, int)
{
    if (!_node) {
        return;
    }
    _node->setOpacity(_alpha);
    if (_tween) {
        _betweenAlpha = static_cast<int>(sameKind(this, nextFrame)->_alpha) - static_cast<int>(_alpha);
    }
}

void AlphaFrame::onFrameApply(float percent)
{
    if (_node) {
        // Written at each step, even with a difference of zero, unlike the other tweened kinds
        // here.
        _node->setOpacity(lerpByte(_alpha, _betweenAlpha, percent));
    }
}

Frame* AlphaFrame::clone()
{
    auto* frame = create();
    frame->setAlpha(_alpha);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- EventFrame

EventFrame* EventFrame::create()
{
    return fw::createInitialized<EventFrame>(&EventFrame::init);
}

bool EventFrame::init()
{
    // Lets a step that jumps over the frame still enter it, so its event is not lost. Clones get
    // this too, since they are made through create.
    _enterWhenPassed = true;
    return true;
}

void EventFrame::setNode(fw::Node* node)
{
    Frame::setNode(node);
    // Read from the timeline at this moment, so the frame has to belong to its timeline before the
    // node is set; otherwise no action is stored and no event is sent.
    _action = _timeline ? _timeline->getActionTimeline() : nullptr;
}

void EventFrame::onFrameEnter(Frame*, int currentFrameIndex)
{
    // The action timeline is taken when the frame is bound; once the timeline
    // has left it, the frame no longer speaks for it.
    if (!_action || !_timeline || _timeline->getActionTimeline() != _action) {
        return;
    }
    const int index = static_cast<int>(_frameIndex);
    // Events outside the range being played are held back; both ends of the range count as inside.
    if (index < _action->getStartFrame() || index > _action->getEndFrame()) {
        return;
    }
    // The step has to have reached the frame: for index 30, a step landing on 33 reports the
    // event, while one landing on 25 does not.
    if (currentFrameIndex >= index) {
        fireFrameEvent();
    }
}

Frame* EventFrame::clone()
{
    // The stored action timeline is not carried over; the clone takes its own when its node is
    // set.
    auto* frame = create();
    frame->setEvent(_event);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- ZOrderFrame

ZOrderFrame* ZOrderFrame::create()
{
    return fw::createAutoreleased<ZOrderFrame>();
}

void ZOrderFrame::onFrameEnter(Frame*, int)
{
    if (_node) {
        // On a BoneNode inside a skeleton this also marks the skeleton's bone order as dirty.
        _node->setLocalZOrder(_zOrder);
    }
}

Frame* ZOrderFrame::clone()
{
    auto* frame = create();
    frame->setZOrder(_zOrder);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- BlendFuncFrame

BlendFuncFrame* BlendFuncFrame::create()
{
    return fw::createAutoreleased<BlendFuncFrame>();
}

void BlendFuncFrame::onFrameEnter(Frame*, int)
{
    // A null node fails the cast just like a node that does not blend, so no separate check is
    // needed. A BoneNode passes the new function on to its skins.
    if (auto* blending = dynamic_cast<fw::BlendProtocol*>(_node)) {
        blending->setBlendFunc(_blendFunc);
    }
}

Frame* BlendFuncFrame::clone()
{
    auto* frame = create();
    frame->setBlendFunc(_blendFunc);
    frame->copyFrameProperties(this);
    return frame;
}

// ---------------------------------------------------------------- PlayableFrame

const std::string PlayableFrame::PLAYABLE_EXTENSION = "playable_extension";
// Compared exactly, including case, with the act stored in the frame.
const std::string PlayableFrame::START_ACT = "start";
const std::string PlayableFrame::STOP_ACT = "stop";

PlayableFrame* PlayableFrame::create()
{
    return fw::createAutoreleased<PlayableFrame>();
}

void PlayableFrame::onFrameEnter(Frame*, int)
{
    if (!_node) {
        return;
    }
    // The node itself is preferred; only if it is not playable is the component of the fixed name
    // tried.
    auto* playable = dynamic_cast<fw::PlayableProtocol*>(_node);
    if (!playable) {
        playable = dynamic_cast<fw::PlayableProtocol*>(_node->getComponent(PLAYABLE_EXTENSION));
    }
    if (!playable) {
        return;
    }
    // An act that is neither of the two leaves the playable as it is.
    if (_playableAct == START_ACT) {
        playable->start();
    } else if (_playableAct == STOP_ACT) {
        playable->stop();
    }
}

Frame* PlayableFrame::clone()
{
    auto* frame = create();
    frame->setPlayableAct(_playableAct);
    frame->copyFrameProperties(this);
    return frame;
}

} // namespace timeline
} // namespace atelier
