/*
 * Maps points on a disc to saturation and brightness by reading them in a square box laid over it.
 * Touches and placeDraggerForHsv both end in updateSliderPosition, which moves the slider and
 * derives the two numbers; only the touch path sends VALUE_CHANGED. The hue is not stored here and
 * reaches the disc just as a tint. The sprite pointers are borrowed from the target, so
 * initialisation must succeed before there is anything to move, and the target must keep the
 * sprites while the picker is used.
 */
#include "extensions/controls/ControlSaturationBrightnessPicker.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlUtils.h"

namespace fw::extension {

namespace {

// The selection box starts this far in from the disc's corner.
const int kBoxOffset = 35;

} // namespace

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, const Vec2& pos)
{
    return createInitialized<ControlSaturationBrightnessPicker>(
        &ControlSaturationBrightnessPicker::initWithTargetAndPos, target, pos);
}

ControlSaturationBrightnessPicker::ControlSaturationBrightnessPicker() = default;

ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker()
{
    removeAllChildrenWithCleanup(true);
    // The target owns the sprites.
    _background = nullptr;
    _overlay = nullptr;
    _shadow = nullptr;
    _slider = nullptr;
}

bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, const Vec2& pos)
{
    if (!Control::init()) {
        return false;
    }
    const char* const names[] = {"colourPickerBackground.png", "colourPickerOverlay.png", "colourPickerShadow.png",
                                 "colourPicker.png"};
    Sprite* sprites[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Siblings are added from back to front, ending with the slider. The three pictures hang
        // from their lower-left corner, while the slider is anchored at its middle so that its
        // position marks the chosen point.
        sprites[i] = ControlHelpers::addSpriteAt(names[i], target, pos, i < 3 ? Vec2::ZERO : Vec2(0.5f, 0.5f));
        if (!sprites[i]) {
            // A partial disc would leave the layout steps without sprites.
            for (int j = 0; j < i; ++j) {
                sprites[j]->removeFromParent();
            }
            return false;
        }
    }
    _background = sprites[0];
    _overlay = sprites[1];
    _shadow = sprites[2];
    _slider = sprites[3];
    _startPos = pos;
    _boxPos = kBoxOffset;
    // Half the picture's width, cut to a whole number. A picture 140 wide gives a box of 70 that
    // starts at 35 and so lies centred on the disc.
    _boxSize = static_cast<int>(_background->getContentSize().width / 2);
    return true;
}

Vec2 ControlSaturationBrightnessPicker::centre() const
{
    const Size size = _background ? _background->getBoundingBox().size : Size::ZERO;
    return Vec2(_startPos.x + size.width / 2, _startPos.y + size.height / 2);
}

void ControlSaturationBrightnessPicker::applyHsv(const HSV& hsv)
{
    if (!_background) {
        return;
    }
    HSV pure;
    pure.h = hsv.h;
    pure.s = 1.0;
    pure.v = 1.0;
    const RGBA rgb = ControlHelpers::rgbFromHsv(pure);
    _background->setColor(ControlHelpers::color3BFromRgb(rgb));
}

void ControlSaturationBrightnessPicker::placeDraggerForHsv(const HSV& hsv)
{
    // Saturation runs backwards along x. With a box of 70, saturation 1 lies at the box's left
    // edge and saturation 0 lies 70 to the right of it.
    const float x = _startPos.x + _boxPos + _boxSize * static_cast<float>(1.0 - hsv.s);
    const float y = _startPos.y + _boxPos + _boxSize * static_cast<float>(hsv.v);
    updateSliderPosition(Vec2(x, y));
}

void ControlSaturationBrightnessPicker::updateSliderPosition(Vec2 location)
{
    // A box size of zero or less would break the divisions below and give clamp a lower bound
    // above its upper one.
    if (!_background || !_slider || _boxSize <= 0) {
        return;
    }
    const Vec2 middle = centre();
    const float limit = _background->getBoundingBox().size.width / 2;
    const float dx = location.x - middle.x;
    const float dy = location.y - middle.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Pulls a point outside the disc back to the edge along the same direction. The distance is
    // above the limit here and so not zero, which keeps the division valid.
    if (distance > limit) {
        location.x = middle.x + dx / distance * limit;
        location.y = middle.y + dy / distance * limit;
    }
    _slider->setPosition(location);

    const float left = _startPos.x + _boxPos;
    const float bottom = _startPos.y + _boxPos;
    // From here on only the reading is limited to the box; the slider stays where it was put. The
    // right limit is one short of the box, so with a box of 70 the saturation read back goes no
    // lower than 1/70, while the brightness covers 0 to 1 in full.
    location.x = std::clamp(location.x, left, left + _boxSize - 1);
    location.y = std::clamp(location.y, bottom, bottom + _boxSize);
    _saturation = 1.0f - std::fabs((left - location.x) / _boxSize);
    _brightness = std::fabs((bottom - location.y) / _boxSize);
}

bool ControlSaturationBrightnessPicker::checkSliderPosition(const Vec2& location)
{
    if (!_background) {
        return false;
    }
    const Vec2 middle = centre();
    const float dx = location.x - middle.x;
    const float dy = location.y - middle.y;
    // A touch exactly on the edge still counts. During a drag, a point outside leaves the slider
    // and both numbers as they were.
    if (std::sqrt(dx * dx + dy * dy) > _background->getBoundingBox().size.width / 2) {
        return false;
    }
    updateSliderPosition(location);
    sendActionsForControlEvents(VALUE_CHANGED);
    return true;
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled)
{
    setEnabledDimming(enabled, _slider);
}

bool ControlSaturationBrightnessPicker::handleTouchBegan(Touch* touch, Event*)
{
    if (!isEnabled() || !isVisible()) {
        return false;
    }
    return checkSliderPosition(getTouchLocation(touch));
}

void ControlSaturationBrightnessPicker::handleTouchMoved(Touch* touch, Event*)
{
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace fw::extension
