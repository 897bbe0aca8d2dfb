// Makes colour layers: colour, opacity and blending.
#pragma once

#include "editor-support/scenebuilder/LayerLoader.h"

namespace scenebuilder {

class LayerColorLoader : public LayerLoader {
public:
    static LayerColorLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                    SBReader* reader) override;
    void applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                   SBReader* reader) override;
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override;
};

} // namespace scenebuilder
