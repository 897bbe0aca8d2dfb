// Makes image menu items from the normal, selected and disabled frames.
#pragma once

#include "2d/menus/MenuItem.h"
#include "editor-support/scenebuilder/LoaderBases.h"
#include "editor-support/scenebuilder/MenuItemLoader.h"

namespace scenebuilder {

class MenuItemImageLoader
    : public MadeLoader<MenuItemImageLoader, TableLoader<MenuItemImageLoader, MenuItemLoader>, fw::MenuItemImage> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
