/*
 * Makes SBProxy available to Lua as fw.SBProxy and extends fw.SBReader and fw.SBAnimationManager
 * with one function each. The bindings share small helpers that read objects and text from the
 * stack, with null standing for an unusable value, and that push objects back. SBProxy is
 * registered here as a whole class, while the other two must already exist from the generated
 * registration. register_scenebuilder_module runs both parts in that order.
 */
#include "scripting/lua-bindings/manual/scenebuilder/lua_fw_scenebuilder_manual.hpp"

#include <cmath>

#include "2d/actions/ActionInstant.h"
#include "2d/core/Director.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"
#include "editor-support/scenebuilder/SBReader.h"
#include "scripting/lua-bindings/auto/fw/scenebuilder/lua_fw_scenebuilder_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/scenebuilder/SBProxy.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace {

// The object at lo when it is a user object of type (or derives from it);
// null for nil, for anything else and for a user data emptied by its
// object's end.
template <class T>
T* objectAt(lua_State* L, int lo, const char* type)
{
    tolua_Error error;
    if (lua_isnil(L, lo) || !tolua_isusertype(L, lo, type, 0, &error)) {
        return nullptr;
    }
    // The address is taken as a fw::Ref pointer, the form in which pushObject hands it over, and
    // only then cast down to T. Going straight from void to T would skip any pointer adjustment
    // between the two classes.
    return static_cast<T*>(static_cast<fw::Ref*>(tolua_tousertype(L, lo, nullptr)));
}

// A Lua string or number as text; null for anything else.
const char* textAt(lua_State* L, int lo)
{
    // lua_tostring turns a number into a string in its stack slot. The text belongs to Lua and
    // stays valid only while that value is on the stack.
    return lua_isstring(L, lo) ? lua_tostring(L, lo) : nullptr;
}

void pushObject(lua_State* L, fw::Ref* object, const char* type)
{
    // Null has to be caught first, since the push below reads the object's ids; a failed load thus
    // reaches the script as nil.
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    toluafix_pushusertype_fwobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
}

// Argument 1 must be a live proxy: every method but create uses it.
SBProxy* proxyAt(lua_State* L, const char* function)
{
    auto* proxy = objectAt<SBProxy>(L, 1, "fw.SBProxy");
    if (proxy == nullptr) {
        // luaL_error does not return, so callers may use the result without testing it.
        luaL_error(L, "invalid 'self' in function '%s'", function);
    }
    return proxy;
}

// Both texts take the function name, the count given and the count expected, in that order. They
// differ only in the second space after SBProxy.
const char* const kProxyCountText = "%s function of SBProxy has wrong number of arguments: %d, was expecting %d\n";
const char* const kReaderCountText = "%s function of SBProxy  has wrong number of arguments: %d, was expecting %d\n";

int lua_fw_SBProxy_create(lua_State* L)
{
    fw::luabind::requireCountText(L, 0, kProxyCountText, "fw.SBProxy:create");
    pushObject(L, SBProxy::create(), "fw.SBProxy");
    return 1;
}

int lua_fw_SBProxy_createSBReader(lua_State* L)
{
    fw::luabind::requireCountText(L, 0, kReaderCountText, "fw.SBProxy:createSBReader");
    // The reader depends on no proxy: argument 1 is not used.
    pushObject(L, SBProxy::createSBReader(), "fw.SBReader");
    return 1;
}

int lua_fw_SBProxy_readSBFromFile(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3) {
        return luaL_error(L, kReaderCountText, "fw.SBReader:readSBFromFile", argc, 2);
    }
    SBProxy* proxy = proxyAt(L, "lua_fw_SBProxy_readSBFromFile");
    const char* fileName = textAt(L, 2);
    auto* reader = objectAt<scenebuilder::SBReader>(L, 3, "fw.SBReader");
    // Leaving the argument out means true, but an explicit nil counts as passed and reads as
    // false.
    const bool setOwner = argc == 3 ? lua_toboolean(L, 4) != 0 : true;
    // A reader or file name of the wrong type arrived as null, for which readSBFromFile returns
    // null, so the script gets nil and no error.
    pushObject(L, proxy->readSBFromFile(fileName, reader, setOwner), "fw.Node");
    return 1;
}

int lua_fw_SBProxy_getNodeTypeName(lua_State* L)
{
    fw::luabind::requireCount(L, " fw.SBProxy:getNodeTypeName", 1, fw::luabind::kLineEnd);
    SBProxy* proxy = proxyAt(L, "lua_fw_SBProxy_getNodeTypeName");
    const char* name = proxy->getNodeTypeName(objectAt<fw::Node>(L, 2, "fw.Node"));
    if (name == nullptr) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, name);
    }
    return 1;
}

int lua_fw_SBProxy_setCallback(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3) {
        return fw::luabind::wrongCount(L, " fw.SBProxy:setCallback", argc, 2, fw::luabind::kLineEnd);
    }
    SBProxy* proxy = proxyAt(L, "lua_fw_SBProxy_setCallback");
    auto* node = objectAt<fw::Node>(L, 2, "fw.Node");
    if (!lua_isfunction(L, 3)) {
        return luaL_error(L, "invalid arguments in function 'lua_fw_SBProxy_setCallback'");
    }
    // Without a mask argument only bit 0 is set, which binds a control's first event; for a menu
    // item the mask does not matter.
    int mask = 1;
    if (argc == 3) {
        // A mask of 5.9 becomes 5 and selects bits 0 and 2. A value that is not a number reads as
        // 0 and selects none. The range test must precede the cast, which is undefined for a
        // double that does not fit an int.
        const double value = lua_tonumber(L, 4);
        // Truncated toward zero; values no int holds name no event.
        mask = std::isfinite(value) && std::fabs(value) < 2147483648.0 ? static_cast<int>(value) : 0;
    }
    // Leaves before the function is referenced, so no reference is created that nothing would use.
    if (node == nullptr) {
        return 0;
    }
    const int handler = toluafix_ref_function(L, 3, 0);
    proxy->setCallback(node, handler, mask);
    return 0;
}

int lua_fw_SBReader_load(lua_State* L)
{
    const char* const display = "fw.SBReader:load";
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 3) {
        return fw::luabind::wrongCount(L, display, argc, 1, fw::luabind::kLineEnd);
    }
    auto* reader = objectAt<scenebuilder::SBReader>(L, 1, "fw.SBReader");
    if (reader == nullptr) {
        return luaL_error(L, "invalid 'self' in function 'lua_fw_SBReader_load'");
    }
    std::string fileName;
    // A failed conversion ends the call with no return value; unlike a wrong self, it raises no
    // error at this point.
    if (!luaval_to_std_string(L, 2, &fileName, display)) {
        return 0;
    }
    fw::Ref* owner = argc >= 2 ? objectAt<fw::Ref>(L, 3, "fw.Ref") : nullptr;
    // The window size stands unless a third argument replaces it, so a call with one or two
    // arguments loads at that size.
    fw::Size size = fw::Director::getInstance()->getWinSize();
    if (argc == 3 && !luaval_to_size(L, 4, &size, display)) {
        return 0;
    }
    pushObject(L, reader->loadFile(fileName.c_str(), owner, size), "fw.Node");
    return 1;
}

int lua_fw_SBAnimationManager_setCallFuncForLuaCallbackNamed(lua_State* L)
{
    fw::luabind::requireCount(L, "fw.SBAnimationManager:setCallFuncForLuaCallbackNamed", 2, fw::luabind::kLineEnd);
    auto* manager = objectAt<scenebuilder::SBAnimationManager>(L, 1, "fw.SBAnimationManager");
    if (manager == nullptr) {
        return luaL_error(L, "invalid 'self' in function 'lua_fw_SBAnimationManager_setCallFuncForLuaCallbackNamed'");
    }
    // A keyframe runs a clone of what is stored: nothing to clone is refused.
    auto* callFunc = objectAt<fw::CallFunc>(L, 2, "fw.CallFunc");
    if (callFunc == nullptr) {
        return luaL_error(L,
                          "invalid arguments in function 'lua_fw_SBAnimationManager_setCallFuncForLuaCallbackNamed'");
    }
    const char* key = textAt(L, 3);
    manager->setKeyframeCallFunc(callFunc, key != nullptr ? key : "");
    return 0;
}

// The number of methods is computed from this array at registration, so a new row needs no other
// change.
const fw::luabind::Method kProxyMethods[] = {
    {"create", lua_fw_SBProxy_create},
    {"createSBReader", lua_fw_SBProxy_createSBReader},
    {"readSBFromFile", lua_fw_SBProxy_readSBFromFile},
    {"getNodeTypeName", lua_fw_SBProxy_getNodeTypeName},
    {"setCallback", lua_fw_SBProxy_setCallback},
};

const fw::luamanual::Entry kSBReaderEntries[] = {{"load", lua_fw_SBReader_load}};
const fw::luamanual::Entry kSBAnimationManagerEntries[] = {
    {"setCallFuncForLuaCallbackNamed", lua_fw_SBAnimationManager_setCallFuncForLuaCallbackNamed},
};
// Both the registration and sceneBuilderHandWrittenNames read these rows, which keeps the reported
// names in step with the functions added.
const fw::luamanual::ClassRow kSceneBuilderRows[] = {
    fw::luamanual::classRow("fw.SBReader", kSBReaderEntries),
    fw::luamanual::classRow("fw.SBAnimationManager", kSBAnimationManagerEntries),
};

} // namespace

int lua_register_fw_SBProxy(lua_State* L)
{
    // The class must be registered between opening and closing the module, which is what puts it
    // inside fw.
    fw::luabind::openModule(L, "fw");
    fw::luabind::registerClass<SBProxy>(L, "SBProxy", "fw.SBProxy", "fw.Layer", nullptr, kProxyMethods,
                                        static_cast<int>(sizeof(kProxyMethods) / sizeof(kProxyMethods[0])));
    fw::luabind::closeModule(L, "fw");
    return 1;
}

int register_all_fw_scenebuilder_manual(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    const int top = lua_gettop(L);
    lua_register_fw_SBProxy(L);
    fw::luamanual::extendClasses(L, kSceneBuilderRows);
    // Anything the two steps left on the stack is dropped, so the caller finds it as it was.
    lua_settop(L, top);
    return 0;
}

int register_scenebuilder_module(lua_State* L)
{
    // The order counts: the generated step creates the reader and animation manager classes that
    // the manual step then extends.
    return fw::luabind::registerModule(L, {register_all_fw_scenebuilder, register_all_fw_scenebuilder_manual});
}

namespace fw::luamanual {

// Knows only the two extended classes. The methods of fw.SBProxy come from kProxyMethods, which is
// not among these rows.
std::vector<std::string> sceneBuilderHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kSceneBuilderRows);
}

} // namespace fw::luamanual
