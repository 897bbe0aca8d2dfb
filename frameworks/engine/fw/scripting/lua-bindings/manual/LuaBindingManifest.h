// What the binding generator emitted for one set of classes, as data: each
// class's names, base and registration, and each method's names, binding
// function, argument counts and argument words. The conformance tests and
// the script-argument sweep walk it.
#pragma once

#include <cstdint>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace fw::luabind {

enum class MethodKind { Member, Static, Constructor };

struct ManifestMethod {
    const char* luaName;    // key in the class table ("new" for the constructor)
    const char* display;    // "fw.Touch:getID"
    const char* binding;    // "lua_fw_Touch_getID"
    lua_CFunction function; // null for a row that is not bound yet
    MethodKind kind;
    bool overloaded;
    uint64_t accepted;   // bit n set: argc n is an accepted count
    int expected;        // the count the wrong-count text names
    const char* ending;  // the wrong-count text's ending
    const char* pending; // why a row is not bound yet; null when bound
    const char* forms;   // each form's required count and argument words: "2:float;float|1:Vec2"
};

struct ManifestClass {
    const char* name;        // "Texture2D"
    const char* luaType;     // "fw.Texture2D"
    const char* base;        // "fw.Ref"; "" for none
    const char* runtimeName; // typeid(T).name() of the native class
    lua_CFunction registration;
    const ManifestMethod* methods;
    int methodCount;
    bool bare = false; // listed in the registration order, bound by no table yet
};

struct Manifest {
    const char* module;           // "fw"
    const char* name;             // the C++ names' part: "fw", or "fw_audioengine" for one part of "fwexp"
    lua_CFunction registration;   // opens the module and registers every class
    const ManifestClass* classes; // in registration order, then those registered outside it
    int classCount;
};

} // namespace fw::luabind
