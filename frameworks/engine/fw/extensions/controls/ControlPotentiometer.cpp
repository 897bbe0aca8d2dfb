/*
 * Accumulates the angle a finger turns around the timer's position into a value between two
 * bounds. A touch inside the circle stores its location and tints the thumb; each move adds the
 * angle since the stored location through setValue, which clamps, updates the timer and thumb and
 * sends VALUE_CHANGED. Ending or cancelling the touch restores the tint. Since only turning
 * counts, putting a finger down changes no value.
 */
#include "extensions/controls/ControlPotentiometer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "2d/nodes/ProgressTimer.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlUtils.h"

namespace fw::extension {

namespace {

const Color3B kTurningTint(166, 166, 166);

} // namespace

ControlPotentiometer* ControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                   const char* thumbFile)
{
    Sprite* track = Sprite::create(backgroundFile ? backgroundFile : "");
    Sprite* thumb = Sprite::create(thumbFile ? thumbFile : "");
    Sprite* progress = Sprite::create(progressFile ? progressFile : "");
    // The timer needs a sprite to draw, so it is made only when the progress sprite exists; the
    // initialiser then checks for all three parts.
    ProgressTimer* timer = progress ? ProgressTimer::create(progress) : nullptr;
    return createInitialized<ControlPotentiometer>(&ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite,
                                                   track, timer, thumb);
}

ControlPotentiometer::ControlPotentiometer() = default;

ControlPotentiometer::~ControlPotentiometer()
{
    FW_SAFE_RELEASE(_thumbSprite);
    FW_SAFE_RELEASE(_progressTimer);
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                                         ProgressTimer* progressTimer,
                                                                         Sprite* thumbSprite)
{
    if (!Control::init() || !trackSprite || !progressTimer || !thumbSprite) {
        return false;
    }
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    _thumbSprite->setPosition(_progressTimer->getPosition());
    // The z-orders fix the stacking whatever the order of adding: track at 0, timer at 1, thumb on
    // top at 2.
    addChild(_thumbSprite, 2);
    addChild(_progressTimer, 1);
    addChild(trackSprite);
    setContentSize(trackSprite->getContentSize());

    // The bounds must be set before setValue, which clamps against them.
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    setValue(_minimumValue);
    return true;
}

void ControlPotentiometer::setThumbSprite(Sprite* sprite)
{
    keepRetained(_thumbSprite, sprite);
}

void ControlPotentiometer::setProgressTimer(ProgressTimer* timer)
{
    keepRetained(_progressTimer, timer);
}

void ControlPotentiometer::setEnabled(bool enabled)
{
    setEnabledDimming(enabled, _thumbSprite);
}

void ControlPotentiometer::setValue(float value)
{
    value = std::max(value, _minimumValue);
    value = std::min(value, _maximumValue);
    _value = value;
    const float range = _maximumValue - _minimumValue;
    // In a range of 0 to 1, the value 0.25 gives a timer percentage of 25 and a thumb rotation of
    // 90 degrees. An empty range would divide by zero, so it counts as fraction 0.
    const float fraction = range != 0 ? (_value - _minimumValue) / range : 0.0f;
    if (_progressTimer) {
        _progressTimer->setPercentage(fraction * 100.0f);
    }
    if (_thumbSprite) {
        _thumbSprite->setRotation(fraction * 360.0f);
    }
    sendActionsForControlEvents(VALUE_CHANGED);
}

void ControlPotentiometer::setMinimumValue(float minimumValue)
{
    _minimumValue = minimumValue;
    // Keeps the range from being empty or reversed: a minimum of 5 with a maximum of 1 moves the
    // maximum to 6, and the value becomes 6.
    if (_minimumValue >= _maximumValue) {
        _maximumValue = _minimumValue + 1.0f;
    }
    setValue(_maximumValue);
}

void ControlPotentiometer::setMaximumValue(float maximumValue)
{
    _maximumValue = maximumValue;
    // The mirror case: a maximum of 0 with a minimum of 0 moves the minimum to -1, and the value
    // becomes -1.
    if (_maximumValue <= _minimumValue) {
        _minimumValue = _maximumValue - 1.0f;
    }
    setValue(_minimumValue);
}

bool ControlPotentiometer::isTouchInside(Touch* touch)
{
    if (!_progressTimer) {
        return false;
    }
    const float distance = distanceBetweenPointAndPoint(_progressTimer->getPosition(), getTouchLocation(touch));
    // The smaller half decides, so a content size of 100 by 80 accepts touches less than 40 from
    // the centre.
    return distance < std::min(_contentSize.width / 2, _contentSize.height / 2);
}

bool ControlPotentiometer::handleTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    // The first move measures its angle from this point, so it must be stored before any move
    // arrives.
    _previousLocation = getTouchLocation(touch);
    potentiometerBegan(_previousLocation);
    return true;
}

void ControlPotentiometer::handleTouchMoved(Touch* touch, Event*)
{
    potentiometerMoved(getTouchLocation(touch));
}

void ControlPotentiometer::handleTouchEnded(Touch* touch, Event*)
{
    potentiometerEnded(Vec2::ZERO);
}

void ControlPotentiometer::handleTouchCancelled(Touch* touch, Event*)
{
    potentiometerEnded(Vec2::ZERO);
}

float ControlPotentiometer::distanceBetweenPointAndPoint(const Vec2& point1, const Vec2& point2)
{
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(const Vec2& beginLineA,
                                                                                               const Vec2& endLineA,
                                                                                               const Vec2& beginLineB,
                                                                                               const Vec2& endLineB)
{
    // The x difference comes first, which measures clockwise from straight up: right is 90, left
    // is -90. A point exactly on the centre counts as straight up.
    const double atanA = std::atan2(endLineA.x - beginLineA.x, endLineA.y - beginLineA.y);
    const double atanB = std::atan2(endLineB.x - beginLineB.x, endLineB.y - beginLineB.y);
    return static_cast<float>((atanA - atanB) * 180.0 / kControlPi);
}

void ControlPotentiometer::potentiometerBegan(const Vec2&)
{
    setSelected(true);
    if (_thumbSprite) {
        _thumbSprite->setColor(kTurningTint);
    }
}

// Adds one step of turning to the value. The measured angles jump from 180 to -180 straight below
// the centre, so a clockwise step from 170 to -170 first gives -340; adding 360 makes it the real
// turn of 20 degrees.
void ControlPotentiometer::potentiometerMoved(const Vec2& location)
{
    const Vec2 centre = _progressTimer ? _progressTimer->getPosition() : Vec2::ZERO;
    float angle =
        angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre, _previousLocation);
    // Crossing straight up is a small turn, not almost a whole one.
    if (angle > 180) {
        angle -= 360;
    } else if (angle < -180) {
        angle += 360;
    }
    // A step of 90 degrees in a range of 0 to 1 adds 0.25. Turning past a bound is not stored up,
    // so turning back takes effect at once.
    setValue(_value + angle / 360.0f * (_maximumValue - _minimumValue));
    // Without this update, later moves would count the earlier part of the turn again.
    _previousLocation = location;
}

void ControlPotentiometer::potentiometerEnded(const Vec2&)
{
    if (_thumbSprite) {
        _thumbSprite->setColor(Color3B::WHITE);
    }
    setSelected(false);
}

} // namespace fw::extension
