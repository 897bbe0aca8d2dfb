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
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
