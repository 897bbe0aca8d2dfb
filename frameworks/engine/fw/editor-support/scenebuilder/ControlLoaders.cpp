// Controls: their switches and event handlers, and the button's per-state
// titles, fonts, colours and backgrounds.
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/ControlButtonLoader.h"
#include "editor-support/scenebuilder/ControlLoader.h"
#include "extensions/controls/ControlButton.h"

namespace scenebuilder {

using fw::extension::Control;
using fw::extension::ControlButton;

namespace {

// The state a name picks: the stem followed by "|1", "|2" or "|3". False for
// any other name, so "title|4" stays a property of its own.
bool stateOf(const std::string& name, const char* stem, Control::State* state)
{
    static const Control::State kStates[] = {Control::NORMAL, Control::HIGHLIGHTED, Control::DISABLED};
    const std::string prefix = std::string(stem) + "|";
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const char digit = name.back();
    if (digit < '1' || digit > '3') {
        return false;
    }
    *state = kStates[digit - '1'];
    return true;
}

} // namespace

void ControlLoader::applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader)
{
    auto* control = dynamic_cast<Control*>(node);
    if (control != nullptr && name == "enabled") {
        control->setEnabled(value);
    } else if (control != nullptr && name == "selected") {
        control->setSelected(value);
    } else {
        NodeLoader::applyBool(node, parent, name, value, reader);
    }
}

void ControlLoader::applyControlCallback(fw::Node* node, fw::Node* parent, const std::string& name,
                                         const ControlCallbackBlock& callback, SBReader* reader)
{
    auto* control = dynamic_cast<Control*>(node);
    if (control != nullptr && name == "fwControl") {
        if (callback.handler != nullptr && callback.target != nullptr) {
            control->addTargetForEvents(callback.target, callback.handler, callback.controlEvents);
        }
    } else {
        NodeLoader::applyControlCallback(node, parent, name, callback, reader);
    }
}

ControlButtonLoader* ControlButtonLoader::create()
{
    return fw::createAutoreleased<ControlButtonLoader>();
}

fw::Node* ControlButtonLoader::makeNode(fw::Node*, SBReader*)
{
    return ControlButton::create();
}

void ControlButtonLoader::applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value,
                                    SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button != nullptr && name == "zoomOnTouchDown") {
        button->setZoomOnTouchDown(value);
    } else {
        ControlLoader::applyBool(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyString(fw::Node* node, fw::Node* parent, const std::string& name,
                                      const std::string& value, SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button != nullptr && stateOf(name, "title", &state)) {
        button->setTitleForState(value, state);
    } else {
        ControlLoader::applyString(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyFontName(fw::Node* node, fw::Node* parent, const std::string& name,
                                        const std::string& fontName, SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button != nullptr && stateOf(name, "titleTTF", &state)) {
        button->setTitleTTFForState(fontName, state);
    } else {
        ControlLoader::applyFontName(node, parent, name, fontName, reader);
    }
}

void ControlButtonLoader::applyScaledFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                                           SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button != nullptr && stateOf(name, "titleTTFSize", &state)) {
        button->setTitleTTFSizeForState(value, state);
    } else {
        ControlLoader::applyScaledFloat(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::applyColor(fw::Node* node, fw::Node* parent, const std::string& name,
                                     const fw::Color3B& color, SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button != nullptr && stateOf(name, "titleColor", &state)) {
        button->setTitleColorForState(color, state);
    } else {
        ControlLoader::applyColor(node, parent, name, color, reader);
    }
}

void ControlButtonLoader::applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name,
                                           fw::SpriteFrame* frame, SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    Control::State state;
    if (button != nullptr && stateOf(name, "backgroundSpriteFrame", &state)) {
        if (frame != nullptr) {
            button->setBackgroundSpriteFrameForState(frame, state);
        }
    } else {
        ControlLoader::applySpriteFrame(node, parent, name, frame, reader);
    }
}

void ControlButtonLoader::applyPoint(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& point,
                                     SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button != nullptr && name == "labelAnchorPoint") {
        button->setLabelAnchorPoint(point);
    } else {
        ControlLoader::applyPoint(node, parent, name, point, reader);
    }
}

void ControlButtonLoader::applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                                    SBReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button != nullptr && name == "preferedSize") {
        button->setPreferredSize(size);
    } else {
        ControlLoader::applySize(node, parent, name, size, reader);
    }
}

} // namespace scenebuilder
