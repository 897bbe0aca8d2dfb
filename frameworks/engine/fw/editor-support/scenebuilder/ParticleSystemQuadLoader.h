// Makes quad particle systems: emitter mode, rates, ranges of the particle
// values, colours, blending and texture.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class ParticleSystemQuadLoader : public NodeLoader {
public:
    static ParticleSystemQuadLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyChoice(fw::Node* node, fw::Node* parent, const std::string& name, int value, SBReader* reader) override;
    void applyPoint(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Vec2& point,
                    SBReader* reader) override;
    void applyFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value, SBReader* reader) override;
    void applyInteger(fw::Node* node, fw::Node* parent, const std::string& name, int value, SBReader* reader) override;
    void applyFloatRange(fw::Node* node, fw::Node* parent, const std::string& name, const FloatPair& range,
                         SBReader* reader) override;
    void applyColorRange(fw::Node* node, fw::Node* parent, const std::string& name, const ColorRange& range,
                         SBReader* reader) override;
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override;
    void applyTexture(fw::Node* node, fw::Node* parent, const std::string& name, fw::Texture2D* texture,
                      SBReader* reader) override;
};

} // namespace scenebuilder
