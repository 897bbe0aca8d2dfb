// A horizontal slider: a track, a progress bar cut at the thumb, a thumb and
// a second thumb shown while dragging. Touches map to values along the
// track's width, held inside the allowed range; it sends only
// VALUE_CHANGED.
#pragma once

#include "extensions/controls/Control.h"

namespace fw {
class Sprite;
} // namespace fw

namespace fw::extension {

class ControlSlider : public Control {
public:
    // From image files; the three-file form derives the selected thumb.
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile);
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                 const char* selectedThumbSpriteFile);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);
    ControlSlider();

    // The selected thumb is the thumb's picture tinted grey.
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    // False when a sprite is missing or the control cannot be initialised.
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);
    // Also the allowed maximum; a maximum at or below the minimum moves the
    // minimum one below it.
    virtual void setMaximumValue(float maximumValue);
    // Clamped to the limits; VALUE_CHANGED is sent even when unchanged.
    virtual void setValue(float value);
    // Also the allowed minimum; a minimum at or above the maximum moves the
    // maximum one above it.
    virtual void setMinimumValue(float minimumValue);
    virtual float getValue() const { return _value; }
    virtual float getMinimumValue() const { return _minimumValue; }
    virtual float getMaximumValue() const { return _maximumValue; }
    virtual float getMinimumAllowedValue() const { return _minimumAllowedValue; }
    // The allowed limits only bound what touches give; stored unchecked.
    virtual void setMinimumAllowedValue(float value) { _minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() const { return _maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { _maximumAllowedValue = value; }
    // The sprite setters keep the sprite; they add and remove no children.
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Sprite* getSelectedThumbSprite() const { return _selectedThumbSprite; }
    virtual void setSelectedThumbSprite(Sprite* sprite);
    virtual Sprite* getProgressSprite() const { return _progressSprite; }
    virtual void setProgressSprite(Sprite* sprite);
    virtual Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setBackgroundSprite(Sprite* sprite);

    // A touch that starts on the slider (widened by the thumb) drags it.
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    // Ends the drag where it is, as a touch's end does.
    void handleTouchCancelled(Touch* touch, Event* event) override;
    // A disabled slider dims its thumb.
    void setEnabled(bool enabled) override;
    void needsLayout() override;
    // The bounding box widened by half the thumb's width on each side.
    bool isTouchInside(Touch* touch) override;

    // The touch in the slider's space, x held on the track.
    Vec2 locationFromTouch(Touch* touch);

protected:
    ~ControlSlider() override;

    // The value for a point on the track, inside the allowed limits.
    float valueForLocation(const Vec2& location) const;
    void endDrag();

    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    float _minimumAllowedValue = 0.0f;
    float _maximumAllowedValue = 0.0f;
    Sprite* _thumbSprite = nullptr;
    Sprite* _selectedThumbSprite = nullptr;
    Sprite* _progressSprite = nullptr;
    Sprite* _backgroundSprite = nullptr;
};

} // namespace fw::extension
