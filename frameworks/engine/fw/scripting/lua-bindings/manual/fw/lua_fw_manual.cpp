#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

#include <string>

#include "scripting/lua-bindings/auto/fw/textureatlas/lua_fw_textureatlas_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_render_states_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/events_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

void extendClass(lua_State* L, const ClassRow& row)
{
    lua_pushstring(L, row.luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (int i = 0; i < row.count; ++i) {
            const Entry& entry = row.entries[i];
            if (entry.setter) {
                tolua_variable(L, entry.name, entry.function, entry.setter);
                continue;
            }
            lua_pushstring(L, entry.name);
            lua_pushcfunction(L, entry.function);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

void extendClasses(lua_State* L, const ClassRow* rows, int count)
{
    for (int r = 0; r < count; ++r) {
        extendClass(L, rows[r]);
    }
}

void appendMethodNames(std::vector<std::string>* names, const char* luaType, const ClassRow* rows, int count)
{
    for (int r = 0; r < count; ++r) {
        const ClassRow& row = rows[r];
        if (std::string(row.luaType) != luaType) {
            continue;
        }
        for (int i = 0; i < row.count; ++i) {
            const Entry& entry = row.entries[i];
            if (!entry.setter && entry.name[0] != '.') {
                names->emplace_back(entry.name);
            }
        }
    }
}

} // namespace fw::luamanual

namespace {

using fw::luamanual::TableRows;

// Every table file's rows, in registration order. A later row for the same
// class stores after the earlier ones and so wins on a shared name.
TableRows (*const kTables[])() = {
    fw::luamanual::nodeRows,
    fw::luamanual::sceneRows,
    fw::luamanual::layersRows,
    fw::luamanual::menusRows,
    fw::luamanual::schedulerActionsRows,
    fw::luamanual::instantActionsRows,
    fw::luamanual::intervalActionsRows,
    fw::luamanual::splineActionsRows,
    fw::luamanual::transformActionsRows,
    fw::luamanual::drawNodeRows,
    fw::luamanual::spriteRows,
    fw::luamanual::particleSystemRows,
    fw::luamanual::fileUtilsRows,
    fw::luamanual::userDefaultRows,
    fw::luamanual::glProgramRows,
    fw::luamanual::refConsoleTexture2dTouchRows,
    fw::luamanual::spriteBatchNodeRows,
    fw::luamanual::eventsRows,
    fw::luamanual::cameraActionsRows,
    fw::luamanual::gridActionsRows,
    fw::luamanual::motionStreakRows,
    fw::luamanual::atlasNodeRows,
    fw::luamanual::labelRows,
    fw::luamanual::tileMapsRows,
    fw::luamanual::glProgramStateRows,
    fw::luamanual::applicationRows,
    fw::luamanual::textureCacheRows,
    fw::luamanual::directorGlviewRows,
    fw::luamanual::cameraRows,
    fw::luamanual::propertiesRows,
    fw::luamanual::polygonRows,
};

} // namespace

namespace fw::luamanual {

std::vector<std::string> handWrittenNames(const char* luaType)
{
    std::vector<std::string> names;
    for (TableRows (*rowsOf)() : kTables) {
        const TableRows table = rowsOf();
        appendMethodNames(&names, luaType, table.rows, table.count);
    }
    return names;
}

bool isHandWritten(const char* luaType, const char* name)
{
    for (const std::string& known : handWrittenNames(luaType)) {
        if (known == name) {
            return true;
        }
    }
    return false;
}

} // namespace fw::luamanual

namespace {

// What the render states hand out beside themselves, registered into module
// fw so that their getters push it as what it is.
void registerRenderStateParts(lua_State* L)
{
    fw::luabind::openModule(L, "fw");
    lua_register_fw_StateBlock(L);
    lua_register_fw_VertexAttribBinding(L);
    fw::luabind::closeModule(L, "fw");
}

} // namespace

int register_core_manual_bindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    // Registered before any script runs, so that the getters of the atlas
    // owners and of the render states push what they hand out as what it is.
    register_all_fw_textureatlas(L);
    registerRenderStateParts(L);
    for (TableRows (*rowsOf)() : kTables) {
        const TableRows table = rowsOf();
        fw::luamanual::extendClasses(L, table.rows, table.count);
    }
    fw::luamanual::registerScriptListenerTypes();
    return 0;
}
