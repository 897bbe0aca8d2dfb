/*
 * Connects armature and timeline callbacks to Lua functions and adds these calls to the generated
 * class tables. Armature events pass through a wrapper object: the function is filed under the
 * wrapper, and each native callback raises an event that names it. Timeline frame events call
 * their function directly through a shared reference. In both designs the function is released
 * when the last native callback holding it goes. The module's registration at the end runs the
 * generated parts before the hand-written ones.
 */
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "base/fwVector.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/Bone.h"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_auto.hpp"
#include "scripting/lua-bindings/auto/fw/atloader/lua_fw_atloader_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/atelier/LuaArmatureWrapper.h"
#include "scripting/lua-bindings/manual/atelier/lua_fw_atloader_manual.hpp"
#include "scripting/lua-bindings/manual/atelier/lua_fw_custom_gui_reader.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace fw {

LuaArmatureWrapper* LuaArmatureWrapper::create(int handler)
{
    auto* wrapper = createAutoreleased<LuaArmatureWrapper>();
    // A wrapper for handler 0 is still returned, with nothing filed, so callers can pass it on as
    // a target and its callbacks find no handler.
    if (wrapper && handler != 0) {
        ScriptHandlerMgr::getInstance()->addObjectHandler(wrapper, handler,
                                                          ScriptHandlerMgr::HandlerType::ARMATURE_EVENT);
    }
    return wrapper;
}

LuaArmatureWrapper::~LuaArmatureWrapper()
{
    // The handler is filed under this address: it goes with the wrapper, so
    // no reference outlives the callback that used it, and no later object at
    // this address inherits it.
    if (LuaEngine::peekInstance()) {
        ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
    }
}

// Called on the wrapper as the load's target. It looks for a handler first, as a wrapper made for
// handler 0 has none.
void LuaArmatureWrapper::addArmatureFileInfoAsyncCallback(float percent)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine ||
        !ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::ARMATURE_EVENT)) {
        return;
    }
    // The event carries the address of the parameter, which is valid only until this method
    // returns, so a handler must not keep it.
    ArmatureHandlerData event(ArmatureHandlerData::FILE_ASYNC, &percent);
    BasicScriptData data(this, &event);
    engine->handleEvent(ScriptHandlerMgr::HandlerType::ARMATURE_EVENT, &data);
}

} // namespace fw

namespace {

using atelier::Armature;
using atelier::ArmatureAnimation;
using atelier::ArmatureDataManager;
using atelier::Bone;
using atelier::MovementEventType;
using atelier::timeline::ActionTimeline;
using atelier::timeline::ActionTimelineCache;
using atelier::timeline::Frame;
using fw::ArmatureFrameData;
using fw::ArmatureHandlerData;
using fw::ArmatureMovementData;
using fw::BasicScriptData;
using fw::LuaArmatureWrapper;
using fw::LuaEngine;
using fw::ScriptHandlerMgr;

// Each name serves twice: it is the type checked for self and the key of the class table the
// methods are added to, so the two cannot drift apart.
const char* const kAnimationType = "atl.ArmatureAnimation";
const char* const kManagerType = "atl.ArmatureDataManager";
const char* const kBoneType = "atl.Bone";
const char* const kCacheType = "atl.ActionTimelineCache";
const char* const kTimelineType = "atl.ActionTimeline";

// The object of a member call: a live user object of the class or of one
// derived from it; anything else raises the invalid-'self' text.
template <class T>
T* selfOrRaise(lua_State* L, const char* luaType, const char* binding)
{
    tolua_Error error;
    T* self = nullptr;
    if (tolua_isusertype(L, 1, luaType, 0, &error)) {
        // The stored pointer is read back as a fw::Ref pointer and then cast down, which lets the
        // compiler adjust the address if Ref is not at the start of T.
        self = static_cast<T*>(static_cast<fw::Ref*>(tolua_tousertype(L, 1, nullptr)));
    }
    // Covers a wrong type and also a user object whose native pointer is null.
    if (!self) {
        // luaL_error does not return, so callers may use the result without a null check.
        luaL_error(L, "invalid 'self' in function '%s'", binding);
    }
    return self;
}

// A script function's reference, given back when the last callback holding
// it goes, so replacing a callback or destroying its owner frees it.
class HandlerReference {
public:
    // Takes over the reference: from here on the destructor is what gives it back.
    explicit HandlerReference(int handler) : _handler(handler) {}
    ~HandlerReference()
    {
        // 0 means that no function was given, so there is nothing to give back.
        if (_handler != 0) {
            if (LuaEngine* engine = LuaEngine::peekInstance()) {
                engine->removeScriptHandler(_handler);
            }
        }
    }
    // A copy would give the same reference back twice, so sharing goes through a shared_ptr
    // instead.
    HandlerReference(const HandlerReference&) = delete;
    HandlerReference& operator=(const HandlerReference&) = delete;
    int handler() const { return _handler; }

private:
    int _handler;
};

// A wrapper for the handler at index lo, held by a retaining vector that the
// callback copies: the wrapper lives exactly as long as a callback holds it.
fw::Vector<LuaArmatureWrapper*> wrapperFor(lua_State* L, int lo, int* handler)
{
    *handler = toluafix_ref_function(L, lo, 0);
    fw::Vector<LuaArmatureWrapper*> holder;
    if (LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create(*handler)) {
        // The wrapper is autoreleased; the vector's retain is what keeps it alive after the pool
        // drains. If no wrapper could be made, the vector stays empty, which the sender checks.
        holder.pushBack(wrapper);
    }
    return holder;
}

// The kind tells the receiver how to read the untyped record, so the two must match: movement data
// for MOVEMENT_EVENT, frame data for FRAME_EVENT. The wrapper is named as the source because the
// function is filed under it.
void raiseArmatureEvent(LuaArmatureWrapper* wrapper, int eventType, void* record)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine) {
        return;
    }
    ArmatureHandlerData event(eventType, record);
    BasicScriptData data(wrapper, &event);
    engine->handleEvent(ScriptHandlerMgr::HandlerType::ARMATURE_EVENT, &data);
}

// The body of an animation's callback setter: reads the animation and the
// script function, then hands `install` a sender that, while the function is
// held, builds the record from its maker and raises it as an event of the kind.
template <class Install>
int setAnimationCallback(lua_State* L, const char* binding, const char* countText, int eventKind, Install install)
{
    // A bad self leaves by a Lua error, so it is checked before a reference is taken or a vector
    // built that the jump would leave behind.
    auto* self = selfOrRaise<ArmatureAnimation>(L, kAnimationType, binding);
    fw::luabind::requireCountText(L, 1, countText);
    int handler = 0;
    fw::Vector<LuaArmatureWrapper*> holder = wrapperFor(L, 2, &handler);
    // The sender captures the vector by value. When the animation's callback is replaced, the last
    // copy of the vector releases the wrapper, and the wrapper's destructor removes the function
    // from the registry.
    install(self, [handler, holder, eventKind](auto makeRecord) {
        // Passing nil still installs a callback: it replaces the earlier one and then does nothing
        // when called.
        if (handler == 0 || holder.empty()) {
            return;
        }
        // The record is built here, after the check, so no work is done without a function. As a
        // local it outlives the event call that reads it through a pointer.
        auto record = makeRecord();
        raiseArmatureEvent(holder.at(0), eventKind, &record);
    });
    return 0;
}

int lua_fw_studio_ArmatureAnimation_setMovementEventCallFunc(lua_State* L)
{
    return setAnimationCallback(
        L, "lua_fw_studio_ArmatureAnimation_setMovementEventCallFunc",
        "'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: %d, "
        "was expecting %d\n",
        ArmatureHandlerData::MOVEMENT_EVENT, [](ArmatureAnimation* self, auto send) {
            self->setMovementEventCallFunc(
                [send](Armature* armature, MovementEventType type, const std::string& movementID) {
                    // Capturing by reference is enough, since send runs the maker before it
                    // returns. The type becomes an int because that is what the record holds.
                    send([&] { return ArmatureMovementData{armature, static_cast<int>(type), movementID}; });
                });
        });
}

int lua_fw_studio_ArmatureAnimation_setFrameEventCallFunc(lua_State* L)
{
    return setAnimationCallback(
        L, "lua_fw_studio_ArmatureAnimation_setFrameEventCallFunc",
        "'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: %d, "
        "was expecting %d\n",
        ArmatureHandlerData::FRAME_EVENT, [](ArmatureAnimation* self, auto send) {
            // Follows the same path as the movement setter, with the bone, the event's name and
            // its two frame indices in the record.
            self->setFrameEventCallFunc([send](Bone* bone, const std::string& name, int origin, int current) {
                send([&] { return ArmatureFrameData{bone, name, origin, current}; });
            });
        });
}

// Reads a string with its full length, embedded zero bytes included. Any other value, a number
// too, gives an empty string and no error.
std::string textAt(lua_State* L, int lo)
{
    size_t size = 0;
    const char* text = lua_type(L, lo) == LUA_TSTRING ? lua_tolstring(L, lo, &size) : nullptr;
    return text ? std::string(text, size) : std::string();
}

int lua_fw_studio_ArmatureDataManager_addArmatureFileInfoAsync(lua_State* L)
{
    auto* self =
        selfOrRaise<ArmatureDataManager>(L, kManagerType, "lua_fw_studio_ArmatureDataManager_addArmatureFileInfoAsync");
    const int argc = lua_gettop(L) - 1;
    // There are two forms: image, plist, config and function, or config and function. The count is
    // settled before any std::string is built, because luaL_error jumps past destructors.
    if (argc != 4 && argc != 2) {
        return luaL_error(L,
                          "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: "
                          "%d, was expecting %d\n",
                          argc, 1);
    }
    const std::string image = argc == 4 ? textAt(L, 2) : std::string();
    const std::string plist = argc == 4 ? textAt(L, 3) : std::string();
    const std::string config = textAt(L, argc == 4 ? 4 : 2);
    // The function is the last argument, one past argc because self is at index 1: index 5 for
    // four arguments, index 3 for two.
    const int handler = toluafix_ref_function(L, argc + 1, 0);
    // A value that gives reference 0 still gets a wrapper. The load then runs as usual and the
    // progress calls return early.
    LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create(handler);
    if (!wrapper) {
        return 0;
    }
    const auto selector = FW_SCHEDULE_SELECTOR(LuaArmatureWrapper::addArmatureFileInfoAsyncCallback);
    if (argc == 4) {
        self->addArmatureFileInfoAsync(image, plist, config, wrapper, selector);
    } else {
        self->addArmatureFileInfoAsync(config, wrapper, selector);
    }
    return 0;
}

int lua_fw_studio_Bone_setIgnoreMovementBoneData(lua_State* L)
{
    auto* self = selfOrRaise<Bone>(L, kBoneType, "lua_fw_studio_Bone_setIgnoreMovementBoneData");
    fw::luabind::requireCountText(
        L, 1, "'setIgnoreMovementBoneData' function of Bone  has wrong number of arguments: %d, was expecting %d\n");
    // Lua truth applies: nil and false turn the flag off, while the number 0 turns it on.
    self->setIgnoreMovementBoneData(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int lua_fw_studio_Bone_getIgnoreMovementBoneData(lua_State* L)
{
    auto* self = selfOrRaise<Bone>(L, kBoneType, "lua_fw_studio_Bone_getIgnoreMovementBoneData");
    fw::luabind::requireCountText(
        L, 0, "'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: %d, was expecting %d\n");
    tolua_pushboolean(L, self->isIgnoreMovementBoneData());
    return 1;
}

int lua_fw_studio_ActionTimelineCache_getInstance(lua_State* L)
{
    fw::luabind::requireCount(L, "atl.ActionTimelineCache:getInstance", 0, fw::luabind::kStaticEnd);
    // Not reference counted: a plain user value the collector leaves alone.
    tolua_pushusertype(L, ActionTimelineCache::getInstance(), kCacheType);
    return 1;
}

// Needs no wrapper or event: the native callback holds the function's reference itself and calls
// it with the frame.
int lua_fw_studio_ActionTimeline_setFrameEventCallFunc(lua_State* L)
{
    auto* self = selfOrRaise<ActionTimeline>(L, kTimelineType, "lua_fw_studio_ActionTimeline_setFrameEventCallFunc");
    fw::luabind::requireCountText(
        L, 1,
        "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: %d, was expecting %d\n");
    // The callback must be copyable while a HandlerReference is not, so the copies share one. The
    // reference goes back to the engine when the last copy is destroyed, for example when another
    // callback is set.
    auto reference = std::make_shared<HandlerReference>(toluafix_ref_function(L, 2, 0));
    self->setFrameEventCallFunc([reference](Frame* frame) {
        LuaEngine* engine = LuaEngine::peekInstance();
        if (!engine || reference->handler() == 0) {
            return;
        }
        fw::LuaStack* stack = engine->getLuaStack();
        if (!frame) {
            // A nil stands in for a missing frame, so the script function gets one argument in
            // both cases and the count of 1 below holds.
            lua_pushnil(stack->getLuaState());
        } else {
            stack->pushObject(frame, getLuaTypeName(frame, "atl.Frame"));
        }
        stack->executeFunctionByHandler(reference->handler(), 1);
        stack->clean();
    });
    return 0;
}

using fw::luamanual::classRow;
using fw::luamanual::ClassRow;
using fw::luamanual::Entry;

const Entry kArmatureAnimationEntries[] = {
    {"setMovementEventCallFunc", lua_fw_studio_ArmatureAnimation_setMovementEventCallFunc},
    {"setFrameEventCallFunc", lua_fw_studio_ArmatureAnimation_setFrameEventCallFunc},
};
const Entry kArmatureManagerEntries[] = {
    {"addArmatureFileInfoAsync", lua_fw_studio_ArmatureDataManager_addArmatureFileInfoAsync},
};
const Entry kArmatureBoneEntries[] = {
    {"setIgnoreMovementBoneData", lua_fw_studio_Bone_setIgnoreMovementBoneData},
    {"getIgnoreMovementBoneData", lua_fw_studio_Bone_getIgnoreMovementBoneData},
};
const Entry kTimelineCacheEntries[] = {{"getInstance", lua_fw_studio_ActionTimelineCache_getInstance}};
const Entry kActionTimelineEntries[] = {{"setFrameEventCallFunc", lua_fw_studio_ActionTimeline_setFrameEventCallFunc}};

// Registration and atelierHandWrittenNames both read these rows. A new binding needs an entry in
// its class's table above, and a new class needs a row here as well.
const ClassRow kStudioRows[] = {
    classRow(kAnimationType, kArmatureAnimationEntries), classRow(kManagerType, kArmatureManagerEntries),
    classRow(kBoneType, kArmatureBoneEntries),           classRow(kCacheType, kTimelineCacheEntries),
    classRow(kTimelineType, kActionTimelineEntries),
};

} // namespace

int register_all_fw_atelier_manual(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    // Adds methods to class tables that the generated registration makes, so this must run after
    // it.
    fw::luamanual::extendClasses(L, kStudioRows);
    return 0;
}

int register_atelier_module(lua_State* L)
{
    // The order matters: the two generated registrations come first, because the two manual ones
    // after them extend their class tables. The custom reader is a class of its own and comes
    // last.
    return fw::luabind::registerModule(L, {register_all_fw_studio, register_all_fw_atloader,
                                           register_all_fw_atelier_manual, register_all_fw_atloader_manual,
                                           register_all_fw_custom_gui_reader});
}

namespace fw::luamanual {

// Joins the names from both sets of rows. For "atl.Bone" the studio rows give the setter and
// getter of the movement flag; for "fw.ATLoader" the names come from the loader's rows.
std::vector<std::string> atelierHandWrittenNames(const char* luaType)
{
    std::vector<std::string> names = methodNames(luaType, kStudioRows);
    for (const std::string& name : atloaderHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    return names;
}

} // namespace fw::luamanual
