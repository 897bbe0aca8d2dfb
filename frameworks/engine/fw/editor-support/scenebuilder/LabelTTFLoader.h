// Makes labels drawn with a system font: font, size, text, alignment,
// dimensions, colour, opacity and blending.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class LabelTTFLoader : public TintLoader<NodeLoader> {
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
};

} // namespace scenebuilder
