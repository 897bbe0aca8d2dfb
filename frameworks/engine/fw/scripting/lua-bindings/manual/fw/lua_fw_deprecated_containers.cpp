// FWArray and FWString: the engine's older retaining array and string objects
// as scripts of the older interface use them. Every function checks its
// arguments' types in order and raises "#ferror in function 'NAME'." on the
// first that fails; a member called on a released object raises the
// invalid-'self' text.
#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "base/fwArray.h"
#include "base/fwString.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_deprecated_manual.hpp"

namespace fw::luamanual {

namespace {

// These names serve as the class names given to tolua at registration, as the types the checks ask
// for and as the types objects are pushed with, so the three uses must keep agreeing.
constexpr const char* kArray = "FWArray";
constexpr const char* kString = "FWString";

// Checks the arguments from index `first` on: n number, s string, b optional
// boolean, r engine object (fw.Ref), a FWArray; then that nothing follows.
bool checkRest(lua_State* L, int first, const char* kinds, tolua_Error* err)
{
    // The letters and the Lua indices advance together: with "rn" from index 2, r is tested at 2,
    // n at 3, and index 4 must then be empty.
    int lo = first;
    for (const char* kind = kinds; *kind; ++kind, ++lo) {
        bool ok = false;
        switch (*kind) {
        case 'r':
            ok = tolua_isusertype(L, lo, "fw.Ref", 0, err) != 0;
            break;
        case 'a':
            ok = tolua_isusertype(L, lo, kArray, 0, err) != 0;
            break;
        // Must be caught before the default branch, because checkArgument reads a lower-case b as
        // a required boolean, while here the flag may be left out.
        case 'b':
            ok = tolua_isboolean(L, lo, 1, err) != 0;
            break;
        // The letters n and s keep their meaning from checkArgument and are required arguments.
        default:
            ok = checkArgument(L, lo, *kind, err);
            break;
        }
        if (!ok) {
            return false;
        }
    }
    // An optional flag that was left out still moves the index on, so "nb" from index 2 looks for
    // extra arguments at 4 whether or not the flag was given.
    return tolua_isnoobj(L, lo, err) != 0;
}

// Raises the failure text of `name` (does not return).
void fail(lua_State* L, const char* name, tolua_Error* err)
{
    // A plain array needs no destructor, which matters because raising a Lua error can leave by
    // longjmp. The fixed text takes 23 characters, so a name of up to 72 fits and a longer one is
    // cut by snprintf.
    char text[96];
    std::snprintf(text, sizeof(text), "#ferror in function '%s'.", name);
    raiseFailure(L, text, err);
}

// A class function's checks: the class table of `type` at index 1.
void classCall(lua_State* L, const char* type, const char* name, const char* kinds)
{
    tolua_Error err;
    // The receiver is tested first and the tests stop at the first failure, so err describes the
    // leftmost bad argument.
    if (!tolua_isusertable(L, 1, type, 0, &err) || !checkRest(L, 2, kinds, &err)) {
        fail(L, name, &err);
    }
}

// A member function's checks, then its object: raises for a null one.
template <class T>
T* member(lua_State* L, const char* selfType, const char* name, const char* kinds)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, selfType, 0, &err) || !checkRest(L, 2, kinds, &err)) {
        fail(L, name, &err);
    }
    // The stored pointer is read as a Ref and then cast down to T. Neither static cast checks
    // anything at run time, so the type test above must name the Lua type that stands for T.
    auto* self = static_cast<T*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
    // The type test can pass for an object that was already released, whose pointer reads as null.
    // luaL_error does not return, so callers may use the result without a null test of their own.
    if (!self) {
        luaL_error(L, "invalid 'self' in function '%s'", name);
    }
    return self;
}

// Reads the pointer without testing its type, so the index must have passed an r or a check first.
Ref* objectAt(lua_State* L, int lo)
{
    return static_cast<Ref*>(tolua_tousertype(L, lo, nullptr));
}

__Array* arrayAt(lua_State* L, int lo)
{
    return static_cast<__Array*>(objectAt(L, lo));
}

// Indices and capacities: truncated to unsigned integers.
int64_t indexAt(lua_State* L, int lo)
{
    // Clamping comes before any use as an index: 2.9 gives 2, -1 and NaN give 0, and anything
    // above 4294967295 gives 4294967295. The signed 64-bit result holds that whole range, so no
    // index turns negative on the way.
    return toUnsigned(lua_tonumber(L, lo));
}

bool releaseAt(lua_State* L, int lo)
{
    // The last argument is the default, so a call that leaves the flag out reads as true;
    // removeLastObject() and removeLastObject(true) do the same.
    return tolua_toboolean(L, lo, 1) != 0;
}

int pushArray(lua_State* L, __Array* array)
{
    // Null must be turned away before the push, which reads the object's _ID and takes the address
    // of its _luaID.
    if (!array) {
        lua_pushnil(L);
        return 1;
    }
    toluafix_pushusertype_fwobject(L, static_cast<int>(array->_ID), &array->_luaID, array, kArray);
    return 1;
}

int pushString(lua_State* L, __String* string)
{
    if (!string) {
        lua_pushnil(L);
        return 1;
    }
    toluafix_pushusertype_fwobject(L, static_cast<int>(string->_ID), &string->_luaID, string, kString);
    return 1;
}

// An element as its dynamic type.
int pushElement(lua_State* L, Ref* object)
{
    object_to_luaval<Ref>(L, "fw.Ref", object);
    return 1;
}

// ---- FWArray -----------------------------------------------------------------------

int arrayCreate(lua_State* L)
{
    // Empty kinds still test the receiver and the end of the list, so FWArray:create() passes and
    // FWArray:create(1) raises.
    classCall(L, kArray, "create", "");
    return pushArray(L, __Array::create());
}

int arrayCreateWithObject(lua_State* L)
{
    classCall(L, kArray, "createWithObject", "r");
    return pushArray(L, __Array::createWithObject(objectAt(L, 2)));
}

int arrayCreateWithArray(lua_State* L)
{
    classCall(L, kArray, "createWithArray", "a");
    return pushArray(L, __Array::createWithArray(arrayAt(L, 2)));
}

int arrayCreateWithCapacity(lua_State* L)
{
    classCall(L, kArray, "createWithCapacity", "n");
    // A script may ask for any number, so the request is limited before it reaches the array: 1e12
    // becomes 4294967295 in indexAt and then at most kMaxArrayCapacity. std::min needs both values
    // to be of one type, here int64_t.
    return pushArray(L, __Array::createWithCapacity(std::min(indexAt(L, 2), kMaxArrayCapacity)));
}

int arrayCreateWithContentsOfFile(lua_State* L)
{
    classCall(L, kArray, "createWithContentsOfFile", "s");
    return pushArray(L, __Array::createWithContentsOfFile(lua_tostring(L, 2)));
}

int arrayCount(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(member<__Array>(L, kArray, "count", "")->count()));
    return 1;
}

int arrayCapacity(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(member<__Array>(L, kArray, "capacity", "")->capacity()));
    return 1;
}

// Counted from 0; an absent object gives -1 as an unsigned 32-bit number.
int arrayIndexOfObject(lua_State* L)
{
    __Array* self = member<__Array>(L, kArray, "indexOfObject", "r");
    // The cast turns -1 into 4294967295, so a script looking for "not found" has to compare with
    // that number and not with -1.
    lua_pushnumber(L, static_cast<uint32_t>(self->getIndexOfObject(objectAt(L, 2))));
    return 1;
}

int arrayObjectAtIndex(lua_State* L)
{
    __Array* self = member<__Array>(L, kArray, "objectAtIndex", "n");
    return pushElement(L, self->getObjectAtIndex(indexAt(L, 2)));
}

int arrayLastObject(lua_State* L)
{
    __Array* self = member<__Array>(L, kArray, "lastObject", "");
    // The count is tested first because an empty array would otherwise ask for index -1. With
    // three elements the index is 2, as positions count from 0 and not from 1 as in Lua tables.
    return pushElement(L, self->count() > 0 ? self->getObjectAtIndex(self->count() - 1) : nullptr);
}

int arrayRandomObject(lua_State* L)
{
    return pushElement(L, member<__Array>(L, kArray, "randomObject", "")->getRandomObject());
}

int arrayIsEqualToArray(lua_State* L)
{
    __Array* self = member<__Array>(L, kArray, "isEqualToArray", "a");
    lua_pushboolean(L, self->isEqualToArray(arrayAt(L, 2)));
    return 1;
}

int arrayContainsObject(lua_State* L)
{
    __Array* self = member<__Array>(L, kArray, "containsObject", "r");
    lua_pushboolean(L, self->containsObject(objectAt(L, 2)));
    return 1;
}

int arrayAddObject(lua_State* L)
{
    // From C++17 on, the expression before the arrow is evaluated before the call's arguments. So
    // member() has checked every argument by the time objectAt makes its unchecked cast; the other
    // one-line bindings below depend on the same order.
    member<__Array>(L, kArray, "addObject", "r")->addObject(objectAt(L, 2));
    return 0;
}

int arrayAddObjectsFromArray(lua_State* L)
{
    member<__Array>(L, kArray, "addObjectsFromArray", "a")->addObjectsFromArray(arrayAt(L, 2));
    return 0;
}

int arrayInsertObject(lua_State* L)
{
    // The object comes first and the index second, the reverse of replaceObjectAtIndex, and the
    // kinds string must follow the order in which the indices are read.
    member<__Array>(L, kArray, "insertObject", "rn")->insertObject(objectAt(L, 2), indexAt(L, 3));
    return 0;
}

int arrayRemoveLastObject(lua_State* L)
{
    member<__Array>(L, kArray, "removeLastObject", "b")->removeLastObject(releaseAt(L, 2));
    return 0;
}

int arrayRemoveObject(lua_State* L)
{
    member<__Array>(L, kArray, "removeObject", "rb")->removeObject(objectAt(L, 2), releaseAt(L, 3));
    return 0;
}

int arrayRemoveObjectAtIndex(lua_State* L)
{
    // The flag is at index 3 here and at index 2 in removeLastObject, since it follows whatever
    // the function needs to find the element.
    member<__Array>(L, kArray, "removeObjectAtIndex", "nb")->removeObjectAtIndex(indexAt(L, 2), releaseAt(L, 3));
    return 0;
}

int arrayRemoveObjectsInArray(lua_State* L)
{
    member<__Array>(L, kArray, "removeObjectsInArray", "a")->removeObjectsInArray(arrayAt(L, 2));
    return 0;
}

int arrayRemoveAllObjects(lua_State* L)
{
    member<__Array>(L, kArray, "removeAllObjects", "")->removeAllObjects();
    return 0;
}

int arrayFastRemoveObject(lua_State* L)
{
    member<__Array>(L, kArray, "fastRemoveObject", "r")->fastRemoveObject(objectAt(L, 2));
    return 0;
}

int arrayFastRemoveObjectAtIndex(lua_State* L)
{
    member<__Array>(L, kArray, "fastRemoveObjectAtIndex", "n")->fastRemoveObjectAtIndex(indexAt(L, 2));
    return 0;
}

int arrayExchangeObject(lua_State* L)
{
    member<__Array>(L, kArray, "exchangeObject", "rr")->exchangeObject(objectAt(L, 2), objectAt(L, 3));
    return 0;
}

int arrayExchangeObjectAtIndex(lua_State* L)
{
    member<__Array>(L, kArray, "exchangeObjectAtIndex", "nn")->exchangeObjectAtIndex(indexAt(L, 2), indexAt(L, 3));
    return 0;
}

int arrayReverseObjects(lua_State* L)
{
    member<__Array>(L, kArray, "reverseObjects", "")->reverseObjects();
    return 0;
}

int arrayReduceMemoryFootprint(lua_State* L)
{
    member<__Array>(L, kArray, "reduceMemoryFootprint", "")->reduceMemoryFootprint();
    return 0;
}

int arrayReplaceObjectAtIndex(lua_State* L)
{
    // Reads the index at 2, the new object at 3 and the optional flag at 4, matching the three
    // letters one for one.
    member<__Array>(L, kArray, "replaceObjectAtIndex", "nrb")
        ->replaceObjectAtIndex(indexAt(L, 2), objectAt(L, 3), releaseAt(L, 4));
    return 0;
}

// ---- FWString ------------------------------------------------------------------------

// The member checks take "const FWString", which every FWString passes.
constexpr const char* kConstString = "const FWString";

int stringIntValue(lua_State* L)
{
    lua_pushnumber(L, member<__String>(L, kConstString, "intValue", "")->intValue());
    return 1;
}

int stringUintValue(lua_State* L)
{
    lua_pushnumber(L, member<__String>(L, kConstString, "uintValue", "")->uintValue());
    return 1;
}

int stringFloatValue(lua_State* L)
{
    lua_pushnumber(L, member<__String>(L, kConstString, "floatValue", "")->floatValue());
    return 1;
}

int stringDoubleValue(lua_State* L)
{
    lua_pushnumber(L, member<__String>(L, kConstString, "doubleValue", "")->doubleValue());
    return 1;
}

int stringBoolValue(lua_State* L)
{
    lua_pushboolean(L, member<__String>(L, kConstString, "boolValue", "")->boolValue());
    return 1;
}

int stringGetCString(lua_State* L)
{
    // lua_pushstring makes Lua's own copy, so the result stays valid after the string object is
    // gone. It copies up to the first zero byte.
    lua_pushstring(L, member<__String>(L, kConstString, "getCString", "")->getCString());
    return 1;
}

int stringLength(lua_State* L)
{
    lua_pushnumber(L, member<__String>(L, kConstString, "length", "")->length());
    return 1;
}

int stringCompare(lua_State* L)
{
    __String* self = member<__String>(L, kConstString, "compare", "s");
    // The argument is passed as a pointer without its length, so text after a zero byte inside a
    // Lua string takes no part in the comparison.
    lua_pushnumber(L, self->compare(lua_tostring(L, 2)));
    return 1;
}

// Takes any engine object: only a string object of the same text is equal.
int stringIsEqual(lua_State* L)
{
    // Of the member functions here, this one tests its receiver for the plain type and not for the
    // const one.
    __String* self = member<__String>(L, kString, "isEqual", "r");
    lua_pushboolean(L, self->isEqual(objectAt(L, 2)));
    return 1;
}

int stringCreate(lua_State* L)
{
    classCall(L, kString, "create", "s");
    // Passed as a zero-ended pointer with no length, so a Lua string holding a zero byte is cut
    // there.
    return pushString(L, __String::create(lua_tostring(L, 2)));
}

// The first `length` bytes of the data, never more than it holds, up to the
// first zero byte among them.
int stringCreateWithData(lua_State* L)
{
    classCall(L, kString, "createWithData", "sn");
    size_t size = 0;
    // The bytes belong to Lua and stay valid while the argument is on the stack, which covers the
    // call below.
    const char* data = lua_tolstring(L, 2, &size);
    // Asking for 10 bytes of "abc" gives 3, for 2.7 gives 2 and for -1 gives 0, so the read never
    // runs past the Lua string. The template argument is spelled out because the two values differ
    // in type.
    const size_t length = std::min<size_t>(toUnsigned(lua_tonumber(L, 3)), size);
    return pushString(L, __String::createWithData(reinterpret_cast<const unsigned char*>(data), length));
}

int stringCreateWithContentsOfFile(lua_State* L)
{
    classCall(L, kString, "createWithContentsOfFile", "s");
    return pushString(L, __String::createWithContentsOfFile(lua_tostring(L, 2)));
}

} // namespace

// Its base names a type that nothing declares, so an FWArray answers none of
// fw.Ref's functions. Both classes are entered in the type-name maps, so an
// array's elements arrive as the older objects they are (and casts to them
// can be checked).
void registerFWArray(lua_State* L)
{
    // The first name is the one scripts see and the second is the type the checks ask for. The
    // call has to come before tolua_beginmodule, which opens the class table it creates.
    tolua_cclass(L, kArray, kArray, "FWObject", nullptr);
    // The key is the C++ type's run-time name, so it is matched by what an object really is and
    // not by the pointer type it is held through.
    g_luaType[typeid(__Array).name()] = kArray;
    tolua_beginmodule(L, kArray);
    // Each function repeats its script name in its own check for the error text, so a rename has
    // to be made here and there.
    tolua_function(L, "create", arrayCreate);
    tolua_function(L, "createWithObject", arrayCreateWithObject);
    tolua_function(L, "createWithArray", arrayCreateWithArray);
    tolua_function(L, "createWithCapacity", arrayCreateWithCapacity);
    tolua_function(L, "createWithContentsOfFile", arrayCreateWithContentsOfFile);
    tolua_function(L, "count", arrayCount);
    tolua_function(L, "capacity", arrayCapacity);
    tolua_function(L, "indexOfObject", arrayIndexOfObject);
    tolua_function(L, "objectAtIndex", arrayObjectAtIndex);
    tolua_function(L, "lastObject", arrayLastObject);
    tolua_function(L, "randomObject", arrayRandomObject);
    tolua_function(L, "isEqualToArray", arrayIsEqualToArray);
    tolua_function(L, "containsObject", arrayContainsObject);
    tolua_function(L, "addObject", arrayAddObject);
    tolua_function(L, "addObjectsFromArray", arrayAddObjectsFromArray);
    tolua_function(L, "insertObject", arrayInsertObject);
    tolua_function(L, "removeLastObject", arrayRemoveLastObject);
    tolua_function(L, "removeObject", arrayRemoveObject);
    tolua_function(L, "removeObjectAtIndex", arrayRemoveObjectAtIndex);
    tolua_function(L, "removeObjectsInArray", arrayRemoveObjectsInArray);
    tolua_function(L, "removeAllObjects", arrayRemoveAllObjects);
    tolua_function(L, "fastRemoveObject", arrayFastRemoveObject);
    tolua_function(L, "fastRemoveObjectAtIndex", arrayFastRemoveObjectAtIndex);
    tolua_function(L, "exchangeObject", arrayExchangeObject);
    tolua_function(L, "exchangeObjectAtIndex", arrayExchangeObjectAtIndex);
    tolua_function(L, "reverseObjects", arrayReverseObjects);
    tolua_function(L, "reduceMemoryFootprint", arrayReduceMemoryFootprint);
    tolua_function(L, "replaceObjectAtIndex", arrayReplaceObjectAtIndex);
    // Pairs with tolua_beginmodule, which left the class table on the Lua stack; without it, later
    // registrations would land in the wrong table.
    tolua_endmodule(L);
}

void registerFWString(lua_State* L)
{
    tolua_cclass(L, kString, kString, "fw.Ref", nullptr);
    g_luaType[typeid(__String).name()] = kString;
    tolua_beginmodule(L, kString);
    tolua_function(L, "intValue", stringIntValue);
    tolua_function(L, "uintValue", stringUintValue);
    tolua_function(L, "floatValue", stringFloatValue);
    tolua_function(L, "doubleValue", stringDoubleValue);
    tolua_function(L, "boolValue", stringBoolValue);
    tolua_function(L, "getCString", stringGetCString);
    tolua_function(L, "length", stringLength);
    tolua_function(L, "compare", stringCompare);
    tolua_function(L, "isEqual", stringIsEqual);
    tolua_function(L, "create", stringCreate);
    tolua_function(L, "createWithData", stringCreateWithData);
    tolua_function(L, "createWithContentsOfFile", stringCreateWithContentsOfFile);
    tolua_endmodule(L);
}

} // namespace fw::luamanual
