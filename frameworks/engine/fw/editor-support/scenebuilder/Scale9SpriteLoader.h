// Makes nine-slice sprites anchored at their lower left corner: frame,
// preferred size, insets, colour and opacity.
#pragma once

#include "editor-support/scenebuilder/LoaderBases.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class Scale9SpriteLoader : public TableLoader<Scale9SpriteLoader, TintLoader<NodeLoader>> {
public:
    static Scale9SpriteLoader* create();
    static const PropertyApplier ownProperties;

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
};

} // namespace scenebuilder
