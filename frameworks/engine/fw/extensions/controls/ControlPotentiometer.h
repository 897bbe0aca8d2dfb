// A rotary knob: a track, a radial progress timer that follows the value
// and a thumb that turns with it. Turning a finger around the centre moves
// the value by the angle turned, one turn covering the whole range. It
// sends only VALUE_CHANGED.
#pragma once

#include "extensions/controls/Control.h"

namespace fw {
class ProgressTimer;
class Sprite;
} // namespace fw

namespace fw::extension {

class ControlPotentiometer : public Control {
public:
    // From image files; null when the knob cannot be initialised.
    static ControlPotentiometer* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);
    ControlPotentiometer();

    // The three keep the places the caller gave them; the timer's position
    // is the knob's centre. False when one is missing.
    virtual bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite, ProgressTimer* progressTimer,
                                                               Sprite* thumbSprite);

    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual ProgressTimer* getProgressTimer() const { return _progressTimer; }
    virtual void setProgressTimer(ProgressTimer* timer);
    virtual const Vec2& getPreviousLocation() const { return _previousLocation; }
    virtual void setPreviousLocation(const Vec2& location) { _previousLocation = location; }

    // A disabled knob dims its thumb.
    void setEnabled(bool enabled) override;
    // Strictly inside the circle inscribed in the content size, around the
    // timer's position.
    bool isTouchInside(Touch* touch) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    // Ends the turn, as a touch's end does.
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // Clamped; the timer and the thumb follow; VALUE_CHANGED even when
    // unchanged.
    void setValue(float value);
    float getValue() const { return _value; }
    // The value then jumps to the maximum.
    void setMinimumValue(float minimumValue);
    float getMinimumValue() const { return _minimumValue; }
    // The value then jumps to the minimum.
    void setMaximumValue(float maximumValue);
    float getMaximumValue() const { return _maximumValue; }

    float distanceBetweenPointAndPoint(const Vec2& point1, const Vec2& point2);
    // The clockwise angle in degrees from the second line to the first,
    // each measured from the upward direction; between -360 and 360.
    float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(const Vec2& beginLineA,
                                                                             const Vec2& endLineA,
                                                                             const Vec2& beginLineB,
                                                                             const Vec2& endLineB);
    void potentiometerBegan(const Vec2& location);
    void potentiometerMoved(const Vec2& location);
    void potentiometerEnded(const Vec2& location);

protected:
    ~ControlPotentiometer() override;

    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    Sprite* _thumbSprite = nullptr;
    ProgressTimer* _progressTimer = nullptr;
    Vec2 _previousLocation;
};

} // namespace fw::extension
