/*
 * Joins a hue ring and a saturation and brightness disc into one control around a single HSV
 * value. Touches flow inward: a part sends VALUE_CHANGED, a handler here copies its reading into
 * _hsv, shows the colour and sends the event on. Colours set from code flow outward: setColor
 * converts them to _hsv and pushes that to both parts. The methods that place the parts' sliders
 * send nothing, so the outward path does not start the inward one.
 */
#include "extensions/controls/ControlColourPicker.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrameCache.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlHuePicker.h"
#include "extensions/controls/ControlSaturationBrightnessPicker.h"
#include "extensions/controls/ControlUtils.h"

namespace fw::extension {

namespace {

const char* const kSheetList = "extensions/FWControlColourPickerSpriteSheet.plist";
const char* const kSheetImage = "extensions/FWControlColourPickerSpriteSheet.png";
const int kSheetCapacity = 29;
const Vec2 kHueOffset(8.0f, 8.0f);
const Vec2 kDiscOffset(28.0f, 28.0f);

} // namespace

ControlColourPicker* ControlColourPicker::create()
{
    // A picker whose sheet is missing is still handed out, bare: callers place
    // it before its images arrive.
    return createInitialized<ControlColourPicker>([](ControlColourPicker* picker) {
        // The result of init is ignored, so a failed init still yields an object. That is why
        // updating and enabling test the two parts for null.
        picker->init();
        return true;
    });
}

ControlColourPicker::ControlColourPicker() = default;

ControlColourPicker::~ControlColourPicker()
{
    FW_SAFE_RELEASE(_background);
    FW_SAFE_RELEASE(_huePicker);
    FW_SAFE_RELEASE(_colourPicker);
}

void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker)
{
    keepRetained(_colourPicker, picker);
}

// Only init registers the change handlers, so a ring set here does not report to this control
// until the caller adds them.
void ControlColourPicker::setHuePicker(ControlHuePicker* picker)
{
    keepRetained(_huePicker, picker);
}

void ControlColourPicker::setBackground(Sprite* sprite)
{
    keepRetained(_background, sprite);
}

bool ControlColourPicker::init()
{
    if (!Control::init()) {
        return false;
    }
    // The frames must be in the cache before the sprites below are looked up by frame name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheetList);
    SpriteBatchNode* sheet = SpriteBatchNode::create(kSheetImage, kSheetCapacity);
    if (!sheet) {
        return false;
    }
    addChild(sheet);
    _hsv = HSV();

    Sprite* background =
        ControlHelpers::addSpriteAt("menuColourPanelBackground.png", sheet, Vec2::ZERO, Vec2(0.5f, 0.5f));
    if (!background) {
        return false;
    }
    setBackground(background);
    const Size panel = _background->getContentSize();
    const Vec2 corner = _background->getPosition() - Vec2(panel.width / 2, panel.height / 2);

    // Made here and kept by this picker; their own creation's reference is
    // the one it keeps.
    _huePicker = new (std::nothrow) ControlHuePicker();
    _colourPicker = new (std::nothrow) ControlSaturationBrightnessPicker();
    // A part whose initialisation fails stays in its field without becoming a child, and the
    // destructor releases it. The null tests come first so that a failed allocation is not called.
    if (!_huePicker || !_colourPicker || !_huePicker->initWithTargetAndPos(sheet, corner + kHueOffset) ||
        !_colourPicker->initWithTargetAndPos(sheet, corner + kDiscOffset)) {
        return false;
    }
    const auto hueChanged = static_cast<Control::Handler>(&ControlColourPicker::hueSliderValueChanged);
    const auto colourChanged = static_cast<Control::Handler>(&ControlColourPicker::colourSliderValueChanged);
    _huePicker->addTargetForEvents(this, hueChanged, VALUE_CHANGED);
    _colourPicker->addTargetForEvents(this, colourChanged, VALUE_CHANGED);

    // Brings both sliders to the starting _hsv. Neither part sends an event for this, so the
    // handlers just registered do not run.
    updateControlPicker();
    addChild(_huePicker);
    addChild(_colourPicker);
    setContentSize(panel);
    return true;
}

void ControlColourPicker::setColor(const Color3B& color)
{
    Control::setColor(color);
    RGBA rgba;
    rgba.r = color.r / 255.0;
    rgba.g = color.g / 255.0;
    rgba.b = color.b / 255.0;
    rgba.a = 1.0;
    const HSV hsv = ControlHelpers::hsvFromRgb(rgba);
    // A colour without a hue comes back as NaN or a negative number. With a current hue of 200,
    // the grey 128, 128, 128 stores hue 200, saturation 0 and value about 0.5, so the ring's
    // slider does not jump.
    const double hue = (std::isnan(hsv.h) || hsv.h < 0) ? _hsv.h : hsv.h;
    _hsv = hsv;
    _hsv.h = hue;
    updateControlPicker();
}

void ControlColourPicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_huePicker) {
        _huePicker->setEnabled(enabled);
    }
    if (_colourPicker) {
        _colourPicker->setEnabled(enabled);
    }
}

void ControlColourPicker::updateControlPicker()
{
    if (_huePicker) {
        _huePicker->setHue(static_cast<float>(_hsv.h));
    }
    if (_colourPicker) {
        _colourPicker->applyHsv(_hsv);
        _colourPicker->placeDraggerForHsv(_hsv);
    }
}

void ControlColourPicker::showColour()
{
    // The base setColor is called because the override would derive _hsv again from the 8-bit
    // colour, losing precision.
    const RGBA rgb = ControlHelpers::rgbFromHsv(_hsv);
    Control::setColor(ControlHelpers::color3BFromRgb(rgb));
}

void ControlColourPicker::hueSliderValueChanged(Ref* sender, Control::EventType)
{
    auto* picker = dynamic_cast<ControlHuePicker*>(sender);
    if (!picker) {
        return;
    }
    const float hue = picker->getHue();
    _hsv.h = hue;
    showColour();
    sendActionsForControlEvents(VALUE_CHANGED);
    // The disc's tint follows the hue; its slider stays.
    if (_huePicker) {
        _huePicker->setHue(hue);
    }
    if (_colourPicker) {
        _colourPicker->applyHsv(_hsv);
    }
}

void ControlColourPicker::colourSliderValueChanged(Ref* sender, Control::EventType)
{
    auto* picker = dynamic_cast<ControlSaturationBrightnessPicker*>(sender);
    if (!picker) {
        return;
    }
    // The hue is left alone, and the disc's tint depends on nothing else, so the disc needs no
    // refresh here.
    _hsv.s = picker->getSaturation();
    _hsv.v = picker->getBrightness();
    showColour();
    sendActionsForControlEvents(VALUE_CHANGED);
}

} // namespace fw::extension
