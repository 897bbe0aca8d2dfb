/*
 * Lets scripts drive a skeleton animation node: start and queue animations, list an animation's
 * events, and listen to the node or to one of its track entries. A script function is stored under
 * an integer handler, which is filed under the node and captured by a C++ listener. When the
 * listener fires, it pushes its values on the engine's Lua stack and calls the function by that
 * number. Track entries reach scripts as bare addresses, so they are checked against the node
 * before use. One method table feeds both the registration and the list of names.
 */
#include "scripting/lua-bindings/manual/sinew/lua_fw_sinew_manual.hpp"

#include <string>

#include "editor-support/sinew/Animation.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/Event.h"
#include "editor-support/sinew/EventData.h"
#include "editor-support/sinew/SkeletonAnimation.h"
#include "scripting/lua-bindings/auto/sn/lua_fw_sinew_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/LuaValue.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace {

using sinew::SkeletonAnimation;
using sinew::snTrackEntry;

// Used for the self checks, as the class table to extend and as the type under which the node is
// pushed to event handlers, so these must change together.
const char* const kType = "sn.SkeletonAnimation";

// One slot for the whole process, not one for each Lua state. It is read when
// register_sinew_module runs its last step.
lua_CFunction s_studioRegistration = nullptr;

// The node of a call at index 1: a live user object of the animation class
// or of a class derived from it, else null.
SkeletonAnimation* nodeAt(lua_State* L)
{
    tolua_Error error;
    // The 0 means that a missing argument is not accepted as a default.
    if (!tolua_isusertype(L, 1, kType, 0, &error)) {
        return nullptr;
    }
    // The user data holds the address of the object's Ref part, as toluafix_pushusertype_fwobject
    // stores it. The cast must therefore go through Ref before it goes down to the node class. The
    // held address becomes null once the object has been removed, so a value of the right type can
    // still give null here.
    return static_cast<SkeletonAnimation*>(static_cast<fw::Ref*>(tolua_tousertype(L, 1, nullptr)));
}

// For calls that cannot go on without a node. luaL_error does not return, so callers may use the
// result unchecked. They call this before they create a std::string, because a Lua error can jump
// out without running destructors.
SkeletonAnimation* nodeOrRaise(lua_State* L, const char* binding)
{
    SkeletonAnimation* node = nodeAt(L);
    if (node == nullptr) {
        luaL_error(L, "invalid 'self' in function '%s'", binding);
    }
    return node;
}

// A light user data is only an address: it has no type, does not keep the entry alive and is not
// cleared when the entry ends. That is why trackListenerArguments has to call isLiveEntry on
// whatever comes back.
void pushEntry(lua_State* L, snTrackEntry* entry)
{
    if (entry == nullptr) {
        lua_pushnil(L);
    } else {
        lua_pushlightuserdata(L, entry);
    }
}

// Handler references belong to the node: they are dropped with it.
void fileUnder(SkeletonAnimation* node, int handler)
{
    // The cast to Ref comes before the one to void because the address is the key. The address of
    // another base could differ, and the handlers would then not be found under the node.
    fw::ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<void*>(static_cast<fw::Ref*>(node)), handler);
}

// Listeners run outside a script's call and have no lua_State of their own, so they push and call
// through the engine's stack.
fw::LuaStack* stack()
{
    return fw::LuaEngine::getInstance()->getLuaStack();
}

// Serves the start and end listeners of both the node and a single entry. The last number passed
// to executeFunctionByHandler has to equal the count of values pushed before it.
void callWithIndex(int handler, int trackIndex)
{
    fw::LuaStack* s = stack();
    s->pushInt(trackIndex);
    s->executeFunctionByHandler(handler, 1);
}

// The function receives the values in push order: the track index first, then the loop count.
void callWithIndexAndLoops(int handler, int trackIndex, int loopCount)
{
    fw::LuaStack* s = stack();
    s->pushInt(trackIndex);
    s->pushInt(loopCount);
    s->executeFunctionByHandler(handler, 2);
}

// Turns each missing link, be it the entry, its animation or the name, into an empty string, so
// that event tables carry a string under animationName in every case.
const char* animationNameOf(const snTrackEntry* entry)
{
    return entry != nullptr && entry->animation != nullptr && entry->animation->name != nullptr ? entry->animation->name
                                                                                                : "";
}

// The script function gets one table instead of separate values, for example trackIndex 0,
// animationName "walk", an event table and the skeleton node. Numbers inside it travel as floats,
// while the other callbacks push integers.
void callWithEvent(int handler, int trackIndex, const char* animationName, sinew::snEvent* event,
                   SkeletonAnimation* node)
{
    fw::LuaValueDict dict;
    dict.emplace("trackIndex", fw::LuaValue::floatValue(static_cast<float>(trackIndex)));
    dict.emplace("animationName", fw::LuaValue::stringValue(animationName));
    // Without an event the key is left out, so a script reads nil for it.
    if (event != nullptr) {
        fw::LuaValueDict fields;
        fields.emplace("name", fw::LuaValue::stringValue(event->data != nullptr ? event->data->name : nullptr));
        fields.emplace("intValue", fw::LuaValue::floatValue(static_cast<float>(event->intValue)));
        fields.emplace("floatValue", fw::LuaValue::floatValue(event->floatValue));
        fields.emplace("stringValue", fw::LuaValue::stringValue(event->stringValue));
        dict.emplace("event", fw::LuaValue::dictValue(fields));
    }
    // The node goes in as an engine object, so the function can act on the skeleton without having
    // captured it.
    dict.emplace("skeleton", fw::LuaValue::fwobjectValue(node, kType));
    fw::LuaStack* s = stack();
    s->pushLuaValueDict(dict);
    s->executeFunctionByHandler(handler, 1);
}

// True when entry is one of the node's live entries: current, queued behind
// a current one, or being mixed out. Only addresses are compared, so an
// entry disposed since the script got it is never read.
bool isLiveEntry(const SkeletonAnimation* node, const void* entry)
{
    const sinew::snAnimationState* state = node->getState();
    if (state == nullptr || entry == nullptr) {
        return false;
    }
    // Say track 0 plays "walk" with "run" queued behind it and "idle" mixing out. The first inner
    // loop then meets walk and run, the second meets idle. An empty track has a null current entry
    // and passes through both loops without a step.
    for (int i = 0; i < state->tracksCount; ++i) {
        const snTrackEntry* current = state->tracks[i];
        for (const snTrackEntry* e = current; e != nullptr; e = e->next) {
            if (e == entry) {
                return true;
            }
        }
        // Starts at the entry before the current one, since the loop above has already compared
        // the current entry itself.
        for (const snTrackEntry* e = current != nullptr ? current->previous : nullptr; e != nullptr; e = e->previous) {
            if (e == entry) {
                return true;
            }
        }
    }
    return false;
}

int lua_fw_sinew_SkeletonAnimation_setAnimation(lua_State* L)
{
    fw::luabind::requireCount(L, "setAnimation", 3, fw::luabind::kMemberEnd);
    SkeletonAnimation* node = nodeOrRaise(L, "lua_fw_sinew_SkeletonAnimation_setAnimation");
    int track = 0;
    std::string name;
    bool loop = false;
    // Index 1 is the node, so the script's first argument is at index 2. The conversions stop at
    // the first failure, and the call then returns no value and leaves the node as it was.
    if (!luaval_to_int32(L, 2, &track, "sn.SkeletonAnimation:setAnimation") ||
        !luaval_to_std_string(L, 3, &name, "sn.SkeletonAnimation:setAnimation") ||
        !luaval_to_boolean(L, 4, &loop, "sn.SkeletonAnimation:setAnimation")) {
        return 0;
    }
    // The arguments are already held in C++ variables, so the stack can be cut back to the node
    // before the result goes on top.
    lua_settop(L, 1);
    pushEntry(L, node->setAnimation(track, name, loop));
    return 1;
}

int lua_fw_sinew_SkeletonAnimation_addAnimation(lua_State* L)
{
    // The node is not counted. A stack of 4 values gives argc 3 and leaves the delay at 0; a stack
    // of 5 gives argc 4 and the delay is read from index 5.
    const int argc = lua_gettop(L) - 1;
    if (argc != 3 && argc != 4) {
        return fw::luabind::wrongCount(L, "addAnimation", argc, 3, fw::luabind::kMemberEnd);
    }
    SkeletonAnimation* node = nodeOrRaise(L, "lua_fw_sinew_SkeletonAnimation_addAnimation");
    const char* const display = "sn.SkeletonAnimation:addAnimation";
    int track = 0;
    std::string name;
    bool loop = false;
    double delay = 0;
    // The delay is converted only when it was passed, because index 5 is beyond the top of the
    // stack otherwise.
    if (!luaval_to_int32(L, 2, &track, display) || !luaval_to_std_string(L, 3, &name, display) ||
        !luaval_to_boolean(L, 4, &loop, display) || (argc == 4 && !luaval_to_number(L, 5, &delay, display))) {
        return 0;
    }
    lua_settop(L, 1);
    pushEntry(L, node->addAnimation(track, name, loop, static_cast<float>(delay)));
    return 1;
}

// Returns a new table of event records, each with name, time, intValue and floatValue, plus
// stringValue when the event has one. The records are copies, so a script that changes them does
// not touch the skeleton's data.
int lua_fw_sinew_SkeletonAnimation_getAnimationEvents(lua_State* L)
{
    fw::luabind::requireCount(L, "getAnimationEvents", 1, fw::luabind::kMemberEnd);
    SkeletonAnimation* node = nodeOrRaise(L, "lua_fw_sinew_SkeletonAnimation_getAnimationEvents");
    // Numbers pass because lua_tostring turns them into text: 12 looks up the animation "12". Any
    // other type ends the call without a result, whereas an unknown name gives an empty table.
    if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER) {
        return 0;
    }
    const sinew::snAnimation* animation = node->findAnimation(lua_tostring(L, 2));
    lua_newtable(L);
    // A name that is no animation of the skeleton has no events.
    const int count = animation != nullptr ? animation->timelinesCount : 0;
    for (int t = 0; t < count; ++t) {
        const sinew::snTimeline* timeline = animation->timelines[t];
        // The type tag has to be tested before the cast below, since only an event timeline has
        // the frames and events arrays read there.
        if (timeline == nullptr || timeline->type != sinew::SN_TIMELINE_EVENT) {
            continue;
        }
        const auto* events = reinterpret_cast<const sinew::snEventTimeline*>(timeline);
        for (int j = 0; j < events->framesCount; ++j) {
            const sinew::snEvent* event = events->events[j];
            if (event == nullptr) {
                continue;
            }
            // The key is the event's place in its timeline counted from 1, so j = 0 is stored
            // under 1. A null event stores nothing.
            lua_pushnumber(L, j + 1);
            lua_newtable(L);
            lua_pushstring(L, event->data != nullptr && event->data->name != nullptr ? event->data->name : "");
            lua_setfield(L, -2, "name");
            // The arrays run in parallel: frames[j] is the time of events[j].
            lua_pushnumber(L, events->frames[j]);
            lua_setfield(L, -2, "time");
            lua_pushnumber(L, event->intValue);
            lua_setfield(L, -2, "intValue");
            lua_pushnumber(L, event->floatValue);
            lua_setfield(L, -2, "floatValue");
            if (event->stringValue != nullptr) {
                lua_pushstring(L, event->stringValue);
                lua_setfield(L, -2, "stringValue");
            }
            // The stack holds the result table, the key and the record, from the bottom up. The
            // call pops the last two, leaving the result table on top for the next round and for
            // the return.
            lua_rawset(L, -3);
        }
    }
    return 1;
}

// Argument 1 a skeleton node, argument 2 a function or nothing, nothing
// after; the node and the handler (0 for none), or a raised error.
SkeletonAnimation* plainListenerArguments(lua_State* L, const char* errorText, int* handler)
{
    tolua_Error error;
    // The function is checked only when a second argument is present. Leaving it out clears the
    // listener, but an explicit nil counts as an argument and raises the error.
    if (!tolua_isusertype(L, 1, kType, 0, &error) ||
        (lua_gettop(L) >= 2 && !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &error)) || !tolua_isnoobj(L, 3, &error)) {
        tolua_error(L, errorText, &error);
        return nullptr;
    }
    SkeletonAnimation* node = nodeAt(L);
    *handler = node != nullptr && lua_gettop(L) >= 2 ? toluafix_ref_function(L, 2, 0) : 0;
    // A stored function has a nonzero handler. With 0 there is nothing to file, and the setters
    // install an empty listener instead.
    if (*handler != 0) {
        fileUnder(node, *handler);
    }
    return node;
}

// The lambda captures the handler number, not the function, which stays in the Lua registry.
// Handler 0 installs an empty StartListener, which removes the former one.
int lua_fw_sinew_SkeletonAnimation_setStartListener(lua_State* L)
{
    int handler = 0;
    SkeletonAnimation* node = plainListenerArguments(L, "#ferror in function 'setStartListener'.", &handler);
    if (node != nullptr) {
        node->setStartListener(handler != 0
                                   ? sinew::StartListener([handler](int track) { callWithIndex(handler, track); })
                                   : sinew::StartListener());
    }
    return 1;
}

// Works as setStartListener does, with the track index as the function's one argument.
int lua_fw_sinew_SkeletonAnimation_setEndListener(lua_State* L)
{
    int handler = 0;
    SkeletonAnimation* node = plainListenerArguments(L, "#ferror in function 'setEndListener'.", &handler);
    if (node != nullptr) {
        node->setEndListener(handler != 0 ? sinew::EndListener([handler](int track) { callWithIndex(handler, track); })
                                          : sinew::EndListener());
    }
    return 1;
}

// Differs from the start and end listeners in passing a second value, the loop count.
int lua_fw_sinew_SkeletonAnimation_setCompleteListener(lua_State* L)
{
    int handler = 0;
    SkeletonAnimation* node = plainListenerArguments(L, "#ferror in function 'setCompleteListener'.", &handler);
    if (node != nullptr) {
        node->setCompleteListener(handler != 0 ? sinew::CompleteListener([handler](int track, int loops) {
            callWithIndexAndLoops(handler, track, loops);
        })
                                               : sinew::CompleteListener());
    }
    return 1;
}

int lua_fw_sinew_SkeletonAnimation_setEventListener(lua_State* L)
{
    int handler = 0;
    SkeletonAnimation* node = plainListenerArguments(L, "#ferror in function 'setEventListener'.", &handler);
    if (node != nullptr) {
        // The current entry is looked up at each event, not when the listener is set, so the name
        // follows the animation then playing on that track. With no state or no current entry the
        // name is empty.
        node->setEventListener(handler != 0 ? sinew::EventListener([handler, node](int track, sinew::snEvent* event) {
            const snTrackEntry* current =
                node->getState() != nullptr ? sinew::snAnimationState_getCurrent(node->getState(), track) : nullptr;
            callWithEvent(handler, track, animationNameOf(current), event, node);
        })
                                            : sinew::EventListener());
    }
    return 1;
}

// Argument 1 a skeleton node, argument 2 a track entry, argument 3 a
// function, nothing after. The entry must still be one of the node's: a
// script may keep one past its end. The node, entry and handler, or a raised
// error.
SkeletonAnimation* trackListenerArguments(lua_State* L, const char* name, const char* errorText, snTrackEntry** entry,
                                          int* handler)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !lua_isuserdata(L, 2) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        // lua_isuserdata reports no details, unlike the tolua checks around it. The error record
        // is filled by hand because tolua_error builds its message from it.
        if (!lua_isuserdata(L, 2)) {
            error.index = 2;
            error.array = 0;
            error.type = "userdata";
        }
        tolua_error(L, errorText, &error);
        return nullptr;
    }
    SkeletonAnimation* node = nodeAt(L);
    if (node == nullptr) {
        return nullptr;
    }
    void* raw = lua_touserdata(L, 2);
    // This test comes before the function is stored, so a rejected entry uses up no handler. The
    // address must not be read until the test has passed.
    if (!isLiveEntry(node, raw)) {
        luaL_error(L, "invalid track entry in function '%s': it has ended or belongs to another skeleton", name);
        return nullptr;
    }
    *entry = static_cast<snTrackEntry*>(raw);
    *handler = toluafix_ref_function(L, 3, 0);
    fileUnder(node, *handler);
    return node;
}

// Unlike the node's listeners, a track listener needs its function argument: leaving it out raises
// an error and does not clear anything.
int lua_fw_sinew_SkeletonAnimation_setTrackStartListener(lua_State* L)
{
    snTrackEntry* entry = nullptr;
    int handler = 0;
    if (SkeletonAnimation* node = trackListenerArguments(
            L, "setTrackStartListener", "#ferror in function 'setTrackStartListener'.", &entry, &handler)) {
        node->setTrackStartListener(entry, [handler](int track) { callWithIndex(handler, track); });
    }
    return 1;
}

int lua_fw_sinew_SkeletonAnimation_setTrackEndListener(lua_State* L)
{
    snTrackEntry* entry = nullptr;
    int handler = 0;
    if (SkeletonAnimation* node = trackListenerArguments(
            L, "setTrackEndListener", "#ferror in function 'setTrackEndListener'.", &entry, &handler)) {
        node->setTrackEndListener(entry, [handler](int track) { callWithIndex(handler, track); });
    }
    return 1;
}

// Passes the track index and the loop count, as the node's complete listener does.
int lua_fw_sinew_SkeletonAnimation_setTrackCompleteListener(lua_State* L)
{
    snTrackEntry* entry = nullptr;
    int handler = 0;
    if (SkeletonAnimation* node = trackListenerArguments(
            L, "setTrackCompleteListener", "#ferror in function 'setTrackCompleteListener'.", &entry, &handler)) {
        node->setTrackCompleteListener(
            entry, [handler](int track, int loops) { callWithIndexAndLoops(handler, track, loops); });
    }
    return 1;
}

int lua_fw_sinew_SkeletonAnimation_setTrackEventListener(lua_State* L)
{
    snTrackEntry* entry = nullptr;
    int handler = 0;
    if (SkeletonAnimation* node = trackListenerArguments(
            L, "setTrackEventListener", "#ferror in function 'setTrackEventListener'.", &entry, &handler)) {
        // The listener lives with its entry, so the entry outlives each call.
        node->setTrackEventListener(entry, [handler, node, entry](int track, sinew::snEvent* event) {
            // The name comes from the entry itself, not from the track's current entry, so it
            // stays right while this entry is being mixed out under a newer one.
            callWithEvent(handler, track, animationNameOf(entry), event, node);
        });
    }
    return 1;
}

// Pairs each script name with its C function. sinewHandWrittenNames reads this same table, so a
// method added here is also reported there, in this order.
const fw::luamanual::Entry kSinewAnimationEntries[] = {
    {"getAnimationEvents", lua_fw_sinew_SkeletonAnimation_getAnimationEvents},
    {"setStartListener", lua_fw_sinew_SkeletonAnimation_setStartListener},
    {"setEndListener", lua_fw_sinew_SkeletonAnimation_setEndListener},
    {"setCompleteListener", lua_fw_sinew_SkeletonAnimation_setCompleteListener},
    {"setEventListener", lua_fw_sinew_SkeletonAnimation_setEventListener},
    {"addAnimation", lua_fw_sinew_SkeletonAnimation_addAnimation},
    {"setAnimation", lua_fw_sinew_SkeletonAnimation_setAnimation},
    {"setTrackStartListener", lua_fw_sinew_SkeletonAnimation_setTrackStartListener},
    {"setTrackEndListener", lua_fw_sinew_SkeletonAnimation_setTrackEndListener},
    {"setTrackCompleteListener", lua_fw_sinew_SkeletonAnimation_setTrackCompleteListener},
    {"setTrackEventListener", lua_fw_sinew_SkeletonAnimation_setTrackEventListener},
};
const fw::luamanual::ClassRow kSinewRows[] = {fw::luamanual::classRow(kType, kSinewAnimationEntries)};

} // namespace

int register_all_fw_sinew_manual(lua_State* L)
{
    // Without a state nothing is registered, and the two type maps below stay untouched.
    if (L == nullptr) {
        return 0;
    }
    fw::luamanual::extendClasses(L, kSinewRows);
    // The studio's skeleton class is an animation node to scripts until its
    // own registration names it.
    g_luaType["14SkeletonExtend"] = kType;
    // This map takes the plain class name, while the key above has the length in front:
    // SkeletonExtend has 14 letters.
    g_typeCast["SkeletonAnimation"] = kType;
    return 0;
}

int register_sinew_module(lua_State* L)
{
    // The slot is read when this step runs, not when the list is built. The lambda captures
    // nothing, which lets it stand as a plain lua_CFunction.
    auto studio = [](lua_State* state) { return s_studioRegistration != nullptr ? s_studioRegistration(state) : 0; };
    // The order matters: the hand-written part extends class tables that the generated part
    // creates, and the application's part comes last so that it can build on both.
    return fw::luabind::registerModule(L, {register_all_fw_sinew, register_all_fw_sinew_manual, studio});
}

// Only stores the pointer, replacing the one before it. Call it before register_sinew_module,
// because a module already registered does not change.
void setSinewStudioRegistration(lua_CFunction registration)
{
    s_studioRegistration = registration;
}

namespace fw::luamanual {

// Reads the rows that the registration uses, so the two cannot drift apart.
std::vector<std::string> sinewHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kSinewRows);
}

} // namespace fw::luamanual
