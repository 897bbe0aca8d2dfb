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

// What a control takes on top of the common node properties. ControlLoader's table is the base of
// the button's, so a button answers to these names too.
const NodeProperty<Control> kControlProperties[] = {
    {PropertyKind::Bool, "enabled", [](Control* control, bool enabled) { control->setEnabled(enabled); }},
    {PropertyKind::Bool, "selected", [](Control* control, bool selected) { control->setSelected(selected); }},
    {PropertyKind::ControlCallback, "fwControl",
     [](Control* control, const ControlCallbackBlock& callback) {
         // Handler and target are needed together. A block from decodeControlCallback has both,
         // and an unresolved callback is dropped in readProperty before it gets here.
         if (callback.handler != nullptr && callback.target != nullptr) {
             control->addTargetForEvents(callback.target, callback.handler, callback.controlEvents);
         }
     }},
};

// The per-state setters of a button; "|1", "|2" and "|3" after a name pick
// the normal, highlighted and disabled state.
template <Control::State State>
void setTitle(ControlButton* button, const std::string& title)
{
    button->setTitleForState(title, State);
}
template <Control::State State>
void setTitleFont(ControlButton* button, const std::string& fontName)
{
    button->setTitleTTFForState(fontName, State);
}
// The size arrives through decodeScaledFloat, so it is already multiplied by the resolution scale
// when the document asks for that; it must not be scaled again here.
template <Control::State State>
void setTitleFontSize(ControlButton* button, float size)
{
    button->setTitleTTFSizeForState(size, State);
}
template <Control::State State>
void setTitleColor(ControlButton* button, const fw::Color3B& color)
{
    button->setTitleColorForState(color, State);
}
template <Control::State State>
void setBackground(ControlButton* button, fw::SpriteFrame* frame)
{
    // The decoder gives null for an empty or refused name and for an image that did not load; the
    // state then keeps the background it had.
    if (frame != nullptr) {
        button->setBackgroundSpriteFrameForState(frame, State);
    }
}

// Kind and name together select an entry, and the names are matched with those in the document, so
// they have to keep their exact spelling, "preferedSize" included. The state is a template
// argument, which lets one setter serve three entries without a capture: "title|2" runs setTitle
// for HIGHLIGHTED.
const NodeProperty<ControlButton> kButtonProperties[] = {
    {PropertyKind::Bool, "zoomOnTouchDown", [](ControlButton* button, bool zoom) { button->setZoomOnTouchDown(zoom); }},
    {PropertyKind::String, "title|1", setTitle<Control::NORMAL>},
    {PropertyKind::String, "title|2", setTitle<Control::HIGHLIGHTED>},
    {PropertyKind::String, "title|3", setTitle<Control::DISABLED>},
    {PropertyKind::FontName, "titleTTF|1", setTitleFont<Control::NORMAL>},
    {PropertyKind::FontName, "titleTTF|2", setTitleFont<Control::HIGHLIGHTED>},
    {PropertyKind::FontName, "titleTTF|3", setTitleFont<Control::DISABLED>},
    {PropertyKind::ScaledFloat, "titleTTFSize|1", setTitleFontSize<Control::NORMAL>},
    {PropertyKind::ScaledFloat, "titleTTFSize|2", setTitleFontSize<Control::HIGHLIGHTED>},
    {PropertyKind::ScaledFloat, "titleTTFSize|3", setTitleFontSize<Control::DISABLED>},
    {PropertyKind::Color, "titleColor|1", setTitleColor<Control::NORMAL>},
    {PropertyKind::Color, "titleColor|2", setTitleColor<Control::HIGHLIGHTED>},
    {PropertyKind::Color, "titleColor|3", setTitleColor<Control::DISABLED>},
    {PropertyKind::SpriteFrame, "backgroundSpriteFrame|1", setBackground<Control::NORMAL>},
    {PropertyKind::SpriteFrame, "backgroundSpriteFrame|2", setBackground<Control::HIGHLIGHTED>},
    {PropertyKind::SpriteFrame, "backgroundSpriteFrame|3", setBackground<Control::DISABLED>},
    {PropertyKind::Point, "labelAnchorPoint",
     [](ControlButton* button, const fw::Vec2& point) { button->setLabelAnchorPoint(point); }},
    {PropertyKind::Size, "preferedSize",
     [](ControlButton* button, const fw::Size& size) { button->setPreferredSize(size); }},
};

} // namespace

// TableLoader asks this first and turns to the common node properties only when it returns false.
const PropertyApplier ControlLoader::ownProperties = applyPropertyTable<kControlProperties>;
// First link of the button's chain: this table, then the control's, then the one for every node.
// An entry here would therefore hide one of the same kind and name further down.
const PropertyApplier ControlButtonLoader::ownProperties = applyPropertyTable<kButtonProperties>;
} // namespace scenebuilder
