/*
 * Builds a trigger from a JSON value or a binary scene node and carries an event through to its
 * actions. Both serialize overloads fill the same condition and action lists and hand the event
 * ids to subscribe, which registers a listener through TriggerMng. A raised event enters through
 * that listener, which asks isTriggered and, on a yes, calls fire. The listeners keep only a bare
 * pointer to the trigger, so releaseAll or the destructor has to unregister them before the object
 * goes.
 */
#include "editor-support/atelier/triggers/TriggerObj.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/EventListenerCustom.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/DictionaryHelper.h"
#include "editor-support/atelier/triggers/TriggerMng.h"

namespace atelier {

namespace {

// Makes an object of the named class through the factory and returns it only if it is a T. A null
// or empty name, or a class of another kind, gives null, and the callers then skip that entry.
template <typename T>
T* createPart(const char* className)
{
    if (!className || className[0] == '\0') {
        return nullptr;
    }
    // The factory's objects are autoreleased; one of another kind is simply
    // dropped.
    return dynamic_cast<T*>(fw::ObjectFactory::getInstance()->createObject(className));
}

// The parts a JSON trigger lists under `key`: each entry naming a class of
// the kind is made, read from its entry and initialised; others are skipped.
template <class T>
void readJsonParts(const rapidjson::Value& val, const char* key, fw::Vector<T*>* parts)
{
    DictionaryHelper* json = DictionaryHelper::getInstance();
    const int count = json->getArrayCount_json(val, key);
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& entry = json->getSubDictionary_json(val, key, i);
        auto* part = createPart<T>(json->getStringValue_json(entry, "classname"));
        if (!part) {
            continue;
        }
        // The parameters are read before init runs, so init can rely on them; the binary reader
        // keeps the same order.
        part->serialize(entry);
        part->init();
        parts->pushBack(part);
    }
}

} // namespace

TriggerObj* TriggerObj::create()
{
    return fw::createInitialized<TriggerObj>(&TriggerObj::init);
}

TriggerObj::~TriggerObj()
{
    // After releaseAll this list is empty and the loop does nothing; it matters for a trigger
    // dropped without that call.
    for (fw::EventListenerCustom* listener : _listeners) {
        TriggerMng::getInstance()->removeEventListener(listener);
    }
}

bool TriggerObj::init()
{
    return true;
}

bool TriggerObj::isTriggered()
{
    if (_conditions.empty()) {
        return true;
    }
    for (BaseTriggerCondition* condition : _conditions) {
        if (condition->isMet()) {
            return true;
        }
    }
    return false;
}

void TriggerObj::fire()
{
    // An action may tear this trigger down; run over a copy that holds them.
    const fw::Vector<BaseTriggerAction*> actions = _actions;
    // The conditions are not asked again here: a direct call to fire runs the actions whatever
    // isTriggered would say.
    for (BaseTriggerAction* action : actions) {
        action->execute();
    }
}

void TriggerObj::releaseAll()
{
    for (BaseTriggerCondition* condition : _conditions) {
        condition->releaseAll();
    }
    for (BaseTriggerAction* action : _actions) {
        action->releaseAll();
    }
    // Each listener is unregistered while the list still holds it; clearing the list first would
    // lose the pointers needed to do so.
    for (fw::EventListenerCustom* listener : _listeners) {
        TriggerMng::getInstance()->removeEventListener(listener);
    }
    _conditions.clear();
    _actions.clear();
    _listeners.clear();
}

void TriggerObj::subscribe(int event)
{
    // The longest int in decimal, -2147483648, takes 11 characters and a terminator, so 16 are
    // enough. Event 12 becomes the name "12", which is what a dispatcher of the event has to use.
    char name[16];
    std::snprintf(name, sizeof(name), "%d", event);
    // The lambda captures the trigger without retaining it. A retained capture would form a cycle,
    // trigger to listener to trigger, and the destructor would not be reached while the listener
    // lived.
    fw::EventListenerCustom* listener = fw::EventListenerCustom::create(name, [this](fw::EventCustom*) {
        // Held while its actions run, which may release the trigger.
        retain();
        if (isTriggered()) {
            fire();
        }
        release();
    });
    if (!listener) {
        return;
    }
    _listeners.pushBack(listener);
    TriggerMng::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

// Nothing is cleared first, so reading into a trigger that already has parts adds to them and
// subscribes again.
void TriggerObj::serialize(const rapidjson::Value& val)
{
    DictionaryHelper* json = DictionaryHelper::getInstance();
    _id = static_cast<unsigned int>(json->getIntValue_json(val, "id", 0));

    readJsonParts(val, "conditions", &_conditions);
    readJsonParts(val, "actions", &_actions);

    const int eventCount = json->getArrayCount_json(val, "events");
    for (int i = 0; i < eventCount; ++i) {
        const int event = json->getIntValue_json(json->getSubDictionary_json(val, "events", i), "id", 0);
        // Negative ids are passed over and 0 is a valid event. An id listed twice gets two
        // listeners, so one such event would run the actions twice.
        if (event >= 0) {
            subscribe(event);
        }
    }
}

// Reads one list of parts into _conditions or _actions, as the flag says. An element with no
// fields, or whose class cannot be made, is skipped and the rest are still read.
void TriggerObj::readBinaryParts(AtelierLoader* loader, stExpAtelierNode* list, bool conditions)
{
    const int count = list->getChildNum();
    stExpAtelierNode* elements = list->getChildArray(loader);
    for (int i = 0; elements && i < count; ++i) {
        stExpAtelierNode& element = elements[i];
        const int members = element.getChildNum();
        stExpAtelierNode* fields = element.getChildArray(loader);
        if (members < 1 || !fields) {
            continue;
        }
        // By position: the class name first, the parameters object second.
        const char* className = fields[0].getValue(loader);
        // With only a class name in the element the part is still made, and its serialize receives
        // a null parameters pointer.
        stExpAtelierNode* parameters = members > 1 ? &fields[1] : nullptr;
        if (conditions) {
            auto* condition = createPart<BaseTriggerCondition>(className);
            if (condition) {
                condition->serialize(loader, parameters);
                condition->init();
                _conditions.pushBack(condition);
            }
        } else {
            auto* action = createPart<BaseTriggerAction>(className);
            if (action) {
                action->serialize(loader, parameters);
                action->init();
                _actions.pushBack(action);
            }
        }
    }
}

void TriggerObj::serialize(AtelierLoader* loader, stExpAtelierNode* node)
{
    if (!loader || !node) {
        return;
    }
    const int count = node->getChildNum();
    stExpAtelierNode* members = node->getChildArray(loader);
    // The trigger's own members are matched by name, so they may come in any order; only the
    // elements inside the lists are read by position.
    for (int i = 0; members && i < count; ++i) {
        stExpAtelierNode* member = &members[i];
        const char* key = member->getName(loader);
        if (std::strcmp(key, "id") == 0) {
            _id = static_cast<unsigned int>(containerInt(member->getValue(loader)));
        } else if (std::strcmp(key, "conditions") == 0) {
            readBinaryParts(loader, member, true);
        } else if (std::strcmp(key, "actions") == 0) {
            readBinaryParts(loader, member, false);
        } else if (std::strcmp(key, "events") == 0) {
            const int events = member->getChildNum();
            stExpAtelierNode* elements = member->getChildArray(loader);
            for (int e = 0; elements && e < events; ++e) {
                stExpAtelierNode* fields = elements[e].getChildArray(loader);
                if (elements[e].getChildNum() < 1 || !fields) {
                    continue;
                }
                // The event id is the first field of its element, whatever that field is called.
                const int event = containerInt(fields[0].getValue(loader));
                if (event >= 0) {
                    subscribe(event);
                }
            }
        }
    }
}

} // namespace atelier
