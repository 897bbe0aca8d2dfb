/*
 * Keeps scene triggers by id and registers their listeners with the director's dispatcher. Both
 * parse methods look for a script engine first: when there is one, the triggers go to it as JSON
 * text, binary ones being converted beforehand, and no trigger objects are made. Otherwise an
 * entry becomes a trigger object that reads itself and is then entered under its id. The map owns
 * one reference per trigger, given back in removeAllTriggers(), which has to run while the
 * dispatcher is still held because triggers unregister through it.
 */
#include "editor-support/atelier/triggers/TriggerMng.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/ScriptSupport.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/triggers/TriggerObj.h"

namespace atelier {

namespace {

fw::LazyInstance<TriggerMng> s_triggerMng;

// Where a binary scene root keeps its triggers.
constexpr int kTriggersPosition = 13;

// Accept() feeds the value to the writer, which adds no whitespace; the explicit size saves a scan
// for the terminator.
std::string compactJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Tells an explicit null from a real value, so that the converters leave the member out instead of
// writing a made-up one.
bool hasValue(AtelierLoader* loader, stExpAtelierNode* node)
{
    return node->getType(loader) != stExpAtelierNode::kNull;
}

// A data item's value: the integer when the text's number is one (within
// 1e-7), else the number itself.
void setNumber(rapidjson::Value& out, const char* text)
{
    // 2.5 is at least 0.5 away from any integer and stays a double; 5000000000 is too far from any
    // int to match, so it is written as a double as well.
    const int whole = containerInt(text);
    const double number = std::strtod(text, nullptr);
    // JSON has no infinities or NaN: such texts count as their integer, 0.
    if (!std::isfinite(number) || std::fabs(number - static_cast<double>(whole)) < 1e-7) {
        out.SetInt(whole);
    } else {
        out.SetDouble(number);
    }
}

// Conditions and actions share this shape: an array of objects such as
// {"classname":"Foo","dataitems":[{"key":"count","value":3}]}. An element with no members still
// adds an empty object, so positions in the list are kept.
void convertParts(AtelierLoader* loader, stExpAtelierNode* list, rapidjson::Value& out,
                  rapidjson::Document::AllocatorType& alloc)
{
    out.SetArray();
    const int count = list->getChildNum();
    stExpAtelierNode* elements = list->getChildArray(loader);
    for (int i = 0; elements && i < count; ++i) {
        rapidjson::Value part(rapidjson::kObjectType);
        const int memberCount = elements[i].getChildNum();
        stExpAtelierNode* members = elements[i].getChildArray(loader);
        for (int m = 0; members && m < memberCount; ++m) {
            stExpAtelierNode* member = &members[m];
            const char* key = member->getName(loader);
            if (std::strcmp(key, "classname") == 0 && hasValue(loader, member)) {
                // The allocator argument makes rapidjson copy the text, so the result does not
                // depend on the loader's memory.
                part.AddMember("classname", rapidjson::Value(member->getValue(loader), alloc), alloc);
            } else if (std::strcmp(key, "dataitems") == 0) {
                rapidjson::Value items(rapidjson::kArrayType);
                const int itemCount = member->getChildNum();
                stExpAtelierNode* itemNodes = member->getChildArray(loader);
                for (int d = 0; itemNodes && d < itemCount; ++d) {
                    rapidjson::Value item(rapidjson::kObjectType);
                    const int fieldCount = itemNodes[d].getChildNum();
                    stExpAtelierNode* fields = itemNodes[d].getChildArray(loader);
                    for (int f = 0; fields && f < fieldCount; ++f) {
                        stExpAtelierNode* field = &fields[f];
                        const char* text = field->getValue(loader);
                        // A field with a name other than "key" is taken as the value, whatever it
                        // is called.
                        if (std::strcmp(field->getName(loader), "key") == 0) {
                            if (hasValue(loader, field)) {
                                item.AddMember("key", rapidjson::Value(text, alloc), alloc);
                            }
                            continue;
                        }
                        rapidjson::Value value;
                        // The container's type decides, not the look of the text: "12" typed as a
                        // string stays a string, where setNumber() would write a number.
                        if (field->getType(loader) == stExpAtelierNode::kString) {
                            value.SetString(text, alloc);
                        } else {
                            setNumber(value, text);
                        }
                        // AddMember() and PushBack() move their arguments and leave them null, so
                        // a value must be complete before it is added.
                        item.AddMember("value", value, alloc);
                    }
                    items.PushBack(item, alloc);
                }
                part.AddMember("dataitems", items, alloc);
            }
        }
        out.PushBack(part, alloc);
    }
}

} // namespace

TriggerMng* TriggerMng::getInstance()
{
    return s_triggerMng.get();
}

void TriggerMng::destroyInstance()
{
    // The pointer stays set while the triggers are cleared, as they unregister
    // their listeners through it.
    s_triggerMng.destroy();
}

TriggerMng::TriggerMng() : _eventDispatcher(fw::Director::getInstance()->getEventDispatcher())
{
    _triggers.max_load_factor(1.0f);
    // Held for the manager's whole life, so the destructor can still unregister listeners if the
    // director has let go of the dispatcher.
    if (_eventDispatcher) {
        _eventDispatcher->retain();
    }
}

TriggerMng::~TriggerMng()
{
    // Comes before the release below, because triggers that are being cleared call back into
    // removeEventListener(), which uses the dispatcher.
    removeAllTriggers();
    if (_eventDispatcher) {
        _eventDispatcher->release();
    }
}

// Adds to the triggers already held and clears none, so an id that is still held from an earlier
// scene keeps its old trigger.
void TriggerMng::parseJsonTriggers(const rapidjson::Value& document)
{
    if (!document.IsObject()) {
        return;
    }
    const auto found = document.FindMember("Triggers");
    if (found == document.MemberEnd() || !found->value.IsArray()) {
        return;
    }
    const rapidjson::Value& triggers = found->value;
    if (fw::ScriptEngineProtocol* engine = fw::ScriptEngineManager::peekScriptEngine()) {
        if (!triggers.Empty()) {
            engine->parseConfig(kTriggerConfigType, compactJson(triggers));
        }
        return;
    }
    for (const rapidjson::Value& entry : triggers.GetArray()) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger) {
            continue;
        }
        // Has to come before enter(), which files the trigger under the id read here.
        trigger->serialize(entry);
        enter(trigger);
    }
}

void TriggerMng::parseBinaryTriggers(AtelierLoader* loader, stExpAtelierNode* rootMembers, int count)
{
    // The triggers are member 13, so the root needs at least 14 members.
    if (!loader || !rootMembers || count <= kTriggersPosition) {
        return;
    }
    stExpAtelierNode* list = &rootMembers[kTriggersPosition];
    const int triggerCount = list->getChildNum();
    stExpAtelierNode* elements = list->getChildArray(loader);
    if (!elements || triggerCount <= 0) {
        return;
    }
    if (fw::ScriptEngineProtocol* engine = fw::ScriptEngineManager::peekScriptEngine()) {
        rapidjson::Document json;
        convertBinaryTriggersToJson(loader, list, json);
        engine->parseConfig(kTriggerConfigType, compactJson(json));
        return;
    }
    for (int i = 0; i < triggerCount; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger) {
            continue;
        }
        trigger->serialize(loader, &elements[i]);
        enter(trigger);
    }
}

// Builds an array with one object per trigger, for example
// [{"id":3,"conditions":[],"actions":[],"events":[{"id":5}]}]. Members with other names are
// dropped, and null input leaves an empty array.
void TriggerMng::convertBinaryTriggersToJson(AtelierLoader* loader, stExpAtelierNode* triggers,
                                             rapidjson::Document& out)
{
    out.SetArray();
    if (!loader || !triggers) {
        return;
    }
    // Values added below must use the allocator of `out`, since the document frees their memory
    // with its own.
    rapidjson::Document::AllocatorType& alloc = out.GetAllocator();
    const int count = triggers->getChildNum();
    stExpAtelierNode* elements = triggers->getChildArray(loader);
    for (int i = 0; elements && i < count; ++i) {
        rapidjson::Value trigger(rapidjson::kObjectType);
        const int memberCount = elements[i].getChildNum();
        stExpAtelierNode* members = elements[i].getChildArray(loader);
        for (int m = 0; members && m < memberCount; ++m) {
            stExpAtelierNode* member = &members[m];
            const char* key = member->getName(loader);
            if (std::strcmp(key, "id") == 0) {
                if (hasValue(loader, member)) {
                    trigger.AddMember("id", containerInt(member->getValue(loader)), alloc);
                }
            } else if (std::strcmp(key, "conditions") == 0 || std::strcmp(key, "actions") == 0) {
                rapidjson::Value parts;
                convertParts(loader, member, parts, alloc);
                // The key is copied as well, since it is not a string literal that outlives the
                // document.
                trigger.AddMember(rapidjson::Value(key, alloc), parts, alloc);
            } else if (std::strcmp(key, "events") == 0) {
                rapidjson::Value events(rapidjson::kArrayType);
                const int eventCount = member->getChildNum();
                stExpAtelierNode* eventNodes = member->getChildArray(loader);
                for (int e = 0; eventNodes && e < eventCount; ++e) {
                    stExpAtelierNode* fields = eventNodes[e].getChildArray(loader);
                    // Only the first member counts: an event that does not start with a non-null
                    // id is left out, so the array can be shorter than the source list.
                    if (eventNodes[e].getChildNum() < 1 || !fields ||
                        std::strcmp(fields[0].getName(loader), "id") != 0 || !hasValue(loader, &fields[0])) {
                        continue;
                    }
                    rapidjson::Value event(rapidjson::kObjectType);
                    event.AddMember("id", containerInt(fields[0].getValue(loader)), alloc);
                    events.PushBack(event, alloc);
                }
                trigger.AddMember("events", events, alloc);
            }
        }
        out.PushBack(trigger, alloc);
    }
}

void TriggerMng::enter(TriggerObj* trigger)
{
    if (!_triggers.emplace(trigger->getId(), trigger).second) {
        // The earlier trigger of this id stays; the newcomer stops listening
        // and goes with the autorelease pool.
        trigger->releaseAll();
        return;
    }
    // Taken only after the insert succeeds, and matched by the release() in removeAllTriggers().
    trigger->retain();
}

// The map keeps ownership; the pointer is good until removeAllTriggers() unless the caller retains
// it.
TriggerObj* TriggerMng::getTriggerObj(unsigned int id) const
{
    const auto it = _triggers.find(id);
    return it == _triggers.end() ? nullptr : it->second;
}

void TriggerMng::removeAllTriggers()
{
    // The map is emptied before a trigger is told to let go, so code that comes back into the
    // manager meanwhile finds no half-removed trigger and cannot disturb this loop.
    auto triggers = std::move(_triggers);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
    _triggers.clear();
    for (auto& entry : triggers) {
        // Listeners go first, as release() may free the trigger.
        entry.second->releaseAll();
        entry.second->release();
    }
}

// Without a dispatcher or a listener the call is dropped silently, so a trigger need not check
// first.
void TriggerMng::addEventListenerWithFixedPriority(fw::EventListener* listener, int fixedPriority)
{
    if (_eventDispatcher && listener) {
        _eventDispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
    }
}

void TriggerMng::removeEventListener(fw::EventListener* listener)
{
    if (_eventDispatcher && listener) {
        _eventDispatcher->removeEventListener(listener);
    }
}

} // namespace atelier
