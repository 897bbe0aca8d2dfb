// The mechanics shared by every generated class binding: finding the object a
// member call is made on, the argument wrappers that let one converted value
// meet the native parameter it is passed to, the result pushes, the object
// made by a constructor binding, the two error texts and the registration of
// a class with its entries in the type-name maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw::luabind {

// The object pointer a tolua++ user data holds, as T. Engine objects are
// pushed as their Ref address, so they are cast back through Ref.
template <class T>
T* fromUserPointer(void* raw)
{
    if constexpr (std::is_base_of<Ref, T>::value) {
        return static_cast<T*>(static_cast<Ref*>(raw));
    } else {
        return static_cast<T*>(raw);
    }
}

template <class T>
void* toUserPointer(T* object)
{
    if constexpr (std::is_base_of<Ref, T>::value) {
        return static_cast<Ref*>(object);
    } else {
        return static_cast<void*>(object);
    }
}

// The object of a member call, as the user data holds it. It is cast to T
// only when used, so a binding that fails before its native call never
// touches the object.
template <class T>
class Self {
public:
    explicit Self(void* raw) : _raw(raw) {}
    T* get() const { return fromUserPointer<T>(_raw); }
    T* operator->() const { return get(); }

private:
    void* _raw;
};

// The object of a member call at index 1, or null. A table whose
// ".c_instance" holds the user data stands for it and is replaced by it at
// index 1, so a method without a result returns the user data. Anything that
// is not a live object of luaType (or of a class derived from it) gives null:
// a wrong value there would be used as the wrong type, and a released
// object's user data holds null. A method registered through
// registerClassNamed remembers the metatables that passed, so the same class
// of object passes the next time by a comparison of metatable pointers
// rather than tolua++'s test by type names.
void* receiver(lua_State* L, const char* luaType);

// Finds the object of a member call (see receiver) or raises.
template <class T>
Self<T> self(lua_State* L, const char* luaType, const char* binding)
{
    if (void* raw = receiver(L, luaType)) {
        return Self<T>(raw);
    }
    luaL_error(L, "invalid 'self' in function '%s'", binding);
    return Self<T>(nullptr);
}

// A member call on an object that is no longer the one the class stands for
// (a singleton replaced since the script got it): refused like a dead object.
inline int staleSelf(lua_State* L, const char* binding)
{
    return luaL_error(L, "invalid 'self' in function '%s'", binding);
}

// An `int` argument. It meets an int parameter as it is, an enumeration
// parameter as that enumeration and a 16-bit parameter as its low 16 bits,
// so one converted number serves them all.
struct Int {
    int value = 0;
    operator int() const { return value; }
    template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
    operator E() const
    {
        return static_cast<E>(value);
    }
};

// The strings that `string` arguments borrow: one stack per thread, whose
// strings keep the room earlier calls grew (up to a limit). take() hands out
// the next string (empty), give() puts one back; a string is moved, never
// copied, so neither allocates once the stack is as deep as the calls nest.
std::string takeArgumentString();
void giveArgumentString(std::string&& text);

// A `string` argument: a std::string for string parameters and its
// characters for a `const char*` parameter. A native pair of overloads on both
// takes the std::string one. Its storage is borrowed from the thread's
// argument strings, so a call with a text longer than a string holds inline
// (a label's every-frame text) allocates nothing once an earlier call has
// grown that room; calls nested through a script callback borrow others.
struct Str : std::string {
    Str() : std::string(takeArgumentString()) {}
    ~Str() { giveArgumentString(std::move(*this)); }
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;

    operator const char*() const { return c_str(); }
};

// `unsigned char` arguments (opacities) are converted as 16 bits and keep the
// low byte, so 300 passes as 44.
inline unsigned char lowByte(uint16_t value)
{
    return static_cast<unsigned char>(value & 0xFFu);
}

// ---- Results ---------------------------------------------------------------

template <class N>
lua_Number number(N value)
{
    if constexpr (std::is_enum<N>::value) {
        return static_cast<lua_Number>(static_cast<std::underlying_type_t<N>>(value));
    } else {
        return static_cast<lua_Number>(value);
    }
}

// Up to the first zero byte, as tolua++ pushes strings.
inline void pushString(lua_State* L, const std::string& text)
{
    tolua_pushstring(L, text.c_str());
}
// Nil for a null text.
inline void pushString(lua_State* L, const char* text)
{
    if (text) {
        tolua_pushstring(L, text);
    } else {
        lua_pushnil(L);
    }
}

// An object result, as its dynamic type when that is registered and as
// luaType otherwise; nil for null.
template <class T>
void pushObject(lua_State* L, const char* luaType, T* object)
{
    if constexpr (std::is_base_of<Ref, T>::value) {
        object_to_luaval<T>(L, luaType, object);
    } else {
        object_to_luaval_nonref<T>(L, luaType, object);
    }
}

// A list of engine objects as an array, in order, each pushed as pushObject
// does; null entries take no index.
template <class List>
void pushObjectList(lua_State* L, const char* luaType, const List& objects)
{
    lua_newtable(L);
    int index = 1;
    for (auto* object : objects) {
        if (object) {
            lua_pushinteger(L, index++);
            object_to_luaval(L, luaType, object);
            lua_rawset(L, -3);
        }
    }
}

// Points as an array of {x, y} tables.
inline void pushPointList(lua_State* L, const std::vector<fw::Vec2>& points)
{
    vec2_array_to_luaval(L, points.data(), static_cast<int>(points.size()));
}

// The points an object holds (its getControlPoints()); nil when there is no
// object, so a script can tell "no list" from an empty one.
template <class Holder>
void pushPointList(lua_State* L, const Holder* holder)
{
    if (!holder) {
        lua_pushnil(L);
        return;
    }
    pushPointList(L, holder->getControlPoints());
}

// Tells the classes' method lookup (see registerClassNamed) that the user
// data at `index` may have been given a peer table, or lost it, by other
// means than a field store, tolua.setpeer or keepAlive: any C code that sets
// a user data's environment calls it afterwards.
void notePeer(lua_State* L, int index);

// Makes the user data at `index` keep the value at `owner` alive for as long
// as it lives, through its peer table: an object that belongs to another (a
// child namespace to its tree) must not outlive its owner's user data. The
// key is an address, which no script field can name; a caller that keeps
// something else alive beside the owner names its own.
inline void keepAlive(lua_State* L, int index, int owner, const void* key = nullptr)
{
    static const char ownerKey = 0;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    owner = owner < 0 ? lua_gettop(L) + owner + 1 : owner;
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawequal(L, index, owner)) {
        return;
    }
    lua_getfenv(L, index);
    // A user data without fields of its own shares the registry as its peer.
    if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, index);
    }
    lua_pushlightuserdata(L, const_cast<void*>(key != nullptr ? key : &ownerKey));
    lua_pushvalue(L, owner);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    notePeer(L, index);
}

// Lets go of an object that is not reference counted and is about to die or
// leave the scripts' reach: the user data tolua++ keeps for its address (in
// the cache of luaType's class family) holds null from then on, so a script
// that kept it is refused rather than reaching freed memory, and a later
// object at that address gets a user data of its own.
void forgetUserData(lua_State* L, void* object, const char* luaType);

// The Lua states that registered bindings handing out such objects, so that
// an object's death can be told to each of them (see forgetUserData). Make
// one with `new` and never delete it: a state may close during the process's
// exit, after static objects are gone.
class WatchedStates {
public:
    // Lists L until it closes; once per state.
    void watch(lua_State* L);
    // Forgets the object's user data in every listed state.
    void forget(void* object, const char* luaType) const;

private:
    static int unwatch(lua_State* L);
    std::vector<lua_State*> _states;
};

// ---- Constructor binding "new" ---------------------------------------------

// The collector of a class that is not reference counted: the user data that
// "new" made owns its object, so the object's destructor runs when Lua
// collects it (tolua++'s own collector would only free the memory).
template <class T>
int collect(lua_State* L)
{
    delete fromUserPointer<T>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// The collector a class registers: collect<T> when its user data can own a
// native object, none for reference-counted classes (the engine owns those).
template <class T>
constexpr lua_CFunction collectorFor()
{
    if constexpr (std::is_base_of<Ref, T>::value) {
        return nullptr;
    } else {
        return &collect<T>;
    }
}

// Pushes an object that a constructor binding allocated. A reference-counted
// one goes into the autorelease pool (it lives to the end of the frame unless
// retained) and is pushed as its one user data; another is pushed as a new
// user data that Lua's collection deletes.
template <class T>
int pushNew(lua_State* L, T* object, const char* luaType)
{
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    if constexpr (std::is_base_of<Ref, T>::value) {
        Ref* ref = object;
        ref->autorelease();
        toluafix_pushusertype_fwobject(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, luaType);
    } else {
        tolua_pushusertype(L, toUserPointer(object), luaType);
        tolua_register_gc(L, lua_gettop(L));
    }
    return 1;
}

// ---- Errors ----------------------------------------------------------------
// Raised by the binding's outer frame, after the conversion temporaries are
// gone; neither returns.

// The endings of the wrong-count text: member, constructor and overloaded
// member bindings; static bindings with one signature; overloaded statics.
// Every binding, generated or hand-written, raises that text through
// wrongCount.
inline constexpr const char* kMemberEnd = " \n";
inline constexpr const char* kStaticEnd = "\n ";
inline constexpr const char* kStaticOverloadEnd = "";
// Endings only hand-written bindings have, kept as scripts have always seen
// them: a line break alone (most of their handler registrations and statics)
// and nothing at all.
inline constexpr const char* kLineEnd = "\n";
inline constexpr const char* kNoEnd = "";

inline int wrongCount(lua_State* L, const char* display, int argc, int expected, const char* ending)
{
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d%s", display, argc, expected, ending);
}

// The arguments of a call after the object or class table it is made on.
inline int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// wrongCount's error unless the call has `expected` arguments after the
// object or class table it is made on.
inline void requireCount(lua_State* L, const char* display, int expected, const char* ending)
{
    const int argc = argumentCount(L);
    if (argc != expected) {
        wrongCount(L, display, argc, expected, ending);
    }
}

// The same for the bindings whose count error has a text of its own: `format`
// takes the names given, then the count found and the one expected.
template <class... Names>
void requireCountText(lua_State* L, int expected, const char* format, Names... names)
{
    const int argc = argumentCount(L);
    if (argc != expected) {
        luaL_error(L, format, names..., argc, expected);
    }
}

inline int invalidArguments(lua_State* L, const char* binding)
{
    return luaL_error(L, "invalid arguments in function '%s'", binding);
}

// A method without arguments whose result is a list of engine objects: a
// copy of the list that `list` gives for the object, pushed as pushObjectList
// pushes it (the table takes no extra reference to them).
template <class T, class List>
int pushListResult(lua_State* L, const char* luaType, const char* binding, const char* display, const char* itemType,
                   List list)
{
    auto object = self<T>(L, luaType, binding);
    requireCount(L, display, 0, kMemberEnd);
    const auto objects = list(object.get());
    pushObjectList(L, itemType, objects);
    return 1;
}

// ---- Registration ----------------------------------------------------------

struct Method {
    const char* name;
    lua_CFunction function;
};

// Declares the user type, makes its class table under the open module with
// its base (empty for none) and its collector (collect<T> for a class that is
// not reference counted and has a constructor binding, else null), stores the
// methods in order and files the class under runtimeName (the run-time type
// name its objects have) in the type map and under name in the class-name
// map. A class that is not bound yet registers this way with no methods, so
// that classes deriving from it link to it and its objects are typed as it.
//
// Two things make a member call cheaper than tolua++ alone would: each
// method is stored with the class's receiver memory (see receiver), and the
// class table's index metamethod is written in Lua, so that LuaJIT compiles
// the lookup into the calling code: a method the class inherits is found by
// plain table reads up the class tables, with the answers tolua++'s own
// gives (the object's peer table first; methods added to or replaced in any
// class later are seen at once).
int registerClassNamed(lua_State* L, const char* name, const char* luaType, const char* base, const char* runtimeName,
                       lua_CFunction collector, const Method* methods, int count);

template <class T>
int registerClass(lua_State* L, const char* name, const char* luaType, const char* base, lua_CFunction collector,
                  const Method* methods, int count)
{
    return registerClassNamed(L, name, luaType, base, typeid(T).name(), collector, methods, count);
}

// Pushes the registry's table of that name, made and filed there first when
// the state has none.
void pushRegistryTable(lua_State* L, const char* name);

// Opens tolua's root module and, with a name, the module of that name inside
// it (made when missing), so that the classes and functions registered next
// land there. closeModule, given the same name, ends what openModule began.
void openModule(lua_State* L, const char* name);
void closeModule(lua_State* L, const char* name);

// Stores each function as the global of its name, in order.
void setGlobalFunctions(lua_State* L, const luaL_Reg* functions, size_t count);

template <size_t N>
void setGlobalFunctions(lua_State* L, const luaL_Reg (&functions)[N])
{
    setGlobalFunctions(L, functions, N);
}

// Registers one module of bindings: runs the steps in order with the globals
// table on the stack, and puts the stack back after each; a state whose
// globals are not a table gets nothing. 1, or 0 for no state.
int registerModule(lua_State* L, std::initializer_list<lua_CFunction> steps);

} // namespace fw::luabind
