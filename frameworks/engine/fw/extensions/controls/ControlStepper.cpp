/*
 * Lays two sprites side by side as one control and turns touches into value changes. A touch picks
 * a half and tints it, a scheduled tick repeats the step while the touch stays inside, and a
 * release inside adds a step of its own. Ticks, releases and the value and limit setters all end
 * in setValueWithSendingEvent, which applies the limits, the sign colours and the event.
 * _touchedPart carries the chosen half from the touch handlers to the tick, and _touchInsideFlag
 * tells them when a touch comes back in.
 */
#include "extensions/controls/ControlStepper.h"

#include <new>

#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "base/Scheduler.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlUtils.h"

namespace fw::extension {

namespace {

const Color3B kSignEnabled(55, 55, 55);
const Color3B kSignDisabled(147, 147, 147);
const Color3B kTouchedTint(166, 166, 166);
const char* const kSignFont = "CourierNewPSMT";
const float kSignFontSize = 40.0f;
const float kAutorepeatDelay = 0.45f;
// A slow step takes three of these ticks, 3 x 0.15 = 0.45 s; a fast one takes a single tick.
const float kAutorepeatInterval = 0.15f;
// From this many ticks on, every tick steps; before it, every third.
const int kAutorepeatIncreaseTick = 12;

// A sign centred on its half.
Label* signOn(Sprite* half, const char* text, const Color3B& colour)
{
    Label* label = Label::createWithSystemFont(text, kSignFont, kSignFontSize);
    if (label) {
        label->setColor(colour);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Measured in the half's own space, because the label becomes its child and moves with it.
        label->setPosition(half->getContentSize().width / 2, half->getContentSize().height / 2);
        half->addChild(label);
    }
    return label;
}

} // namespace

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite)
{
    return createInitialized<ControlStepper>(&ControlStepper::initWithMinusSpriteAndPlusSprite, minusSprite,
                                             plusSprite);
}

ControlStepper::ControlStepper() = default;

ControlStepper::~ControlStepper()
{
    unscheduleAllCallbacks();
    FW_SAFE_RELEASE(_minusSprite);
    FW_SAFE_RELEASE(_plusSprite);
    FW_SAFE_RELEASE(_minusLabel);
    FW_SAFE_RELEASE(_plusLabel);
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite)
{
    if (!Control::init() || !minusSprite || !plusSprite) {
        return false;
    }
    _autorepeat = true;
    _continuous = true;
    // Written straight to the fields, so setup sends no VALUE_CHANGED and recolours nothing. The
    // sign colours passed below therefore have to agree with these numbers: 0 is the minimum, so
    // minus starts grey and plus does not.
    _minimumValue = 0.0;
    _maximumValue = 100.0;
    _value = 0.0;
    _stepValue = 1.0;
    _wraps = false;
    setIgnoreAnchorPointForPosition(false);

    const Size minusSize = minusSprite->getContentSize();
    const Size plusSize = plusSprite->getContentSize();
    setMinusSprite(minusSprite);
    _minusSprite->setPosition(minusSize.width / 2, minusSize.height / 2);
    addChild(_minusSprite);
    setMinusLabel(signOn(_minusSprite, "-", kSignDisabled));

    setPlusSprite(plusSprite);
    // Starts where the minus half ends: with halves 40 and 60 wide the centre is at 40 + 30 = 70,
    // covering 40 to 100. The touch code relies on this, taking the minus width as the border.
    _plusSprite->setPosition(minusSize.width + plusSize.width / 2, minusSize.height / 2);
    addChild(_plusSprite);
    setPlusLabel(signOn(_plusSprite, "+", kSignEnabled));

    const Rect both = ControlHelpers::unionOfRects(_minusSprite->getBoundingBox(), _plusSprite->getBoundingBox());
    setContentSize(Size(minusSize.width + plusSize.width, both.size.height));
    return true;
}

void ControlStepper::setMinusSprite(Sprite* sprite)
{
    keepRetained(_minusSprite, sprite);
}

void ControlStepper::setPlusSprite(Sprite* sprite)
{
    keepRetained(_plusSprite, sprite);
}

void ControlStepper::setMinusLabel(Label* label)
{
    keepRetained(_minusLabel, label);
}

void ControlStepper::setPlusLabel(Label* label)
{
    keepRetained(_plusLabel, label);
}

void ControlStepper::setWraps(bool wraps)
{
    _wraps = wraps;
    // setValue leaves the colours alone while wrapping, so a sign greyed at a limit has to be
    // restored here. Turning wrapping off needs no such step, since setValue then recolours both.
    if (_wraps) {
        if (_minusLabel) {
            _minusLabel->setColor(kSignEnabled);
        }
        if (_plusLabel) {
            _plusLabel->setColor(kSignEnabled);
        }
    }
    setValue(_value);
}

void ControlStepper::setMinimumValue(double minimumValue)
{
    // Stored first so that setValue judges the current value by the new limit: a value of 5 under
    // a minimum of 10 becomes 10, or the maximum when wrapping.
    _minimumValue = minimumValue;
    setValue(_value);
}

void ControlStepper::setMaximumValue(double maximumValue)
{
    _maximumValue = maximumValue;
    setValue(_value);
}

void ControlStepper::setValue(double value)
{
    setValueWithSendingEvent(value, true);
}

void ControlStepper::setValueWithSendingEvent(double value, bool send)
{
    // Wrapping jumps to the opposite limit and drops the overshoot: with limits 0 and 100, 103
    // becomes 0, not 3. A value exactly on a limit stays there.
    if (value < _minimumValue) {
        value = _wraps ? _maximumValue : _minimumValue;
    } else if (value > _maximumValue) {
        value = _wraps ? _minimumValue : _maximumValue;
    }
    _value = value;
    if (!_wraps) {
        if (_minusLabel) {
            // A clamped value is a copy of the limit, so the exact comparison matches it.
            _minusLabel->setColor(value == _minimumValue ? kSignDisabled : kSignEnabled);
        }
        if (_plusLabel) {
            _plusLabel->setColor(value == _maximumValue ? kSignDisabled : kSignEnabled);
        }
    }
    if (send) {
        sendActionsForControlEvents(VALUE_CHANGED);
    }
}

void ControlStepper::startAutorepeat()
{
    // The first tick raises this to 0, which passes the modulo test in update and steps. Starting
    // from 0 would lose the first two ticks.
    _autorepeatCount = -1;
    schedule(FW_SCHEDULE_SELECTOR(ControlStepper::update), kAutorepeatInterval, FW_REPEAT_FOREVER, kAutorepeatDelay);
}

void ControlStepper::stopAutorepeat()
{
    unschedule(FW_SCHEDULE_SELECTOR(ControlStepper::update));
}

void ControlStepper::update(float)
{
    // Steps fall on counts 0, 3, 6 and 9, then on each count from 12 on, which is reached about
    // 0.45 + 12 x 0.15 = 2.25 s into the hold.
    ++_autorepeatCount;
    if (_autorepeatCount < kAutorepeatIncreaseTick && _autorepeatCount % 3 != 0) {
        return;
    }
    if (_touchedPart == Part::MINUS) {
        // With _continuous off the value and the signs still change; just the event is held back.
        setValueWithSendingEvent(_value - _stepValue, _continuous);
    } else if (_touchedPart == Part::PLUS) {
        setValueWithSendingEvent(_value + _stepValue, _continuous);
    }
}

void ControlStepper::untint()
{
    if (_minusSprite) {
        _minusSprite->setColor(Color3B::WHITE);
    }
    if (_plusSprite) {
        _plusSprite->setColor(Color3B::WHITE);
    }
}

void ControlStepper::updateLayoutUsingTouchLocation(const Vec2& location)
{
    const float minusWidth = _minusSprite ? _minusSprite->getContentSize().width : 0.0f;
    // Clears both first, so a touch sliding from one half to the other leaves a single half
    // tinted.
    untint();
    // The border itself belongs to plus: with a minus half 40 wide, x = 39 is minus and x = 40 is
    // plus. A half whose limit is already reached is not chosen, and repeat ticks then do nothing.
    if (location.x < minusWidth && _value > _minimumValue) {
        _touchedPart = Part::MINUS;
        if (_minusSprite) {
            _minusSprite->setColor(kTouchedTint);
        }
    } else if (location.x >= minusWidth && _value < _maximumValue) {
        _touchedPart = Part::PLUS;
        if (_plusSprite) {
            _plusSprite->setColor(kTouchedTint);
        }
    } else {
        _touchedPart = Part::NONE;
    }
}

bool ControlStepper::handleTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    _touchInsideFlag = true;
    if (_autorepeat) {
        startAutorepeat();
    }
    return true;
}

void ControlStepper::handleTouchMoved(Touch* touch, Event*)
{
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Restarts the repeat just on the way back in. Doing it on each move would reset the tick
        // count and the speed-up with it.
        if (!_touchInsideFlag) {
            _touchInsideFlag = true;
            if (_autorepeat) {
                startAutorepeat();
            }
        }
        return;
    }
    _touchInsideFlag = false;
    _touchedPart = Part::NONE;
    untint();
    if (_autorepeat) {
        stopAutorepeat();
    }
}

void ControlStepper::handleTouchEnded(Touch* touch, Event*)
{
    untint();
    if (_autorepeat) {
        stopAutorepeat();
    }
    if (isTouchInside(touch)) {
        const float minusWidth = _minusSprite ? _minusSprite->getContentSize().width : 0.0f;
        const Vec2 location = getTouchLocation(touch);
        // The half comes from the release point, not from _touchedPart, and setValue sends the
        // event even when _continuous is off.
        setValue(_value + (location.x < minusWidth ? -_stepValue : _stepValue));
    }
}

void ControlStepper::handleTouchCancelled(Touch*, Event*)
{
    untint();
    _touchedPart = Part::NONE;
    _touchInsideFlag = false;
    stopAutorepeat();
}

} // namespace fw::extension
