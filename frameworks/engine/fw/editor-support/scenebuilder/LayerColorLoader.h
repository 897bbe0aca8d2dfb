// Makes colour layers: colour, opacity and blending.
#pragma once

#include "editor-support/scenebuilder/LayerLoader.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class LayerColorLoader : public TintLoader<LayerLoader> {
public:
    static LayerColorLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
};

} // namespace scenebuilder
