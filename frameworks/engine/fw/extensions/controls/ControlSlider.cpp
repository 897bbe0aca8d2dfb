/*
 * Maps a horizontal position on a track to a value and draws the value as a thumb position and a
 * cropped progress picture. Touches go through locationFromTouch, which limits the point to the
 * track, and valueForLocation, which applies the allowed limits, to setValue. That method clamps
 * to the full range, lays out the sprites and then sends VALUE_CHANGED. A second thumb sprite
 * replaces the normal one while a finger is down. The sprites are children and are also retained
 * through the setters.
 */
#include "extensions/controls/ControlSlider.h"

#include <algorithm>
#include <new>

#include "2d/Sprite.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlUtils.h"

namespace fw::extension {

namespace {

const Color3B kSelectedThumbTint(166, 166, 166);

} // namespace

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile)
{
    return create(Sprite::create(bgFile ? bgFile : ""), Sprite::create(progressFile ? progressFile : ""),
                  Sprite::create(thumbFile ? thumbFile : ""));
}

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                     const char* selectedThumbSpriteFile)
{
    return create(Sprite::create(bgFile ? bgFile : ""), Sprite::create(progressFile ? progressFile : ""),
                  Sprite::create(thumbFile ? thumbFile : ""),
                  Sprite::create(selectedThumbSpriteFile ? selectedThumbSpriteFile : ""));
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    // A slider missing a sprite is still handed out, bare (see initWithSprites).
    return createInitialized<ControlSlider>([&](ControlSlider* slider) {
        // The result is ignored, so the caller gets an object even when initialisation stops
        // early; the methods below therefore test for missing sprites.
        slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite);
        return true;
    });
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                     Sprite* selectedThumbSprite)
{
    return createInitialized<ControlSlider>([&](ControlSlider* slider) {
        slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite);
        return true;
    });
}

ControlSlider::ControlSlider() = default;

ControlSlider::~ControlSlider()
{
    FW_SAFE_RELEASE(_thumbSprite);
    FW_SAFE_RELEASE(_selectedThumbSprite);
    FW_SAFE_RELEASE(_progressSprite);
    FW_SAFE_RELEASE(_backgroundSprite);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    Sprite* selected = nullptr;
    if (thumbSprite) {
        // Builds the pressed thumb from the same texture area as the normal one, with a darker
        // tint. Without a thumb it stays null, and the four-sprite version rejects the set.
        selected = Sprite::createWithTexture(thumbSprite->getTexture(), thumbSprite->getTextureRect(), false);
        if (selected) {
            selected->setColor(kSelectedThumbTint);
        }
    }
    return initWithSprites(backgroundSprite, progressSprite, thumbSprite, selected);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                    Sprite* selectedThumbSprite)
{
    if (!Control::init()) {
        return false;
    }
    // Every step below places these; a slider without them stays bare.
    if (!backgroundSprite || !progressSprite || !thumbSprite || !selectedThumbSprite) {
        return false;
    }
    setIgnoreAnchorPointForPosition(false);

    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);
    setSelectedThumbSprite(selectedThumbSprite);

    // The union is taken before the sprites are moved, so it depends on the positions they arrive
    // with. It makes the control large enough for a thumb taller than the track.
    const Rect box = ControlHelpers::unionOfRects(backgroundSprite->getBoundingBox(), thumbSprite->getBoundingBox());
    setContentSize(box.size);
    const float middle = _contentSize.height / 2;

    _backgroundSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    _backgroundSprite->setPosition(_contentSize.width / 2, middle);
    addChild(_backgroundSprite);

    // Anchored at its left edge, the progress picture grows to the right as its width changes in
    // needsLayout.
    _progressSprite->setAnchorPoint(Vec2(0.0f, 0.5f));
    _progressSprite->setPosition(0.0f, middle);
    addChild(_progressSprite);

    _thumbSprite->setPosition(0.0f, middle);
    addChild(_thumbSprite);

    _selectedThumbSprite->setPosition(0.0f, middle);
    _selectedThumbSprite->setVisible(false);
    // The four sprites share one z-order, so the order of adding decides the drawing: track,
    // progress, then the thumbs on top.
    addChild(_selectedThumbSprite);

    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    // Touches map onto the whole range until the caller narrows it.
    _minimumAllowedValue = _minimumValue;
    _maximumAllowedValue = _maximumValue;
    // Comes last because it clamps against the range and lays out the sprites set up above.
    setValue(_minimumValue);
    return true;
}

void ControlSlider::setThumbSprite(Sprite* sprite)
{
    keepRetained(_thumbSprite, sprite);
}

void ControlSlider::setSelectedThumbSprite(Sprite* sprite)
{
    keepRetained(_selectedThumbSprite, sprite);
}

void ControlSlider::setProgressSprite(Sprite* sprite)
{
    keepRetained(_progressSprite, sprite);
}

void ControlSlider::setBackgroundSprite(Sprite* sprite)
{
    keepRetained(_backgroundSprite, sprite);
}

void ControlSlider::setEnabled(bool enabled)
{
    setEnabledDimming(enabled, _thumbSprite);
}

// Clamps to the full range only; the allowed limits apply to touches, in valueForLocation. The
// layout comes before the event, so a handler finds the thumb already in its new place. The event
// is sent even when the value is unchanged.
void ControlSlider::setValue(float value)
{
    if (value < _minimumValue) {
        value = _minimumValue;
    }
    if (value > _maximumValue) {
        value = _maximumValue;
    }
    _value = value;
    needsLayout();
    sendActionsForControlEvents(VALUE_CHANGED);
}

// Keeps the current value where the new range permits: raising the minimum to 0.5 leaves 0.7 alone
// but lifts 0.2 to 0.5. A lower limit the caller had narrowed is replaced by the new minimum.
void ControlSlider::setMinimumValue(float minimumValue)
{
    _minimumValue = minimumValue;
    _minimumAllowedValue = minimumValue;
    if (_minimumValue >= _maximumValue) {
        _maximumValue = _minimumValue + 1.0f;
    }
    setValue(_value);
}

// Lowering the maximum to 0.5 pulls a value of 0.7 down to 0.5 and leaves 0.2 alone. The upper
// limit for touches is replaced as well.
void ControlSlider::setMaximumValue(float maximumValue)
{
    _maximumValue = maximumValue;
    _maximumAllowedValue = maximumValue;
    if (_maximumValue <= _minimumValue) {
        _minimumValue = _maximumValue - 1.0f;
    }
    setValue(_value);
}

bool ControlSlider::isTouchInside(Touch* touch)
{
    Vec2 location = touch->getLocation();
    if (Node* parent = getParent()) {
        // The bounding box is in the parent's space, so the touch must be converted to that space
        // before the two are compared.
        location = parent->convertToNodeSpace(location);
    }
    Rect box = getBoundingBox();
    if (_thumbSprite) {
        const float thumbWidth = _thumbSprite->getContentSize().width;
        // At either end half the thumb hangs over the track. A box from 0 to 200 with a thumb 20
        // wide accepts x from -10 to 210.
        box.size.width += thumbWidth;
        box.origin.x -= thumbWidth / 2;
    }
    return box.containsPoint(location);
}

// Gives the touch in the slider's own space, where the track starts at x 0. Only x is limited, to
// the track's width; y is passed on unchanged because valueForLocation does not read it.
Vec2 ControlSlider::locationFromTouch(Touch* touch)
{
    Vec2 location = convertToNodeSpace(touch->getLocation());
    const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
    if (location.x < 0) {
        location.x = 0;
    } else if (location.x > width) {
        location.x = width;
    }
    return location;
}

float ControlSlider::valueForLocation(const Vec2& location) const
{
    const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
    // A track without width has only its left end.
    float value = _minimumValue + (width > 0 ? location.x / width : 0.0f) * (_maximumValue - _minimumValue);
    // On a track 200 wide with a range of 0 to 1, x 50 gives 0.25; if the lowest allowed value is
    // 0.4, the result is 0.4.
    value = std::min(value, _maximumAllowedValue);
    value = std::max(value, _minimumAllowedValue);
    return value;
}

bool ControlSlider::handleTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    const Vec2 location = locationFromTouch(touch);
    setSelected(true);
    // Swapping needs both thumbs; with one missing, hiding the other would leave no thumb to see.
    if (_thumbSprite && _selectedThumbSprite) {
        _thumbSprite->setVisible(false);
        _selectedThumbSprite->setVisible(true);
    }
    // The value jumps to the touched point at once, without waiting for a move.
    setValue(valueForLocation(location));
    return true;
}

void ControlSlider::handleTouchMoved(Touch* touch, Event*)
{
    setValue(valueForLocation(locationFromTouch(touch)));
}

void ControlSlider::handleTouchEnded(Touch*, Event*)
{
    endDrag();
}

void ControlSlider::handleTouchCancelled(Touch*, Event*)
{
    endDrag();
}

// Shared by the end and the cancelling of a touch, so a cancelled drag keeps its value instead of
// going back to the one before it.
void ControlSlider::endDrag()
{
    if (isSelected() && _thumbSprite) {
        // Reads the value back from the thumb rather than from the touch. Since needsLayout placed
        // the thumb from the value, this gives the same number apart from rounding and the allowed
        // limits, and sends one last VALUE_CHANGED while the slider is still selected.
        setValue(valueForLocation(_thumbSprite->getPosition()));
    }
    if (_thumbSprite && _selectedThumbSprite) {
        _thumbSprite->setVisible(true);
        _selectedThumbSprite->setVisible(false);
    }
    setSelected(false);
}

void ControlSlider::needsLayout()
{
    if (!_thumbSprite || !_selectedThumbSprite || !_backgroundSprite || !_progressSprite) {
        return;
    }
    const float range = _maximumValue - _minimumValue;
    // With a range of 0 to 1 and a track 200 wide, the value 0.25 puts both thumbs at x 50 and
    // shows 50 of the progress picture. An empty range counts as fraction 0.
    const float fraction = range != 0 ? (_value - _minimumValue) / range : 0.0f;
    const float x = fraction * _backgroundSprite->getContentSize().width;
    _thumbSprite->setPosition(x, _thumbSprite->getPositionY());
    // The hidden thumb is moved too, so that swapping the two at the start or end of a touch shows
    // no jump.
    _selectedThumbSprite->setPosition(x, _selectedThumbSprite->getPositionY());

    Rect textureRect = _progressSprite->getTextureRect();
    textureRect.size.width = x;
    // Crops the picture instead of scaling it. The rotation flag is passed through so that a
    // picture stored rotated in its sheet is still read correctly.
    _progressSprite->setTextureRect(textureRect, _progressSprite->isTextureRectRotated(), textureRect.size);
}

} // namespace fw::extension
