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
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
