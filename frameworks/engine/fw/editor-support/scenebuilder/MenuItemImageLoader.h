// Makes image menu items from the normal, selected and disabled frames.
#pragma once

#include "editor-support/scenebuilder/MenuItemLoader.h"

namespace scenebuilder {

class MenuItemImageLoader : public MenuItemLoader {
public:
    static MenuItemImageLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name, fw::SpriteFrame* frame,
                          SBReader* reader) override;
};

} // namespace scenebuilder
