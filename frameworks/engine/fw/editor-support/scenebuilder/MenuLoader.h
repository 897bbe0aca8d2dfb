// Makes menus, with no size of their own until the document gives one.
#pragma once

#include "editor-support/scenebuilder/LayerLoader.h"

namespace scenebuilder {

class MenuLoader : public LayerLoader {
public:
    static MenuLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
};

} // namespace scenebuilder
