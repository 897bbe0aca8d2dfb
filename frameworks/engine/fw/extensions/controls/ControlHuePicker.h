// The hue ring: a touch on the ring sets the hue from its direction around
// the ring's centre, and a small slider follows on the ring. Its pictures
// come from the colour picker's sheet and go onto a target node that shares
// the picker's space. It sends only VALUE_CHANGED.
#pragma once

#include "extensions/controls/Control.h"

namespace fw {
class Sprite;
} // namespace fw

namespace fw::extension {

class ControlHuePicker : public Control {
public:
    static ControlHuePicker* create(Node* target, const Vec2& pos);
    ControlHuePicker();

    // The ring's lower-left corner goes at the position. False when the
    // sheet's frames are not in the sprite-frame cache.
    virtual bool initWithTargetAndPos(Node* target, const Vec2& pos);
    virtual float getHue() const { return _hue; }
    // Places the slider; sends nothing.
    virtual void setHue(float hueValue);
    virtual float getHuePercentage() const { return _huePercentage; }
    virtual void setHuePercentage(float hueValueInPercent);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);
    virtual Sprite* getSlider() const { return _slider; }
    virtual void setSlider(Sprite* sprite);
    virtual const Vec2& getStartPos() const { return _startPos; }

    // A disabled picker dims its slider.
    void setEnabled(bool enabled) override;
    // Claims a touch on the ring and acts on it.
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;

protected:
    ~ControlHuePicker() override;

    // Sets the hue for a touch on the ring; false off the ring.
    bool checkSliderPosition(const Vec2& location);
    Vec2 centre() const;

    float _hue = 0.0f;
    float _huePercentage = 0.0f;
    Sprite* _background = nullptr;
    Sprite* _slider = nullptr;
    Vec2 _startPos;
};

} // namespace fw::extension
