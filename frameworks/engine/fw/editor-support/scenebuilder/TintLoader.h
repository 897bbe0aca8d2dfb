// What the sprite, label and colour-layer loaders share: their nodes take a
// colour, an opacity and a blending under the names "color", "opacity" and
// "blendFunc"; every other name goes to the base loader.
#pragma once

#include <string>

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

// Sets the colour, the opacity or (on a node that blends) the blending the
// name stands for, whichever is given; false when the name is none of them.
bool applyTint(fw::Node* node, const std::string& name, const fw::Color3B* color, const unsigned char* opacity,
               const fw::BlendFunc* blend);

template <class Base>
class TintLoader : public Base {
protected:
    void applyColor(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Color3B& color,
                    SBReader* reader) override
    {
        if (!applyTint(node, name, &color, nullptr, nullptr)) {
            Base::applyColor(node, parent, name, color, reader);
        }
    }
    void applyByte(fw::Node* node, fw::Node* parent, const std::string& name, unsigned char value,
                   SBReader* reader) override
    {
        if (!applyTint(node, name, nullptr, &value, nullptr)) {
            Base::applyByte(node, parent, name, value, reader);
        }
    }
    void applyBlend(fw::Node* node, fw::Node* parent, const std::string& name, const fw::BlendFunc& blend,
                    SBReader* reader) override
    {
        if (!applyTint(node, name, nullptr, nullptr, &blend)) {
            Base::applyBlend(node, parent, name, blend, reader);
        }
    }
};

} // namespace scenebuilder
