// The base of the menu item loaders: the item's handler and enabled state.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class MenuItemLoader : public NodeLoader {
public:
protected:
    void applyCallback(fw::Node* node, fw::Node* parent, const std::string& name,
                       const std::optional<CallbackBlock>& callback, SBReader* reader) override;
    void applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader) override;
};

} // namespace scenebuilder
