// Makes image menu items from the normal, selected and disabled frames.
#pragma once

#include "editor-support/scenebuilder/MenuItemLoader.h"

namespace scenebuilder {

class MenuItemImageLoader : public MenuItemLoader {
public:
    static MenuItemImageLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
