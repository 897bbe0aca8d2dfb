#include "scripting/lua-bindings/manual/fw/properties_manual.hpp"

#include <string>
#include <vector>

#include "2d/Camera.h"
#include "app/Application.h"
#include "base/Touch.h"
#include "base/fwString.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "renderer/Properties.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

// The application a member call is made on. A value kept from an application
// that has gone (or another one) is refused: it would point at a deleted one.
Application* applicationSelf(lua_State* L, const char* binding)
{
    auto self = luabind::self<Application>(L, "fw.Application", binding);
    if (self.get() != Application::getInstance()) {
        luabind::staleSelf(L, binding);
    }
    return self.get();
}

int platformAnswer(lua_State* L, const char* display, const char* binding, bool (*accepts)(int platform))
{
    Application* application = applicationSelf(L, binding);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return luabind::wrongCount(L, display, argc, 0, luabind::kMemberEnd);
    }
    tolua_pushboolean(L, accepts(static_cast<int>(application->getTargetPlatform())));
    return 1;
}

} // namespace

int lua_fw_Properties_createNonRefCounted(lua_State* L)
{
    constexpr const char* binding = "lua_fw_Properties_createNonRefCounted";
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return luabind::wrongCount(L, "fw.Properties:createNonRefCounted", argc, 1, luabind::kStaticEnd);
    }
    Properties* tree = nullptr;
    {
        std::string url;
        if (!luaval_to_std_string(L, 2, &url, binding)) {
            tree = nullptr;
        } else {
            tree = Properties::createNonRefCounted(url);
            if (!tree) {
                lua_pushnil(L);
                return 1;
            }
        }
    }
    if (!tree) {
        return luabind::invalidArguments(L, binding);
    }
    // The tree is the script's: collecting its user data deletes it.
    tolua_pushusertype(L, tree, "fw.Properties");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int lua_fw_Properties_collector(lua_State* L)
{
    return luabind::collect<Properties>(L);
}

int lua_fw_FileUtils_getStringFromFile(lua_State* L)
{
    constexpr const char* binding = "lua_fw_FileUtils_getStringFromFile";
    auto self = luabind::self<FileUtils>(L, "fw.FileUtils", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc == 1 && self.get() != FileUtils::getInstance()) {
        return luabind::staleSelf(L, binding);
    }
    __String* contents = nullptr;
    if (argc == 1) {
        std::string path;
        if (luaval_to_std_string(L, 2, &path, binding)) {
            FileUtils* files = FileUtils::getInstance();
            contents = __String::createWithContentsOfFile(files->fullPathForFilename(path));
            if (!contents) {
                lua_pushnil(L);
                return 1;
            }
        }
    }
    if (!contents) {
        return luabind::wrongCount(L, "fw.FileUtils:getStringFromFile", argc, 1, luabind::kLineEnd);
    }
    // Text after a zero byte does not reach the script.
    tolua_pushstring(L, contents->getCString());
    return 1;
}

int lua_fw_UserDefault_getInstance(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return luabind::wrongCount(L, "fw.UserDefault:getInstance", argc, 0, luabind::kLineEnd);
    }
    // The singleton is never the script's: no collection.
    tolua_pushusertype(L, UserDefault::getInstance(), "fw.UserDefault");
    return 1;
}

int lua_fw_Application_isIOS64bit(lua_State* L)
{
    return platformAnswer(L, "fw.Application:isIOS64bit", "lua_fw_Application_isIOS64bit",
                          [](int platform) { return platform == 4 || platform == 5; });
}

int lua_fw_Application_is64BitIOSDevice(lua_State* L)
{
    return platformAnswer(L, "fw.Application:is64BitIOSDevice", "lua_fw_Application_is64BitIOSDevice",
                          [](int platform) { return platform == 3 || platform == 4 || platform == 5; });
}

int lua_fw_GLView_getAllTouches(lua_State* L)
{
    auto view = luabind::self<GLView>(L, "fw.GLView", "lua_fw_GLView_getAllTouches");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return luabind::wrongCount(L, "fw.GLView:getAllTouches", argc, 0, luabind::kMemberEnd);
    }
    const std::vector<Touch*> touches = view->getAllTouches();
    lua_newtable(L);
    int index = 1;
    for (Touch* touch : touches) {
        if (touch) {
            lua_pushinteger(L, index++);
            object_to_luaval<Touch>(L, "fw.Touch", touch);
            lua_rawset(L, -3);
        }
    }
    return 1;
}

int lua_fw_Camera_unproject(lua_State* L)
{
    auto camera = luabind::self<Camera>(L, "fw.Camera", "lua_fw_Camera_unproject");
    const int argc = lua_gettop(L) - 1;
    if (argc == 3) {
        Size viewport;
        Vec3 source;
        Vec3 destination;
        if (!luaval_to_size(L, 2, &viewport, "lua_fw_Camera_unproject") ||
            !luaval_to_vec3(L, 3, &source, "lua_fw_Camera_unproject") ||
            !luaval_to_vec3(L, 4, &destination, "lua_fw_Camera_unproject")) {
            return 0;
        }
        camera->unproject(viewport, &source, &destination);
        vec3_to_luaval(L, destination);
        return 1;
    }
    if (argc == 1) {
        Vec3 source;
        if (!luaval_to_vec3(L, 2, &source, "lua_fw_Camera_unproject")) {
            // The name the scripts have always seen for this failure.
            return luabind::invalidArguments(L, "lua_fw_Camera_project");
        }
        vec3_to_luaval(L, camera->unproject(source));
        return 1;
    }
    return luabind::wrongCount(L, "fw.Camera:unproject", argc, 3, luabind::kMemberEnd);
}

} // namespace fw::luamanual
