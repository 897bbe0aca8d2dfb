// The layer family: plain, colour and gradient layers, and menus.
#include "2d/menus/LayerColor.h"
#include "2d/menus/Menu.h"
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/LayerColorLoader.h"
#include "editor-support/scenebuilder/LayerGradientLoader.h"
#include "editor-support/scenebuilder/LayerLoader.h"
#include "editor-support/scenebuilder/MenuLoader.h"

namespace scenebuilder {

namespace {

// Also reached by the colour, gradient and menu loaders, which all build on LayerLoader.
const NodeProperty<fw::Layer> kLayerProperties[] = {
    {PropertyKind::Bool, "isTouchEnabled", [](fw::Layer* layer, bool enabled) { layer->setTouchEnabled(enabled); }},
    {PropertyKind::Bool, "isAccelerometerEnabled",
     [](fw::Layer* layer, bool enabled) { layer->setAccelerometerEnabled(enabled); }},
};

// The editor writes them for desktop targets; a device has neither.
const NodeProperty<fw::Node> kDesktopLayerProperties[] = {
    {PropertyKind::Bool, "isMouseEnabled", [](fw::Node*, bool) {}},
    {PropertyKind::Bool, "isKeyboardEnabled", [](fw::Node*, bool) {}},
};

// The colours and opacities of the two ends are separate properties, so a document may give one
// without the other and the layer keeps its own value for the rest.
const NodeProperty<fw::LayerGradient> kGradientProperties[] = {
    {PropertyKind::Color, "startColor",
     [](fw::LayerGradient* layer, const fw::Color3B& color) { layer->setStartColor(color); }},
    {PropertyKind::Color, "endColor",
     [](fw::LayerGradient* layer, const fw::Color3B& color) { layer->setEndColor(color); }},
    {PropertyKind::Byte, "startOpacity",
     [](fw::LayerGradient* layer, unsigned char opacity) { layer->setStartOpacity(opacity); }},
    {PropertyKind::Byte, "endOpacity",
     [](fw::LayerGradient* layer, unsigned char opacity) { layer->setEndOpacity(opacity); }},
    {PropertyKind::Blend, "blendFunc",
     [](fw::LayerGradient* layer, const fw::BlendFunc& blend) { layer->setBlendFunc(blend); }},
    {PropertyKind::Point, "vector", [](fw::LayerGradient* layer, const fw::Vec2& vector) { layer->setVector(vector); }},
};

// A layer's own properties and the desktop switches it ignores.
bool applyLayerProperty(fw::Node* node, PropertyKind kind, const std::string& name, const PropertyValue& value)
{
    // The empty desktop setters still count as a match, so "isMouseEnabled" stops here and is not
    // passed on to the common node properties.
    return applyNodeProperty(kLayerProperties, node, kind, name, value) ||
           applyNodeProperty(kDesktopLayerProperties, node, kind, name, value);
}

} // namespace

// A function instead of a single table, because two tables of different node classes have to be
// tried in turn.
const PropertyApplier LayerLoader::ownProperties = applyLayerProperty;
const PropertyApplier LayerGradientLoader::ownProperties = applyPropertyTable<kGradientProperties>;

// Hides the create inherited through LayerLoader, which would hand out a LayerLoader and so make
// plain layers.
MenuLoader* MenuLoader::create()
{
    return fw::createAutoreleased<MenuLoader>();
}

fw::Node* MenuLoader::makeNode(fw::Node*, SBReader*)
{
    fw::Menu* menu = fw::Menu::create();
    if (menu != nullptr) {
        // Set before any property is read, so a "contentSize" in the document still replaces it.
        menu->setContentSize(fw::Size::ZERO);
    }
    return menu;
}

} // namespace scenebuilder
