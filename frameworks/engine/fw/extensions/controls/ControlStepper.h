// A two-part stepper: a minus half and a plus half, each with its sign. A
// tap steps the value down or up; holding a half repeats the step faster
// and faster. The value stays between its limits, or wraps from one end to
// the other. It sends only VALUE_CHANGED.
#pragma once

#include "extensions/controls/Control.h"

namespace fw {
class Label;
class Sprite;
} // namespace fw

namespace fw::extension {

class ControlStepper : public Control {
public:
    enum class Part {
        MINUS,
        PLUS,
        NONE,
    };

    // Null when the control cannot be initialised.
    static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);
    ControlStepper();

    // False when a sprite is missing or the control cannot be initialised.
    virtual bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);

    // Recolours the signs and sends VALUE_CHANGED with the current value.
    virtual void setWraps(bool wraps);
    // The limits and the step are stored unchecked; the two limits then
    // bring the value inside (and send VALUE_CHANGED).
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() const { return _value; }
    virtual void setStepValue(double stepValue) { _stepValue = stepValue; }
    // Clamped or wrapped; the sign at a reached limit greys out (when not
    // wrapping); VALUE_CHANGED when asked, even when unchanged.
    virtual void setValueWithSendingEvent(double value, bool send);
    // Whether repeated steps send VALUE_CHANGED.
    virtual bool isContinuous() const { return _continuous; }
    // These setters keep the object; they add and remove no children.
    virtual Sprite* getMinusSprite() const { return _minusSprite; }
    virtual void setMinusSprite(Sprite* sprite);
    virtual Sprite* getPlusSprite() const { return _plusSprite; }
    virtual void setPlusSprite(Sprite* sprite);
    virtual Label* getMinusLabel() const { return _minusLabel; }
    virtual void setMinusLabel(Label* label);
    virtual Label* getPlusLabel() const { return _plusLabel; }
    virtual void setPlusLabel(Label* label);

    // The repeat tick while a half is held.
    void update(float dt) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    // A step on the half the touch ends on.
    void handleTouchEnded(Touch* touch, Event* event) override;
    // Stops the repeat and un-tints the halves; no step.
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // The first tick after 0.45 s, then one every 0.15 s.
    void startAutorepeat();
    void stopAutorepeat();
    // Tints the half a touch at this point (in the stepper's space) would
    // step, when it can still step.
    void updateLayoutUsingTouchLocation(const Vec2& location);

protected:
    ~ControlStepper() override;

    void untint();

    double _value = 0.0;
    bool _continuous = false;
    bool _autorepeat = false;
    bool _wraps = false;
    double _minimumValue = 0.0;
    double _maximumValue = 0.0;
    double _stepValue = 0.0;
    bool _touchInsideFlag = false;
    Part _touchedPart = Part::NONE;
    int _autorepeatCount = 0;
    Sprite* _minusSprite = nullptr;
    Sprite* _plusSprite = nullptr;
    Label* _minusLabel = nullptr;
    Label* _plusLabel = nullptr;
};

} // namespace fw::extension
