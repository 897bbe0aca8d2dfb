// What the sprite, label and colour-layer loaders share: their nodes take a
// colour, an opacity and a blending under the names "color", "opacity" and
// "blendFunc"; every other name goes to the base loader.
#pragma once

#include <string>

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

// Sets the colour, the opacity or (on a node that blends) the blending the
// name stands for; false when the property is none of them.
bool applyTintProperty(fw::Node* node, PropertyKind kind, const std::string& name, const PropertyValue& value);

template <class Base>
class TintLoader : public Base {
protected:
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override
    {
        return applyTintProperty(node, kind, name, value) || Base::applyListedProperty(node, kind, name, value);
    }
};

} // namespace scenebuilder
