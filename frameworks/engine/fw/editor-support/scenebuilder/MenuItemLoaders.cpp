// Menu items: the handler the document names and the image item's frames.
#include "2d/menus/MenuItem.h"
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/MenuItemImageLoader.h"
#include "editor-support/scenebuilder/MenuItemLoader.h"

namespace scenebuilder {

void MenuItemLoader::applyCallback(fw::Node* node, fw::Node* parent, const std::string& name,
                                   const std::optional<CallbackBlock>& callback, SBReader* reader)
{
    auto* item = dynamic_cast<fw::MenuItem*>(node);
    if (item != nullptr && name == "block") {
        if (callback && callback->handler != nullptr && callback->target != nullptr) {
            // The target is the document's owner or root, which outlives its
            // items; holding it here would keep the tree alive through itself.
            fw::Ref* target = callback->target;
            SEL_MenuHandler handler = callback->handler;
            item->setCallback([target, handler](fw::Ref* sender) { (target->*handler)(sender); });
        }
    } else {
        NodeLoader::applyCallback(node, parent, name, callback, reader);
    }
}

void MenuItemLoader::applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader)
{
    auto* item = dynamic_cast<fw::MenuItem*>(node);
    if (item != nullptr && name == "isEnabled") {
        item->setEnabled(value);
    } else {
        NodeLoader::applyBool(node, parent, name, value, reader);
    }
}

MenuItemImageLoader* MenuItemImageLoader::create()
{
    return fw::createAutoreleased<MenuItemImageLoader>();
}

fw::Node* MenuItemImageLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::MenuItemImage::create();
}

void MenuItemImageLoader::applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name,
                                           fw::SpriteFrame* frame, SBReader* reader)
{
    auto* item = dynamic_cast<fw::MenuItemImage*>(node);
    if (item != nullptr && name == "normalSpriteFrame") {
        if (frame != nullptr) {
            item->setNormalSpriteFrame(frame);
        }
    } else if (item != nullptr && name == "selectedSpriteFrame") {
        if (frame != nullptr) {
            item->setSelectedSpriteFrame(frame);
        }
    } else if (item != nullptr && name == "disabledSpriteFrame") {
        if (frame != nullptr) {
            item->setDisabledSpriteFrame(frame);
        }
    } else {
        MenuItemLoader::applySpriteFrame(node, parent, name, frame, reader);
    }
}

} // namespace scenebuilder
