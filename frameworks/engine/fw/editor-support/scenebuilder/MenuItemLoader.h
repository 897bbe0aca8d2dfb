// The base of the menu item loaders: the item's handler and enabled state.
#pragma once

#include "editor-support/scenebuilder/LoaderBases.h"

namespace scenebuilder {

class MenuItemLoader : public TableLoader<MenuItemLoader, NodeLoader> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
