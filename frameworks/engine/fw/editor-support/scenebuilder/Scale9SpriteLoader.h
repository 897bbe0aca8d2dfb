// Makes nine-slice sprites anchored at their lower left corner: frame,
// preferred size, insets, colour and opacity.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class Scale9SpriteLoader : public TintLoader<NodeLoader> {
public:
    static Scale9SpriteLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
