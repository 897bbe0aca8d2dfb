// One trigger of an editor scene: when one of its events is raised and one of
// its conditions holds (or it has none), it runs all its actions. Conditions
// and actions are application classes created by name through the object
// factory; events are custom events named by their id in decimal.
#pragma once

#include <rapidjson/document.h>

#include "base/EventListenerCustom.h"
#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/triggers/BaseTriggerAction.h"
#include "editor-support/atelier/triggers/BaseTriggerCondition.h"

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class TriggerObj : public fw::Ref {
public:
    static TriggerObj* create();

    TriggerObj() = default;
    // Removes any listener still registered, so no event reaches a freed
    // trigger.
    ~TriggerObj() override;

    virtual bool init();
    // True with no conditions; otherwise whether one holds, asking them in
    // order and stopping at the first that does.
    virtual bool isTriggered();
    virtual void fire();
    virtual void releaseAll();
    virtual void serialize(const rapidjson::Value& val);
    virtual void serialize(AtelierLoader* loader, stExpAtelierNode* node);

    unsigned int getId() const { return _id; }

private:
    void subscribe(int event);
    void readBinaryParts(AtelierLoader* loader, stExpAtelierNode* list, bool conditions);

    fw::Vector<BaseTriggerCondition*> _conditions;
    fw::Vector<BaseTriggerAction*> _actions;
    unsigned int _id = 0xffffffffu;
    fw::Vector<fw::EventListenerCustom*> _listeners;
};

} // namespace atelier
