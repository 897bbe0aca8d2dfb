// An action of an editor scene trigger: the application derives from it and
// registers the class with the object factory under the name the scene uses.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class BaseTriggerAction : public fw::Ref {
public:
    ~BaseTriggerAction() override = default;

    virtual bool init() { return true; }
    virtual void execute() {}
    // The action's own JSON object.
    virtual void serialize(const rapidjson::Value& /*val*/) {}
    // The parameters member of the action's binary entry (may be null).
    virtual void serialize(AtelierLoader* /*loader*/, stExpAtelierNode* /*node*/) {}
    virtual void releaseAll() {}
};

} // namespace atelier
