// Makes sprites: frame, flips, colour, opacity and blending.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class SpriteLoader : public NodeLoader {
public:
    static SpriteLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name, fw::SpriteFrame* frame,
                          SBReader* reader) override;
    void applyFlip(fw::Node* node, fw::Node* parent, const std::string& name, const BoolPair& flip,
                   SBReader* reader) override;
    void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                    SBReader* reader) override;
    void applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                   SBReader* reader) override;
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override;
};

} // namespace scenebuilder
