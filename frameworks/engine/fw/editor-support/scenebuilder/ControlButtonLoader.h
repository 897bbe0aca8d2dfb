// Makes control buttons. A "|1", "|2" or "|3" after a name picks the
// normal, highlighted or disabled state.
#pragma once

#include "editor-support/scenebuilder/ControlLoader.h"

namespace scenebuilder {

class ControlButtonLoader : public ControlLoader {
public:
    static ControlButtonLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader) override;
    void applyString(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& value,
                     SBReader* reader) override;
    void applyFontName(fw::Node* node, fw::Node* parent, const std::string& name, const std::string& fontName,
                       SBReader* reader) override;
    void applyScaledFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                          SBReader* reader) override;
    void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                    SBReader* reader) override;
    void applySpriteFrame(fw::Node* node, fw::Node* parent, const std::string& name, fw::SpriteFrame* frame,
                          SBReader* reader) override;
    void applyPoint(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& point,
                    SBReader* reader) override;
    void applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                   SBReader* reader) override;
};

} // namespace scenebuilder
