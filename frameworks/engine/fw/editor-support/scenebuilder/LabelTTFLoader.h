// Makes labels drawn with a system font: font, size, text, alignment,
// dimensions, colour, opacity and blending.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class LabelTTFLoader : public NodeLoader {
public:
    static LabelTTFLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyFontName(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& fontName,
                       SBReader* reader) override;
    void applyScaledFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                          SBReader* reader) override;
    void applyText(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& text,
                   SBReader* reader) override;
    void applyChoice(fw::Node* node, fw::Node* parent, const std::string& name, int value, SBReader* reader) override;
    void applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                   SBReader* reader) override;
    void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                    SBReader* reader) override;
    void applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                   SBReader* reader) override;
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override;
};

} // namespace scenebuilder
