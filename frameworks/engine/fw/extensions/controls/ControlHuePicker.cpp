/*
 * Turns the direction of a touch around a ring picture into a hue from 0 to 360 degrees, and a hue
 * back into a slider position. A touch passes the band test in checkSliderPosition, becomes an
 * angle, goes through setHue to setHuePercentage, which moves the slider, and only then is
 * VALUE_CHANGED sent. The sprites are children of the target node, and this control also holds its
 * own references to them.
 */
#include "extensions/controls/ControlHuePicker.h"

#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlUtils.h"

namespace fw::extension {

namespace {

// The ring, as its touches are tested: around this point of the picker's
// space, strictly between the two radii.
const Vec2 kRingCentre(-10.0f, 0.0f);
// Both limits are exclusive. A touch at (60, 0) is 70 from the centre point and counts; one at
// exactly 59 or 80 does not.
const double kRingInner = 59.0;
const double kRingOuter = 80.0;
// The slider runs this far inside the ring picture's edge.
const float kSliderInset = 15.0f;

} // namespace

ControlHuePicker* ControlHuePicker::create(Node* target, const Vec2& pos)
{
    return createInitialized<ControlHuePicker>(&ControlHuePicker::initWithTargetAndPos, target, pos);
}

ControlHuePicker::ControlHuePicker() = default;

ControlHuePicker::~ControlHuePicker()
{
    removeAllChildrenWithCleanup(true);
    FW_SAFE_RELEASE(_background);
    FW_SAFE_RELEASE(_slider);
}

bool ControlHuePicker::initWithTargetAndPos(Node* target, const Vec2& pos)
{
    if (!Control::init()) {
        return false;
    }
    Sprite* background = ControlHelpers::addSpriteAt("huePickerBackground.png", target, pos, Vec2::ZERO);
    Sprite* slider =
        background ? ControlHelpers::addSpriteAt("colourPicker.png", target, pos, Vec2(0.5f, 0.5f)) : nullptr;
    if (!background || !slider) {
        // Half a picker would place a slider that is not there.
        if (background) {
            background->removeFromParent();
        }
        return false;
    }
    setBackground(background);
    setSlider(slider);
    // Hue 0 points left, so the slider starts at the middle of the picture's left edge. The first
    // setHue moves it inward by kSliderInset.
    _slider->setPosition(pos.x, pos.y + _background->getBoundingBox().size.height / 2);
    _startPos = pos;
    _hue = 0.0f;
    _huePercentage = 0.0f;
    return true;
}

void ControlHuePicker::setBackground(Sprite* sprite)
{
    keepRetained(_background, sprite);
}

void ControlHuePicker::setSlider(Sprite* sprite)
{
    keepRetained(_slider, sprite);
}

Vec2 ControlHuePicker::centre() const
{
    const Size size = _background ? _background->getBoundingBox().size : Size::ZERO;
    return Vec2(_startPos.x + size.width / 2, _startPos.y + size.height / 2);
}

void ControlHuePicker::setHue(float hueValue)
{
    _hue = hueValue;
    setHuePercentage(_hue / 360.0f);
}

// Despite the name, the argument is a fraction: 0.25 means 90 degrees. Nothing is clamped or
// wrapped, and both fields are stored even when there are no sprites to move.
void ControlHuePicker::setHuePercentage(float hueValueInPercent)
{
    _huePercentage = hueValueInPercent;
    _hue = _huePercentage * 360.0f;
    if (!_background || !_slider) {
        return;
    }
    const Vec2 middle = centre();
    const float radius = _background->getBoundingBox().size.width / 2 - kSliderInset;
    // Subtracting 180 puts hue 0 at the left. A fraction of 0.25 gives -90 degrees, which places
    // the slider at the bottom; 0.5 gives 0, the right side.
    const double angle = (_huePercentage * 360.0 - 180.0) * kControlPi / 180.0;
    _slider->setPosition(static_cast<float>(middle.x + radius * std::cos(angle)),
                         static_cast<float>(middle.y + radius * std::sin(angle)));
}

void ControlHuePicker::setEnabled(bool enabled)
{
    setEnabledDimming(enabled, _slider);
}

bool ControlHuePicker::checkSliderPosition(const Vec2& location)
{
    const double dx = static_cast<double>(location.x) - kRingCentre.x;
    const double dy = static_cast<double>(location.y) - kRingCentre.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (!(distance > kRingInner && distance < kRingOuter)) {
        return false;
    }
    const Vec2 middle = centre();
    // The inverse of the slider's formula: atan2 gives -180 to 180, and adding 180 makes it a hue.
    // A touch straight below the centre gives -90 and so hue 90.
    const double angle = std::atan2(location.y - middle.y, location.x - middle.x) * 180.0 / kControlPi;
    setHue(static_cast<float>(angle + 180.0));
    sendActionsForControlEvents(VALUE_CHANGED);
    return true;
}

bool ControlHuePicker::handleTouchBegan(Touch* touch, Event*)
{
    if (!isEnabled() || !isVisible()) {
        return false;
    }
    return checkSliderPosition(getTouchLocation(touch));
}

void ControlHuePicker::handleTouchMoved(Touch* touch, Event*)
{
    // The result is ignored: a drag that leaves the ring keeps the last hue and takes effect again
    // once it is back on the ring.
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace fw::extension
