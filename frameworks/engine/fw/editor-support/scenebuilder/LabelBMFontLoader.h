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
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
