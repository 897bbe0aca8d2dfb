// An on/off switch. Its look is a sliding strip inside a mask: the on
// picture, the off picture, a thumb between them and two optional labels
// slide together. A tap toggles the switch; a drag moves the strip and the
// switch snaps to the side the touch ends on. It sends only VALUE_CHANGED.
#pragma once

#include "2d/Sprite.h"
#include "2d/actions/ActionTween.h"
#include "extensions/controls/Control.h"

namespace fw {
class ClippingNode;
class Label;
class Texture2D;
} // namespace fw

namespace fw::extension {

// The strip: a sprite showing the mask picture, with the on and off
// pictures, the thumb and the labels clipped to the mask. Its slider
// position runs from the off position (off showing) to 0 (on showing).
class ControlSwitchSprite : public Sprite, public ActionTweenDelegate {
public:
    static ControlSwitchSprite* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel);
    ControlSwitchSprite();

    // False when a sprite is missing or the mask has no picture.
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);
    // Lays the strip out; any key moves the slider position.
    void updateTweenAction(float value, const std::string& key) override;

    // Held between the off position and the on position, then laid out.
    void setSliderXPosition(float sliderXPosition);
    float getSliderXPosition() const { return _sliderXPosition; }
    void needsLayout();

    virtual float getOnPosition() const { return _onPosition; }
    virtual void setOnPosition(float position) { _onPosition = position; }
    virtual float getOffPosition() const { return _offPosition; }
    virtual void setOffPosition(float position) { _offPosition = position; }
    virtual Texture2D* getMaskTexture() const { return _maskTexture; }
    virtual void setMaskTexture(Texture2D* texture);
    virtual Sprite* getOnSprite() const { return _onSprite; }
    virtual void setOnSprite(Sprite* sprite);
    virtual Sprite* getOffSprite() const { return _offSprite; }
    virtual void setOffSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Label* getOnLabel() const { return _onLabel; }
    virtual void setOnLabel(Label* label);
    virtual Label* getOffLabel() const { return _offLabel; }
    virtual void setOffLabel(Label* label);

protected:
    ~ControlSwitchSprite() override;

    float _sliderXPosition = 0.0f;
    float _onPosition = 0.0f;
    float _offPosition = 0.0f;
    Texture2D* _maskTexture = nullptr;
    Sprite* _onSprite = nullptr;
    Sprite* _offSprite = nullptr;
    Sprite* _thumbSprite = nullptr;
    Label* _onLabel = nullptr;
    Label* _offLabel = nullptr;
    Sprite* _clipperStencil = nullptr;
};

class ControlSwitch : public Control {
public:
    // Null when the switch cannot be initialised.
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                 Label* onLabel, Label* offLabel);
    ControlSwitch();

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    // Starts on. False when the strip cannot be made.
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);

    // VALUE_CHANGED at once, even when unchanged; animated, the strip
    // slides there in 0.2 s.
    void setOn(bool isOn);
    void setOn(bool isOn, bool animated);
    bool isOn() const { return _on; }
    bool hasMoved() const { return _moved; }
    // Dims the strip; the state and the look stay otherwise.
    void setEnabled(bool enabled) override;

    // The touch in the switch's space.
    Vec2 locationFromTouch(Touch* touch);

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    // As a touch ending where it was last.
    void handleTouchCancelled(Touch* touch, Event* event) override;

    ControlSwitchSprite* getSwitchSprite() const { return _switchSprite; }

protected:
    ~ControlSwitch() override;

    void finishTouch(Touch* touch);

    ControlSwitchSprite* _switchSprite = nullptr;
    float _initialTouchXPosition = 0.0f;
    bool _moved = false;
    bool _on = false;
};

} // namespace fw::extension
