#include "BindingTestSupport.h"

#include "LuaTestHelpers.h"

#include "lua_probe_auto.hpp"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_auto.hpp"
#include "scripting/lua-bindings/manual/3d/lua_fw_3d_manual.hpp"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"
#include "scripting/lua-bindings/manual/audioengine/lua_audioengine_manual.hpp"
#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"
#include "scripting/lua-bindings/manual/navmesh/lua_fw_navmesh_manual.hpp"
#include "scripting/lua-bindings/manual/physics3d/lua_fw_physics3d_manual.hpp"
#include "scripting/lua-bindings/manual/resonance/lua_resonance_manual.hpp"
#include "scripting/lua-bindings/manual/scenebuilder/lua_fw_scenebuilder_manual.hpp"
#include "scripting/lua-bindings/manual/sinew/lua_fw_sinew_manual.hpp"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

namespace fw::test {

void BindingTest::SetUp()
{
    LuaStackTest::SetUp();
    ASSERT_NE(_stack, nullptr);
    register_all_probe(L());
    // Module fw's simple audio engine, which the application registers first.
    register_resonance_module(L());
    // Module fwexp's audio part, which the application registers.
    register_audioengine_module(L());
    // Module fw's 3D part, which the application registers too.
    register_all_fw_3d_manual(L());
    // Module fw's 3D physics part, which the application registers after it.
    register_all_fw_physics3d_manual(L());
    // Module fw's SceneBuilder part, which the application registers before
    // fwui.
    register_scenebuilder_module(L());
    // Module atl and the layout loader, which the application registers
    // next.
    register_atelier_module(L());
    // Module fwui, which the application registers.
    register_ui_module(L());
    // Module fw's extension part, which the application registers after fwui.
    register_extension_module(L());
    // Module fw's navigation part, which the application registers last.
    register_all_fw_navmesh_manual(L());
    // Module sn, which the application registers after the extension part.
    register_sinew_module(L());
    // Module atl's generated classes, registered into the globals as the
    // application's atelier module does.
    lua_getglobal(L(), "_G");
    register_all_fw_studio(L());
    lua_pop(L(), 1);
    ASSERT_EQ(lua_gettop(L()), 0);
}

std::string BindingTest::attempt(const std::string& code)
{
    lua_settop(L(), 0);
    if (luaL_loadstring(L(), code.c_str()) != 0 || lua_pcall(L(), 0, 1, 0) != 0) {
        const char* message = lua_tostring(L(), -1);
        std::string error = message ? message : "(an error that is no text)";
        lua_settop(L(), 0);
        return error.empty() ? "(an empty error)" : error;
    }
    return "";
}

std::string BindingTest::errorOf(const std::string& code)
{
    std::string error = attempt(code);
    lua_settop(L(), 0);
    return error;
}

double BindingTest::number(const std::string& code)
{
    EXPECT_EQ(attempt(code), "") << code;
    double value = lua_isnumber(L(), -1) ? lua_tonumber(L(), -1) : -12345.0;
    EXPECT_TRUE(lua_isnumber(L(), -1)) << code;
    lua_settop(L(), 0);
    return value;
}

bool BindingTest::boolean(const std::string& code)
{
    EXPECT_EQ(attempt(code), "") << code;
    EXPECT_TRUE(lua_isboolean(L(), -1)) << code;
    bool value = lua_toboolean(L(), -1) != 0;
    lua_settop(L(), 0);
    return value;
}

std::string BindingTest::text(const std::string& code)
{
    EXPECT_EQ(attempt(code), "") << code;
    EXPECT_EQ(lua_type(L(), -1), LUA_TSTRING) << code;
    const char* value = lua_tostring(L(), -1);
    std::string result = value ? value : "";
    lua_settop(L(), 0);
    return result;
}

bool BindingTest::isNil(const std::string& code)
{
    EXPECT_EQ(attempt(code), "") << code;
    bool result = lua_gettop(L()) == 1 && lua_isnil(L(), -1);
    lua_settop(L(), 0);
    return result;
}

void BindingTest::let(const std::string& name, const std::string& code)
{
    ASSERT_EQ(attempt(name + " = " + code), "");
    lua_settop(L(), 0);
}

::testing::AssertionResult BindingTest::raises(const std::string& code, const std::string& text)
{
    return errorEndsWith(errorOf(code), text);
}

std::string wrongCountText(const std::string& display, int argc, int expected, const std::string& ending)
{
    return display + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + ending;
}

} // namespace fw::test
