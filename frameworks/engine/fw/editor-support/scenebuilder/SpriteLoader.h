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
    void applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name, fw::SpriteFrame* frame,
                          SBReader* reader) override;
    void applyFlip(fw::Node* node, fw::Node* parent, const std::string& name, const BoolPair& flip,
                   SBReader* reader) override;
};

} // namespace scenebuilder
