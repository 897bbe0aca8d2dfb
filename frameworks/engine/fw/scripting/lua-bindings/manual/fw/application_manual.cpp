// The hand-written methods of fw.Application (auto/data/application.txt):
// the platform questions the engine answers from the target platform.
#include "app/Application.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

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
    luabind::requireCount(L, display, 0, luabind::kMemberEnd);
    tolua_pushboolean(L, accepts(static_cast<int>(application->getTargetPlatform())));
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

} // namespace

TableRows applicationRows()
{
    static const Entry kApplication[] = {
        {"isIOS64bit", lua_fw_Application_isIOS64bit},
        {"is64BitIOSDevice", lua_fw_Application_is64BitIOSDevice},
    };
    static const ClassRow kRows[] = {classRow("fw.Application", kApplication)};
    return tableRows(kRows);
}

} // namespace fw::luamanual
