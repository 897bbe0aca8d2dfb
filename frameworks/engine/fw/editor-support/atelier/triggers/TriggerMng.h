// The keeper of editor scene triggers: the trigger objects register their
// event listeners through it, on the director's event dispatcher, which it
// holds for its whole life. Dispatching a custom event named by an event id
// in decimal sets off the triggers that listen for it. When a script engine
// runs, a scene's triggers go to the scripts as JSON text instead.
#pragma once

#include <rapidjson/document.h>

#include "base/SharedInstance.h"
#include <unordered_map>

namespace fw {
class EventDispatcher;
class EventListener;
} // namespace fw

namespace atelier {

class AtelierLoader;
class TriggerObj;
struct stExpAtelierNode;

class TriggerMng {
    friend class fw::LazyInstance<TriggerMng>;

public:
    // The configuration type under which the scripts receive scene triggers.
    static constexpr int kTriggerConfigType = 1;

    static TriggerMng* getInstance();
    static void destroyInstance();

    virtual ~TriggerMng();

    // The "Triggers" array of a JSON scene document.
    void parseJsonTriggers(const rapidjson::Value& document);
    // The triggers of a binary scene: the elements of the root's member at
    // position 13; `rootMembers` is the root's member array of `count` nodes.
    void parseBinaryTriggers(AtelierLoader* loader, stExpAtelierNode* rootMembers, int count);
    // The trigger nodes of a binary scene as the JSON array a JSON scene holds.
    static void convertBinaryTriggersToJson(AtelierLoader* loader, stExpAtelierNode* triggers,
                                            rapidjson::Document& out);

    void addEventListenerWithFixedPriority(fw::EventListener* listener, int fixedPriority);
    void removeEventListener(fw::EventListener* listener);
    fw::EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    // Clears every trigger (its parts and listeners) and lets it go.
    void removeAllTriggers();
    // The trigger kept under the id, or null.
    TriggerObj* getTriggerObj(unsigned int id) const;
    size_t getTriggerCount() const { return _triggers.size(); }

private:
    TriggerMng();
    // Keeps a newly read trigger under its id; a second trigger of an id
    // already kept is torn down, so it neither leaks nor fires.
    void enter(TriggerObj* trigger);

    std::unordered_map<unsigned int, TriggerObj*> _triggers;
    fw::EventDispatcher* _eventDispatcher = nullptr;
};

} // namespace atelier
