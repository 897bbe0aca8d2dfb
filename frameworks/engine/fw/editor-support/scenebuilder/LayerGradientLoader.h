// Makes gradient layers: the two colours and opacities, the direction and
// blending. A plain "color" is not one of its properties.
#pragma once

#include "editor-support/scenebuilder/LayerLoader.h"

namespace scenebuilder {

class LayerGradientLoader : public LayerLoader {
public:
    static LayerGradientLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                    SBReader* reader) override;
    void applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                   SBReader* reader) override;
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override;
    void applyPoint(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& point,
                    SBReader* reader) override;
};

} // namespace scenebuilder
