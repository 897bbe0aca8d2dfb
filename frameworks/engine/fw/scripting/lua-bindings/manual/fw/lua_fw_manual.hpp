// The hand-written methods of module "fw" that scripts reach through the class
// tables: handlers given as Lua functions, several results, argument forms
// and texts the binding tables cannot state. register_core_manual_bindings
// stores them after the generated ones.
//
// Where they live: the hand-written functions of the classes that
// auto/data/<table>.txt binds are in manual/fw/<table>_manual.cpp (and what
// the table's rows or other files call is declared in <table>_manual.hpp),
// which gives them to the registrar as <table>Rows() below. Helpers that
// several tables share are in the lua_fw_*.hpp files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// One name stored into a class table: a function (a method, or the class's
// ".collector"), or, with a setter, a field whose getter is the function.
struct Entry {
    const char* name;
    lua_CFunction function;
    lua_CFunction setter = nullptr;
};

// One row of the registrar: every entry goes into the class table of luaType,
// in order, when that table exists.
struct ClassRow {
    const char* luaType;
    const Entry* entries;
    int count;
};

template <size_t N>
constexpr ClassRow classRow(const char* luaType, const Entry (&entries)[N])
{
    return ClassRow{luaType, entries, static_cast<int>(N)};
}

// The rows of one table file, one per class that has hand-written entries.
struct TableRows {
    const ClassRow* rows;
    int count;
};

template <size_t N>
constexpr TableRows tableRows(const ClassRow (&rows)[N])
{
    return TableRows{rows, static_cast<int>(N)};
}

// The rows of a table file whose one hand-written entry is luaType's method
// `name`.
template <lua_CFunction function>
TableRows oneMethodRows(const char* luaType, const char* name)
{
    static const Entry entries[] = {{name, function}};
    static const ClassRow rows[] = {classRow(luaType, entries)};
    return tableRows(rows);
}

// Each table file's rows, in the order the registrar stores them.
TableRows nodeRows();
TableRows sceneRows();
TableRows layersRows();
TableRows menusRows();
TableRows schedulerActionsRows();
TableRows instantActionsRows();
TableRows intervalActionsRows();
TableRows splineActionsRows();
TableRows transformActionsRows();
TableRows drawNodeRows();
TableRows spriteRows();
TableRows particleSystemRows();
TableRows fileUtilsRows();
TableRows userDefaultRows();
TableRows glProgramRows();
TableRows refConsoleTexture2dTouchRows();
TableRows spriteBatchNodeRows();
TableRows eventsRows();
TableRows cameraActionsRows();
TableRows gridActionsRows();
TableRows motionStreakRows();
TableRows atlasNodeRows();
TableRows labelRows();
TableRows tileMapsRows();
TableRows glProgramStateRows();
TableRows applicationRows();
TableRows textureCacheRows();
TableRows directorGlviewRows();
TableRows cameraRows();
TableRows propertiesRows();
TableRows polygonRows();

// Stores a row's functions into its class table (raw sets, so an existing name
// is overwritten) and its fields into the table's field getters and setters;
// a class without a table is skipped silently.
void extendClass(lua_State* L, const ClassRow& row);

// extendClass for each row, in order.
void extendClasses(lua_State* L, const ClassRow* rows, int count);

template <size_t N>
void extendClasses(lua_State* L, const ClassRow (&rows)[N])
{
    extendClasses(L, rows, static_cast<int>(N));
}

// A registration step that stores the rows, for registerModule to run after
// a module's generated bindings.
template <auto& rows>
int extendWith(lua_State* L)
{
    extendClasses(L, rows);
    return 0;
}

// Appends to names the method names that the rows store into luaType's class
// table, in order: fields and the collector are not methods.
void appendMethodNames(std::vector<std::string>* names, const char* luaType, const ClassRow* rows, int count);

template <size_t N>
std::vector<std::string> methodNames(const char* luaType, const ClassRow (&rows)[N])
{
    std::vector<std::string> names;
    appendMethodNames(&names, luaType, rows, static_cast<int>(N));
    return names;
}

// The method names register_core_manual_bindings stores into luaType's class
// table, in registration order; what it holds there replaces any generated
// method. Fields and the collector are not methods and are not listed.
std::vector<std::string> handWrittenNames(const char* luaType);
bool isHandWritten(const char* luaType, const char* name);

} // namespace fw::luamanual

int register_core_manual_bindings(lua_State* L);
