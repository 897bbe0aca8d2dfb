// Makes nine-slice sprites anchored at their lower left corner: frame,
// preferred size, insets, colour and opacity.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class Scale9SpriteLoader : public TintLoader<NodeLoader> {
public:
    static Scale9SpriteLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name, fw::SpriteFrame* frame,
                          SBReader* reader) override;
    void applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                   SBReader* reader) override;
    void applyFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value, SBReader* reader) override;
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override;
};

} // namespace scenebuilder
