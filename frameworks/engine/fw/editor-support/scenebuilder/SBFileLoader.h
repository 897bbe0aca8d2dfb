// Makes the stand-ins of nested documents; "sbFile" gives the nested root.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class SBFileLoader : public NodeLoader {
public:
    static SBFileLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override;
};

} // namespace scenebuilder
