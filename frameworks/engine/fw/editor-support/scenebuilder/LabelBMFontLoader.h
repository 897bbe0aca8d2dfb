// Makes labels drawn with a bitmap font: font file, text, colour, opacity
// and blending.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class LabelBMFontLoader : public NodeLoader {
public:
    static LabelBMFontLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyFontFile(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& path,
                       SBReader* reader) override;
    void applyText(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& text,
                   SBReader* reader) override;
    void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                    SBReader* reader) override;
    void applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                   SBReader* reader) override;
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override;
};

} // namespace scenebuilder
