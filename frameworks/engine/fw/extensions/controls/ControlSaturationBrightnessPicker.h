// The saturation and brightness disc: tinted with the pure hue, under an
// overlay and a shadow. A touch on the disc moves a slider there; its place
// in a square box on the disc gives saturation (falling left to right) and
// brightness (rising bottom to top). Its pictures come from the colour
// picker's sheet and go onto a target node that owns them. It sends only
// VALUE_CHANGED.
#pragma once

#include "extensions/controls/Control.h"
#include "extensions/controls/ControlUtils.h"

namespace fw {
class Sprite;
} // namespace fw

namespace fw::extension {

class ControlSaturationBrightnessPicker : public Control {
public:
    static ControlSaturationBrightnessPicker* create(Node* target, const Vec2& pos);
    ControlSaturationBrightnessPicker();

    virtual float getSaturation() const { return _saturation; }
    virtual float getBrightness() const { return _brightness; }
    // Owned by the target; null after a failed initialisation.
    virtual Sprite* getBackground() const { return _background; }
    virtual Sprite* getOverlay() const { return _overlay; }
    virtual Sprite* getShadow() const { return _shadow; }
    virtual Sprite* getSlider() const { return _slider; }
    virtual const Vec2& getStartPos() const { return _startPos; }

    // The disc's lower-left corner goes at the position. False when the
    // sheet's frames are not in the sprite-frame cache.
    virtual bool initWithTargetAndPos(Node* target, const Vec2& pos);
    // Tints the disc with the pure hue; saturation and value are not used.
    virtual void applyHsv(const HSV& hsv);
    // Moves the slider to the place of the saturation and value; sends
    // nothing.
    virtual void placeDraggerForHsv(const HSV& hsv);

    // A disabled picker dims its slider.
    void setEnabled(bool enabled) override;
    // Claims a touch on the disc and acts on it.
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;

protected:
    ~ControlSaturationBrightnessPicker() override;

    // Puts the slider at the point (held on the disc) and reads the
    // saturation and brightness of the nearest point of the box.
    void updateSliderPosition(Vec2 location);
    // Acts on a touch on the disc; false off it.
    bool checkSliderPosition(const Vec2& location);
    Vec2 centre() const;

    float _saturation = 0.0f;
    float _brightness = 0.0f;
    Sprite* _background = nullptr;
    Sprite* _overlay = nullptr;
    Sprite* _shadow = nullptr;
    Sprite* _slider = nullptr;
    Vec2 _startPos;
    int _boxPos = 0;
    int _boxSize = 0;
};

} // namespace fw::extension
