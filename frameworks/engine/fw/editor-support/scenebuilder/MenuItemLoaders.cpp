// Menu items: the handler the document names and the image item's frames.
#include "2d/menus/MenuItem.h"
#include "base/fwCreate.h"
#include "editor-support/scenebuilder/MenuItemImageLoader.h"
#include "editor-support/scenebuilder/MenuItemLoader.h"

namespace scenebuilder {

namespace {

const NodeProperty<fw::MenuItem> kMenuItemProperties[] = {
    {PropertyKind::Callback, "block",
     [](fw::MenuItem* item, const std::optional<CallbackBlock>& callback) {
         if (callback && callback->handler != nullptr && callback->target != nullptr) {
             // The target is the document's owner or root, which outlives its
             // items; holding it here would keep the tree alive through itself.
             fw::Ref* target = callback->target;
             SEL_MenuHandler handler = callback->handler;
             item->setCallback([target, handler](fw::Ref* sender) { (target->*handler)(sender); });
         }
     }},
    {PropertyKind::Bool, "isEnabled", [](fw::MenuItem* item, bool enabled) { item->setEnabled(enabled); }},
};

// A missing frame leaves the item's frame as it was.
template <void (fw::MenuItemImage::*SetFrame)(fw::SpriteFrame*)>
void setItemFrame(fw::MenuItemImage* item, fw::SpriteFrame* frame)
{
    if (frame != nullptr) {
        (item->*SetFrame)(frame);
    }
}

const NodeProperty<fw::MenuItemImage> kImageItemProperties[] = {
    {PropertyKind::SpriteFrame, "normalSpriteFrame", setItemFrame<&fw::MenuItemImage::setNormalSpriteFrame>},
    {PropertyKind::SpriteFrame, "selectedSpriteFrame", setItemFrame<&fw::MenuItemImage::setSelectedSpriteFrame>},
    {PropertyKind::SpriteFrame, "disabledSpriteFrame", setItemFrame<&fw::MenuItemImage::setDisabledSpriteFrame>},
};

} // namespace

const PropertyApplier MenuItemLoader::ownProperties = applyPropertyTable<kMenuItemProperties>;
const PropertyApplier MenuItemImageLoader::ownProperties = applyPropertyTable<kImageItemProperties>;
} // namespace scenebuilder
