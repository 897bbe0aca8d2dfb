// A condition of an editor scene trigger: the application derives from it and
// registers the class with the object factory under the name the scene uses.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class BaseTriggerCondition : public fw::Ref {
public:
    ~BaseTriggerCondition() override = default;

    virtual bool init() { return true; }
    virtual bool isMet() { return false; }
    // The condition's own JSON object.
    virtual void serialize(const rapidjson::Value& /*val*/) {}
    // The parameters member of the condition's binary entry (may be null).
    virtual void serialize(AtelierLoader* /*loader*/, stExpAtelierNode* /*node*/) {}
    virtual void releaseAll() {}
};

} // namespace atelier
