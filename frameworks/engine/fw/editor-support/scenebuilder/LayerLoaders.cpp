// The layer family: plain, colour and gradient layers, and menus.
#include "2d/menus/LayerColor.h"
#include "2d/menus/Menu.h"
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/LayerColorLoader.h"
#include "editor-support/scenebuilder/LayerGradientLoader.h"
#include "editor-support/scenebuilder/LayerLoader.h"
#include "editor-support/scenebuilder/MenuLoader.h"

namespace scenebuilder {

LayerLoader* LayerLoader::create()
{
    return fw::createAutoreleased<LayerLoader>();
}

fw::Node* LayerLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::Layer::create();
}

void LayerLoader::applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader)
{
    auto* layer = dynamic_cast<fw::Layer*>(node);
    if (layer != nullptr && name == "isTouchEnabled") {
        layer->setTouchEnabled(value);
    } else if (layer != nullptr && name == "isAccelerometerEnabled") {
        layer->setAccelerometerEnabled(value);
    } else if (name == "isMouseEnabled" || name == "isKeyboardEnabled") {
        // The editor writes them for desktop targets; a device has neither.
    } else {
        NodeLoader::applyBool(node, parent, name, value, reader);
    }
}

LayerColorLoader* LayerColorLoader::create()
{
    return fw::createAutoreleased<LayerColorLoader>();
}

fw::Node* LayerColorLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::LayerColor::create();
}

LayerGradientLoader* LayerGradientLoader::create()
{
    return fw::createAutoreleased<LayerGradientLoader>();
}

fw::Node* LayerGradientLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::LayerGradient::create();
}

void LayerGradientLoader::applyColor(fw::Node* node, fw::Node* parent, const std::string& name,
                                     const fw::Color3B& color, SBReader* reader)
{
    auto* layer = dynamic_cast<fw::LayerGradient*>(node);
    if (layer != nullptr && name == "startColor") {
        layer->setStartColor(color);
    } else if (layer != nullptr && name == "endColor") {
        layer->setEndColor(color);
    } else {
        LayerLoader::applyColor(node, parent, name, color, reader);
    }
}

void LayerGradientLoader::applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                                    SBReader* reader)
{
    auto* layer = dynamic_cast<fw::LayerGradient*>(node);
    if (layer != nullptr && name == "startOpacity") {
        layer->setStartOpacity(value);
    } else if (layer != nullptr && name == "endOpacity") {
        layer->setEndOpacity(value);
    } else {
        LayerLoader::applyByte(node, parent, name, value, reader);
    }
}

void LayerGradientLoader::applyBlend(fw::Node* node, fw::Node* parent, const std::string& name,
                                     const fw::BlendFunc& blend, SBReader* reader)
{
    auto* layer = dynamic_cast<fw::LayerGradient*>(node);
    if (layer != nullptr && name == "blendFunc") {
        layer->setBlendFunc(blend);
    } else {
        LayerLoader::applyBlend(node, parent, name, blend, reader);
    }
}

void LayerGradientLoader::applyPoint(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& point,
                                     SBReader* reader)
{
    auto* layer = dynamic_cast<fw::LayerGradient*>(node);
    if (layer != nullptr && name == "vector") {
        layer->setVector(point);
    } else {
        LayerLoader::applyPoint(node, parent, name, point, reader);
    }
}

MenuLoader* MenuLoader::create()
{
    return fw::createAutoreleased<MenuLoader>();
}

fw::Node* MenuLoader::makeNode(fw::Node*, SBReader*)
{
    fw::Menu* menu = fw::Menu::create();
    if (menu != nullptr) {
        menu->setContentSize(fw::Size::ZERO);
    }
    return menu;
}

} // namespace scenebuilder
