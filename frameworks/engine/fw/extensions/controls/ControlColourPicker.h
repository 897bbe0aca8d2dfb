// A complete colour chooser: a panel with a hue ring and a saturation and
// brightness disc, drawn from its own sprite sheet
// ("extensions/FWControlColourPickerSpriteSheet.plist", found through the
// search paths). It keeps the colour as HSV, shows it as its node colour,
// and sends VALUE_CHANGED whenever a touch changes it.
#pragma once

#include "extensions/controls/Control.h"
#include "extensions/controls/ControlUtils.h"

namespace fw {
class Sprite;
} // namespace fw

namespace fw::extension {

class ControlHuePicker;
class ControlSaturationBrightnessPicker;

class ControlColourPicker : public Control {
public:
    // The picker even when its sheet is missing (then without its parts).
    static ControlColourPicker* create();
    ControlColourPicker();

    // The setters keep the object; they add and remove no children.
    virtual ControlSaturationBrightnessPicker* getcolourPicker() const { return _colourPicker; }
    virtual void setcolourPicker(ControlSaturationBrightnessPicker* picker);
    virtual ControlHuePicker* getHuePicker() const { return _huePicker; }
    virtual void setHuePicker(ControlHuePicker* picker);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);

    // Loads the sheet and builds the panel and both pickers; false when the
    // sheet or one of its frames is missing.
    bool init() override;
    // Also the chosen colour: the ring and the disc follow, and nothing is
    // sent. A colour without a hue (a grey, black) keeps the current hue.
    void setColor(const Color3B& color) override;
    // Also on both pickers.
    void setEnabled(bool enabled) override;

    // The actions the two pickers run on VALUE_CHANGED.
    void hueSliderValueChanged(Ref* sender, Control::EventType controlEvent);
    void colourSliderValueChanged(Ref* sender, Control::EventType controlEvent);

    const HSV& getHSV() const { return _hsv; }

protected:
    ~ControlColourPicker() override;

    // Shows the HSV colour as the node's colour (without recomputing it).
    void showColour();
    // Moves the ring's slider, tints the disc and places its slider.
    void updateControlPicker();

    HSV _hsv;
    ControlSaturationBrightnessPicker* _colourPicker = nullptr;
    ControlHuePicker* _huePicker = nullptr;
    Sprite* _background = nullptr;
};

} // namespace fw::extension
