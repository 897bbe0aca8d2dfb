// Makes labels drawn with a bitmap font: font file, text, colour, opacity
// and blending.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class LabelBMFontLoader : public TintLoader<NodeLoader> {
public:
    static LabelBMFontLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyFontFile(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& path,
                       SBReader* reader) override;
    void applyText(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& text,
                   SBReader* reader) override;
};

} // namespace scenebuilder
