// Implemented by a game object that takes a document's named nodes and
// custom property values.
#pragma once

#include "base/Value.h"

namespace fw {
class Node;
class Ref;
} // namespace fw

namespace scenebuilder {

class SBMemberVariableAssigner {
public:
    virtual ~SBMemberVariableAssigner() = default;

    // True when the target took the node as its member of that name.
    virtual bool assignMemberVariable(fw::Ref* target, const char* memberVariableName, fw::Node* node) = 0;
    // True when the target took the value of that custom property.
    virtual bool assignCustomProperty(fw::Ref* target, const char* propertyName, const fw::Value& value) = 0;
};

} // namespace scenebuilder
