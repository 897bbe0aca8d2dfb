// Makes sprites: frame, flips, colour, opacity and blending.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class SpriteLoader : public TintLoader<NodeLoader> {
public:
    static SpriteLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
