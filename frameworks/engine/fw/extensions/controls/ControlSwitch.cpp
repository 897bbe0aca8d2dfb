/*
 * Draws the switch as a strip of pictures sliding behind a mask, and turns taps and drags into its
 * on/off state. ControlSwitch owns the state and handles touches; ControlSwitchSprite owns the
 * pictures and a single number, the slider position, from which needsLayout places everything.
 * Drags set that number directly, while setOn sets it at once or through a tween that calls
 * updateTweenAction; either way it passes the clamp in setSliderXPosition. A touch must be
 * accepted by handleTouchBegan before the other handlers run, since it records the drag offset and
 * checks that the strip exists.
 */
#include "extensions/controls/ControlSwitch.h"

#include <new>

#include "2d/ClippingNode.h"
#include "2d/text/Label.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlUtils.h"
#include "renderer/Texture2D.h"

namespace fw::extension {

namespace {

const Color3B kPressedThumbTint(166, 166, 166);
const float kSlideDuration = 0.2f;
const char* const kSliderKey = "sliderXPosition";
// Places where the mask picture is fainter than this cut the strip away.
const float kStencilAlphaThreshold = 0.1f;

} // namespace

// ------------------------------------------------------------ the strip

ControlSwitchSprite* ControlSwitchSprite::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                                 Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    return createInitialized<ControlSwitchSprite>(&ControlSwitchSprite::initWithMaskSprite, maskSprite, onSprite,
                                                  offSprite, thumbSprite, onLabel, offLabel);
}

ControlSwitchSprite::ControlSwitchSprite() = default;

ControlSwitchSprite::~ControlSwitchSprite()
{
    // These references are separate from those the clipper holds as the parent, so both sides can
    // let go in either order.
    FW_SAFE_RELEASE(_onSprite);
    FW_SAFE_RELEASE(_offSprite);
    FW_SAFE_RELEASE(_thumbSprite);
    FW_SAFE_RELEASE(_onLabel);
    FW_SAFE_RELEASE(_offLabel);
    FW_SAFE_RELEASE(_maskTexture);
    FW_SAFE_RELEASE(_clipperStencil);
}

bool ControlSwitchSprite::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                             Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    // The null checks come first because the mask is dereferenced for its texture in the same
    // condition. The strip's own sprite is set up last, once the inputs are known to be present.
    if (!maskSprite || !onSprite || !offSprite || !thumbSprite || !maskSprite->getTexture() ||
        !Sprite::initWithTexture(maskSprite->getTexture())) {
        return false;
    }
    _onPosition = 0.0f;
    // At this offset the thumb's left edge sits at x = 0. With an on picture 80 wide and a thumb
    // 40 wide it is 20 - 80 = -60, and the thumb's centre lands at 80 - 60 = 20.
    _offPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
    _sliderXPosition = _onPosition;

    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);

    ClippingNode* clipper = ClippingNode::create();
    if (!clipper) {
        return false;
    }
    _clipperStencil = Sprite::createWithTexture(maskSprite->getTexture());
    // Kept because needsLayout has to centre the stencil again on each pass; the destructor gives
    // the reference back.
    FW_SAFE_RETAIN(_clipperStencil);
    clipper->setAlphaThreshold(kStencilAlphaThreshold);
    clipper->setStencil(_clipperStencil);
    clipper->addChild(onSprite);
    clipper->addChild(offSprite);
    if (onLabel) {
        clipper->addChild(onLabel);
    }
    if (offLabel) {
        clipper->addChild(offLabel);
    }
    // Added last so the thumb draws over the pictures and labels.
    clipper->addChild(thumbSprite);
    addChild(clipper);

    setMaskTexture(maskSprite->getTexture());
    // ControlSwitch copies this size for itself, and with it the midpoint that decides where a
    // drag snaps.
    setContentSize(_maskTexture->getContentSize());
    needsLayout();
    return true;
}

void ControlSwitchSprite::setMaskTexture(Texture2D* texture)
{
    // Changes just the size used by needsLayout; the stencil and the picture this sprite shows
    // stay as they were.
    keepRetained(_maskTexture, texture);
}

void ControlSwitchSprite::setOnSprite(Sprite* sprite)
{
    // Like the other part setters, this swaps the kept pointer alone: no child is added or
    // removed, _offPosition is not worked out again and no layout runs.
    keepRetained(_onSprite, sprite);
}

void ControlSwitchSprite::setOffSprite(Sprite* sprite)
{
    keepRetained(_offSprite, sprite);
}

void ControlSwitchSprite::setThumbSprite(Sprite* sprite)
{
    keepRetained(_thumbSprite, sprite);
}

void ControlSwitchSprite::setOnLabel(Label* label)
{
    keepRetained(_onLabel, label);
}

void ControlSwitchSprite::setOffLabel(Label* label)
{
    keepRetained(_offLabel, label);
}

void ControlSwitchSprite::updateTweenAction(float value, const std::string&)
{
    // Called for each step of the slide started by setOn, so the strip is laid out again every
    // time.
    setSliderXPosition(value);
}

void ControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
    // The off position is the lower bound: with a range of -60 to 0, a drag to 15 stops at 0 and
    // one to -75 stops at -60.
    if (sliderXPosition <= _offPosition) {
        sliderXPosition = _offPosition;
    } else if (sliderXPosition >= _onPosition) {
        sliderXPosition = _onPosition;
    }
    _sliderXPosition = sliderXPosition;
    needsLayout();
}

void ControlSwitchSprite::needsLayout()
{
    // The three pictures and the mask supply the sizes used below, so without one of them
    // everything stays where it is. Stencil and labels may be absent.
    if (!_onSprite || !_offSprite || !_thumbSprite || !_maskTexture) {
        return;
    }
    const float s = _sliderXPosition;
    const Size on = _onSprite->getContentSize();
    const Size off = _offSprite->getContentSize();
    const Size mask = _maskTexture->getContentSize();
    const float thumbWidth = _thumbSprite->getContentSize().width;

    // The pictures lie end to end and the thumb is centred on their seam. With an on picture 80
    // wide, the seam is at 80 when s is 0 and at 20 when s is -60.
    _onSprite->setPosition(on.width / 2 + s, on.height / 2);
    _offSprite->setPosition(on.width + off.width / 2 + s, off.height / 2);
    _thumbSprite->setPosition(on.width + s, mask.height / 2);
    if (_clipperStencil) {
        _clipperStencil->setPosition(mask.width / 2, mask.height / 2);
    }
    if (_onLabel) {
        _onLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Moved a sixth of the thumb's width away from the seam, because the thumb covers that end
        // of the picture; the off label moves the other way.
        _onLabel->setPosition(_onSprite->getPositionX() - thumbWidth / 6, on.height / 2);
    }
    if (_offLabel) {
        _offLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _offLabel->setPosition(_offSprite->getPositionX() + thumbWidth / 6, off.height / 2);
    }
    // Sets the flip rather than toggling it, so repeated layouts give the same result.
    setFlippedY(true);
}

// ------------------------------------------------------------ the switch

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                     Label* onLabel, Label* offLabel)
{
    // A lambda selects the six-argument overload; a plain pointer to the overloaded
    // initWithMaskSprite would be ambiguous.
    return createInitialized<ControlSwitch>([&](ControlSwitch* object) {
        return object->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    });
}

ControlSwitch::ControlSwitch() = default;

ControlSwitch::~ControlSwitch()
{
    FW_SAFE_RELEASE(_switchSprite);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel)
{
    if (!Control::init()) {
        return false;
    }
    auto* strip = new (std::nothrow) ControlSwitchSprite();
    if (!strip) {
        return false;
    }
    if (!strip->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        // Drops the sole reference, which destroys the strip along with whatever it had already
        // kept.
        strip->release();
        return false;
    }
    // Matches the strip, which starts at its on position, so no setOn call is needed and setup
    // sends no event.
    _on = true;
    _switchSprite = strip; // the creation's reference is the switch's
    const Size size = _switchSprite->getContentSize();
    _switchSprite->setPosition(size.width / 2, size.height / 2);
    addChild(_switchSprite);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

void ControlSwitch::setOn(bool isOn)
{
    setOn(isOn, false);
}

void ControlSwitch::setOn(bool isOn, bool animated)
{
    _on = isOn;
    if (_switchSprite) {
        const float target = _on ? _switchSprite->getOnPosition() : _switchSprite->getOffPosition();
        if (animated) {
            // Starts from the current position, so after a drag the strip glides on from where the
            // finger left it.
            _switchSprite->runAction(
                ActionTween::create(kSlideDuration, kSliderKey, _switchSprite->getSliderXPosition(), target));
        } else {
            _switchSprite->setSliderXPosition(target);
        }
    }
    // Sent after _on is stored, so a listener reads the new state, though an animated strip is
    // still on its way.
    sendActionsForControlEvents(VALUE_CHANGED);
}

void ControlSwitch::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (_switchSprite) {
        _switchSprite->setOpacity(enabled ? 255 : 128);
    }
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool ControlSwitch::handleTouchBegan(Touch* touch, Event*)
{
    // The strip is checked here because the move and end handlers use it unchecked.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !_switchSprite) {
        return false;
    }
    _moved = false;
    // The gap between finger and strip, kept so that the strip does not jump. Touching at 70 with
    // the strip at 0 stores 70, and moving to 50 then gives 50 - 70 = -20.
    _initialTouchXPosition = locationFromTouch(touch).x - _switchSprite->getSliderXPosition();
    if (Sprite* thumb = _switchSprite->getThumbSprite()) {
        thumb->setColor(kPressedThumbTint);
    }
    _switchSprite->needsLayout();
    return true;
}

void ControlSwitch::handleTouchMoved(Touch* touch, Event*)
{
    // There is no minimum distance: a single move event makes this touch a drag, and its end then
    // snaps by position instead of toggling.
    _moved = true;
    _switchSprite->setSliderXPosition(locationFromTouch(touch).x - _initialTouchXPosition);
}

void ControlSwitch::handleTouchEnded(Touch* touch, Event*)
{
    finishTouch(touch);
}

void ControlSwitch::handleTouchCancelled(Touch* touch, Event*)
{
    finishTouch(touch);
}

void ControlSwitch::finishTouch(Touch* touch)
{
    if (Sprite* thumb = _switchSprite->getThumbSprite()) {
        thumb->setColor(Color3B::WHITE);
    }
    // Without a move, the place of the touch does not matter and the state simply flips.
    if (!_moved) {
        setOn(!_on, true);
        return;
    }
    // The midpoint counts as on: with a width of 100, x = 50 gives on and x = 49 gives off. Going
    // through setOn also slides a half-dragged strip to its end when the state stays the same.
    setOn(locationFromTouch(touch).x >= _switchSprite->getContentSize().width / 2, true);
}

} // namespace fw::extension
