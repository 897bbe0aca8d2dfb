// Makes extension scroll views: the view size, clipping, bouncing, the
// container (a nested document), scale and direction.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class ScrollViewLoader : public NodeLoader {
public:
    static ScrollViewLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
