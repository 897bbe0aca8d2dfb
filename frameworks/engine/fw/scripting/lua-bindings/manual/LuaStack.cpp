/*
 * Builds and owns a Lua state, fills it with the engine's bindings, and runs scripts and script
 * functions in it. Source text and files become a function on the Lua stack, handlers are looked
 * up by identifier, and the execute methods then hand function and arguments to protectedCall,
 * which runs them under lua_pcall. Native arguments must be pushed before the call, in order,
 * because the handler variants slide the function in beneath them. The Lua stack is the shared
 * workspace, so each step counts its slots from the top. The key and sign kept here are used by
 * luaLoadBuffer to decipher chunks before Lua compiles them.
 */
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/NumberCast.h"
#include "base/fwArray.h"
#include "base/fwBool.h"
#include "base/fwCreate.h"
#include "base/fwDouble.h"
#include "base/fwLog.h"
#include "base/fwString.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/ScriptChunk.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lualib.h"
}

namespace fw {

namespace {
const char* const kBytecodeExtension = ".luac";
const char* const kSourceExtension = ".lua";
const char* const kTraceback = "__G__TRACKBACK__";

// Joins tostring() of every argument with tabs, on the Lua stack only, so an
// error raised part way leaves nothing native to unwind. Leaves the text on top.
int buildPrintText(lua_State* L)
{
    // Stack layout: arguments in 1..count, the tostring function at count + 1, the growing text
    // above it. For the arguments "a" and 2 the text goes from "" to "a" to "a\t2"; with no
    // arguments it stays "".
    const int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    const int tostring = count + 1;
    lua_pushliteral(L, "");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        // Something other than a string or number came back, for instance from a replaced global
        // tostring. luaL_error does not return; it unwinds to the nearest protected call.
        if (!lua_tostring(L, -1)) {
            return luaL_error(L, "'tostring' must return a string to 'print'");
        }
        if (i > 1) {
            lua_pushliteral(L, "\t");
            // The tab was pushed last, so it moves under the new piece: text, piece, tab becomes
            // text, tab, piece before the three are joined.
            lua_insert(L, -2);
            lua_concat(L, 3);
        } else {
            lua_concat(L, 2);
        }
    }
    return 1;
}

// Scripts' print is silent in this build; release_print reaches the log.
int luaPrint(lua_State* L)
{
    // The text is built even though nobody sees it, so a failing tostring raises here just as it
    // does in release_print. Returning 0 tells Lua to discard it.
    buildPrintText(L);
    return 0;
}

int luaReleasePrint(lua_State* L)
{
    buildPrintText(L);
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format. As
    // a C string it ends at its first zero byte.
    fw::log("[LUA-print] %s", lua_tostring(L, -1));
    return 0;
}

// The pair of nulls ends the list for luaL_register.
const luaL_Reg kPrintFunctions[] = {
    {"print", luaPrint},
    {"release_print", luaReleasePrint},
    {nullptr, nullptr},
};

// Key bytes are wiped before their memory goes back to the allocator.
void wipeAndFree(char*& block, int length)
{
    // The caller's pointer is taken by reference and cleared, so a second call does nothing. The
    // length must be the one the block was allocated with, or 0 when nothing was written to it
    // yet.
    if (block) {
        // Writes through a volatile pointer have to be carried out; plain stores just before free
        // could be dropped as dead.
        volatile char* p = block;
        for (int i = 0; i < length; ++i) {
            p[i] = 0;
        }
        std::free(block);
        block = nullptr;
    }
}

// One script result as an engine object: booleans, numbers and strings are
// boxed, a user data of an engine object gives the object. A value with no
// engine form (nil, a table, a function, a dead object) is boxed as its Lua
// truth value, so the array still holds one entry per result.
void appendResult(lua_State* L, __Array& array)
{
    // Stays null for the kinds without an engine form and for user data that gives no object; the
    // fallback after the switch then fills the entry.
    Ref* item = nullptr;
    switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
        item = __Bool::create(lua_toboolean(L, -1) != 0);
        break;
    case LUA_TNUMBER:
        item = __Double::create(lua_tonumber(L, -1));
        break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        // Built from pointer and length, so zero bytes inside a Lua string survive.
        item = __String::create(std::string(text, length));
        break;
    }
    case LUA_TUSERDATA: {
        // tolua++ wants an absolute index here: it pushes while it looks.
        const int top = lua_gettop(L);
        tolua_Error err;
        if (tolua_isusertype(L, top, "fw.Ref", 0, &err)) {
            item = static_cast<Ref*>(tolua_tousertype(L, top, nullptr));
        }
        break;
    }
    default:
        break;
    }
    if (!item) {
        // Only nil and false are false in Lua: a nil result is boxed as false, a table or a
        // function as true.
        item = __Bool::create(lua_toboolean(L, -1) != 0);
    }
    array.addObject(item);
}

bool endsWith(const std::string& text, const char* suffix)
{
    // The size test comes first because text.size() - n is unsigned and would wrap for a text
    // shorter than the suffix.
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}
} // namespace

LuaStack* LuaStack::create()
{
    return initAutoreleased(new (std::nothrow) LuaStack(), &LuaStack::init);
}

LuaStack* LuaStack::attach(lua_State* L)
{
    // Ownership of L passes over only on success. When null is returned the state has not been
    // touched and still belongs to the caller.
    if (!L) {
        return nullptr;
    }
    LuaStack* stack = new (std::nothrow) LuaStack();
    if (!stack) {
        return nullptr;
    }
    stack->_state = L;
    stack->autorelease();
    return stack;
}

LuaStack::~LuaStack()
{
    // The state is null when luaL_newstate failed in init, hence the test. lua_close runs the
    // remaining finalizers, so it comes first, while the other members are still intact.
    if (_state) {
        lua_close(_state);
        _state = nullptr;
    }
    cleanupXXTEAKeyAndSign();
}

bool LuaStack::init()
{
    // The order matters: the standard libraries and the tolua fix tables come first, then the
    // bindings, and last the loader, which needs the package table that luaL_openlibs creates.
    _state = luaL_newstate();
    if (!_state) {
        return false;
    }
    luaL_openlibs(_state);
    toluafix_open(_state);

    // Done after luaL_openlibs so that these entries replace the standard print. luaL_register
    // leaves the table it filled on the stack, which is why one slot is popped.
    luaL_register(_state, "_G", kPrintFunctions);
    lua_pop(_state, 1);

    // Must come before the registrations below, which fill this map again; clearing it later would
    // lose the type names that object pushes look up. The map is process-wide, so building a
    // second stack empties it for the first one too.
    g_luaType.clear();

    register_all_fw(_state);
    register_gl_bindings(_state);
    register_core_manual_bindings(_state);
    register_utils_bindings(_state);
    register_math_bindings(_state);
    register_all_fw_experimental(_state);
    register_all_fw_experimental_manual(_state);
    register_glnode_manual_bindings(_state);
    register_all_fw_physics(_state);
    register_all_fw_physics_manual(_state);
    register_luaobjcbridge(_state);
    register_deprecated_classes(_state);
    register_deprecated_functions(_state);
    register_script_handler_mgr(_state);

    // Goes in at position 2, right behind the preload searcher, so require asks it before the
    // standard file searchers.
    addLuaLoader(scriptPackageLoader);
    return true;
}

void LuaStack::addSearchPath(const char* path)
{
    if (!path) {
        return;
    }
    lua_getglobal(_state, "package");
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, "path");
        // The pointer belongs to the Lua string at -1, which therefore stays on the stack until
        // the new path has been formatted from it.
        const char* current = lua_tostring(_state, -1);
        lua_pushfstring(_state, "%s;%s/?.lua", current ? current : "", path);
        // The slots are now package, old path, new path. The assignment takes the new path off,
        // leaving the old path and package for the two pops.
        lua_setfield(_state, -3, "path");
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
}

void LuaStack::addLuaLoader(lua_CFunction func)
{
    if (!func) {
        return;
    }
    lua_getglobal(_state, "package");
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, "loaders");
        if (lua_istable(_state, -1)) {
            const int loaders = lua_gettop(_state);
            // Shift entries 2..n up by one, last first, then put the new one at 2.
            for (int i = static_cast<int>(lua_objlen(_state, loaders)); i >= 2; --i) {
                lua_rawgeti(_state, loaders, i);
                lua_rawseti(_state, loaders, i + 1);
            }
            lua_pushcfunction(_state, func);
            lua_rawseti(_state, loaders, 2);
        }
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
}

int LuaStack::reload(const char* moduleFileName)
{
    // A null or empty name is answered with 1 and leaves package.loaded alone.
    if (!moduleFileName || moduleFileName[0] == '\0') {
        return 1;
    }
    lua_getglobal(_state, "package");
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, "loaded");
        if (lua_istable(_state, -1)) {
            lua_getfield(_state, -1, moduleFileName);
            bool present = !lua_isnil(_state, -1);
            lua_pop(_state, 1);
            if (present) {
                // require returns the cached value while package.loaded has an entry, so the entry
                // has to be cleared for the file to run again.
                lua_pushnil(_state);
                lua_setfield(_state, -2, moduleFileName);
            }
        }
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);

    // The name travels as an argument, never as code text: a quote in it must
    // not turn into script.
    luaL_loadstring(_state, "require(...)");
    lua_pushstring(_state, moduleFileName);
    // The chunk has no return statement, so its single adjusted result is nil and the value given
    // back is 0.
    return executeFunction(1);
}

void LuaStack::removeScriptObjectByObject(Ref* object)
{
    if (object) {
        toluafix_remove_object_by_refid(_state, object->_luaID);
    }
}

void LuaStack::removeScriptHandler(int handler)
{
    toluafix_remove_function_by_refid(_state, handler);
}

int LuaStack::reallocateScriptHandler(int handler)
{
    // On failure pushFunctionByHandler has already removed what it pushed, so there is nothing to
    // tidy before returning -1.
    if (!pushFunctionByHandler(handler)) {
        return -1;
    }
    return toluafix_ref_function(_state, lua_gettop(_state), 0);
}

int LuaStack::executeString(const char* codes)
{
    if (!codes) {
        return 0;
    }
    // The load status needs no check: a syntax error leaves a message where the function would be,
    // and executeFunction pops anything that is not a function and returns 0.
    luaL_loadstring(_state, codes);
    return executeFunction(0);
}

int LuaStack::executeScriptFile(const char* filename)
{
    if (!filename) {
        return 0;
    }
    // The extension is dropped so that either form can be found, precompiled first. For "main.lua"
    // the candidates are "main.luac", then "main.lua", then plain "main", which is taken without a
    // test.
    std::string name(filename);
    size_t cut = name.rfind(kBytecodeExtension);
    if (cut != std::string::npos) {
        name.resize(cut);
    } else if (endsWith(name, kSourceExtension)) {
        name.resize(name.size() - std::strlen(kSourceExtension));
    }

    FileUtils* utils = FileUtils::getInstance();
    if (!utils) {
        return 0;
    }
    std::string chosen = name + kBytecodeExtension;
    if (!utils->isFileExist(chosen)) {
        chosen = name + kSourceExtension;
        if (!utils->isFileExist(chosen)) {
            chosen = name;
        }
    }
    std::string fullPath = utils->fullPathForFilename(chosen);
    Data data = utils->getDataFromFile(fullPath);
    // luaLoadBuffer takes the size as an int, so anything above INT_MAX is refused before the
    // cast.
    if (data.isNull() || data.getSize() > INT_MAX) {
        return 0;
    }
    if (luaLoadBuffer(_state, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                      fullPath.c_str()) != 0) {
        return 0;
    }
    return executeFunction(0);
}

int LuaStack::executeGlobalFunction(const char* functionName)
{
    if (!functionName) {
        return 0;
    }
    lua_getglobal(_state, functionName);
    // A missing global is pushed as nil, so one slot has to be popped here too.
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
        return 0;
    }
    return executeFunction(0);
}

void LuaStack::clean()
{
    lua_settop(_state, 0);
}

void LuaStack::pushInt(int intValue)
{
    lua_pushinteger(_state, intValue);
}

void LuaStack::pushFloat(float floatValue)
{
    lua_pushnumber(_state, floatValue);
}

void LuaStack::pushLong(long long longValue)
{
    // Passed as a Lua number. With the usual double, integers beyond 2^53 are rounded to the
    // nearest representable value.
    lua_pushnumber(_state, static_cast<lua_Number>(longValue));
}

void LuaStack::pushBoolean(bool boolValue)
{
    lua_pushboolean(_state, boolValue);
}

void LuaStack::pushString(const char* stringValue)
{
    if (stringValue) {
        lua_pushstring(_state, stringValue);
    } else {
        lua_pushnil(_state);
    }
}

void LuaStack::pushString(const char* stringValue, int length)
{
    // The explicit length lets the text contain zero bytes; a negative length gives nil, like a
    // null pointer.
    if (stringValue && length >= 0) {
        lua_pushlstring(_state, stringValue, static_cast<size_t>(length));
    } else {
        lua_pushnil(_state);
    }
}

void LuaStack::pushNil()
{
    lua_pushnil(_state);
}

void LuaStack::pushObject(Ref* objectValue, const char* typeName)
{
    if (!objectValue) {
        lua_pushnil(_state);
        return;
    }
    // The address of _luaID is passed, not its value, so the binding layer can record in the
    // object the identifier that removeScriptObjectByObject later reads.
    toluafix_pushusertype_fwobject(_state, static_cast<int>(objectValue->_ID), &objectValue->_luaID, objectValue,
                                   typeName);
}

void LuaStack::pushLuaValue(const LuaValue& value)
{
    // Pushes exactly one value whatever the type, nil for an unknown one; the table builders below
    // rely on that when they count slots. They call back into this method, so nested tables follow
    // the native nesting.
    switch (value.getType()) {
    case LuaValueTypeInt:
        pushInt(value.intValue());
        break;
    case LuaValueTypeFloat:
        pushFloat(value.floatValue());
        break;
    case LuaValueTypeBoolean:
        pushBoolean(value.booleanValue());
        break;
    case LuaValueTypeString:
        pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
        break;
    case LuaValueTypeDict:
        pushLuaValueDict(value.dictValue());
        break;
    case LuaValueTypeArray:
        pushLuaValueArray(value.arrayValue());
        break;
    case LuaValueTypeObject:
        pushObject(value.fwobjectValue(), value.getObjectTypename().c_str());
        break;
    default:
        lua_pushnil(_state);
        break;
    }
}

void LuaStack::pushLuaValueDict(const LuaValueDict& dict)
{
    lua_newtable(_state);
    for (const auto& entry : dict) {
        lua_pushlstring(_state, entry.first.data(), entry.first.size());
        pushLuaValue(entry.second);
        // Key and value lie above the table, which is therefore at -3. A null object is pushed as
        // nil, and assigning nil leaves the key absent.
        lua_rawset(_state, -3);
    }
}

void LuaStack::pushLuaValueArray(const LuaValueArray& array)
{
    lua_newtable(_state);
    int index = 1;
    for (const auto& value : array) {
        pushLuaValue(value);
        // The index advances for a nil value as well, so later elements keep their native position
        // and a null object leaves a hole.
        lua_rawseti(_state, -2, index++);
    }
}

bool LuaStack::pushFunctionByHandler(int handler)
{
    toluafix_push_function_by_refid(_state, handler);
    // One slot is pushed whether or not the identifier is known, so the failure path removes
    // exactly one.
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
        return false;
    }
    return true;
}

int LuaStack::protectedCall(int numArgs, int numResults, bool* traceback)
{
    // The function sits below its arguments; the traceback goes below it, so
    // an error arrives with the stack it was raised on.
    const int functionIndex = -(numArgs + 1);
    int handlerIndex = 0;
    lua_getglobal(_state, kTraceback);
    if (lua_isfunction(_state, -1)) {
        // Once the traceback is on top, the function is one slot further down, hence the minus 1.
        // With two arguments, function, a, b, traceback becomes traceback, function, a, b, and the
        // handler index is -4.
        lua_insert(_state, functionIndex - 1);
        handlerIndex = functionIndex - 1;
    } else {
        lua_pop(_state, 1);
    }
    *traceback = handlerIndex != 0;

    // handleAssert reads this depth to know whether a protected call is there to catch its error.
    // lua_pcall returns on errors too, so the decrement is always reached, and nested calls count
    // up and down in pairs.
    ++_callDepth;
    const int error = lua_pcall(_state, numArgs, numResults, handlerIndex);
    --_callDepth;
    return error;
}

int LuaStack::executeFunction(int numArgs)
{
    if (numArgs < 0) {
        return 0;
    }
    const int top = lua_gettop(_state);
    // Fewer slots than the function and its arguments need means the layout can't be trusted, so
    // the whole stack is dropped.
    if (top < numArgs + 1) {
        lua_settop(_state, 0);
        return 0;
    }
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_pop(_state, numArgs + 1);
        return 0;
    }

    bool traceback = false;
    const int error = protectedCall(numArgs, 1, &traceback);
    if (error) {
        // A failed lua_pcall leaves a single message in place of function and arguments. The
        // traceback function, if used, lies below it and goes as well.
        lua_pop(_state, traceback ? 2 : 1);
        return 0;
    }

    int ret = 0;
    // lua_isnumber also accepts a numeric string, so a script returning "12" gives 12. The
    // conversion goes through saturatingCast because a plain cast of a double outside int's range
    // is undefined.
    if (lua_isnumber(_state, -1)) {
        ret = fw::saturatingCast<int>(lua_tonumber(_state, -1));
    } else if (lua_isboolean(_state, -1)) {
        ret = lua_toboolean(_state, -1);
    }
    lua_pop(_state, traceback ? 2 : 1);
    return ret;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs)
{
    int ret = 0;
    if (pushFunctionByHandler(handler)) {
        if (numArgs > 0) {
            // The function was pushed last, so it is moved below its arguments: a, b, function
            // becomes function, a, b.
            lua_insert(_state, -(numArgs + 1));
        }
        ret = executeFunction(numArgs);
    }
    // Also removes the arguments when the handler names no function, so the caller need not clean
    // up in either case.
    lua_settop(_state, 0);
    return ret;
}

int LuaStack::executeFunction(int handler, int numArgs, int numResults,
                              const std::function<void(lua_State*, int)>& reader)
{
    if (numArgs < 0 || numResults < 0) {
        return 0;
    }
    if (!pushFunctionByHandler(handler)) {
        return 1;
    }
    if (numArgs > 0) {
        lua_insert(_state, -(numArgs + 1));
    }
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_pop(_state, numArgs + 1);
        return 0;
    }

    bool traceback = false;
    const int error = protectedCall(numArgs, numResults, &traceback);
    if (error) {
        lua_pop(_state, traceback ? 2 : 1);
        return 0;
    }
    if (numResults > 0 && reader) {
        // The reader must leave the stack height as it found it, because the traceback function is
        // located from the top afterwards.
        reader(_state, numResults);
    }
    if (traceback) {
        // The handler lies directly beneath the results: with two results it is at -3. Removing it
        // leaves only the results for the caller.
        lua_remove(_state, -(numResults + 1));
    }
    return 1;
}

int LuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray)
{
    // Everything this call leaves, arguments included, goes: the stack is
    // returned to what it was before the arguments were pushed.
    const int base = lua_gettop(_state) - (numArgs > 0 ? numArgs : 0);
    // A negative base means fewer values are on the stack than the caller claims to have pushed.
    // With five slots in use and two arguments, base is 3.
    if (numArgs < 0 || base < 0) {
        return 0;
    }
    if (!pushFunctionByHandler(handler)) {
        lua_settop(_state, base);
        return 1;
    }
    if (numArgs > 0) {
        lua_insert(_state, -(numArgs + 1));
    }
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_settop(_state, base);
        return 0;
    }

    bool traceback = false;
    const int error = protectedCall(numArgs, numResults > 0 ? numResults : 0, &traceback);
    // With no results wanted the function has still run, but the answer is 0, the same as for an
    // error.
    if (error || numResults <= 0) {
        lua_settop(_state, base);
        return 0;
    }

    // Each pass reads the top and pops it, so results a, b, c are appended as c, b, a.
    for (int i = 0; i < numResults; ++i) {
        appendResult(_state, resultArray);
        lua_pop(_state, 1);
    }
    lua_settop(_state, base);
    return 1;
}

bool LuaStack::handleAssert(const char* msg)
{
    // Without a protected call, lua_error would reach Lua's panic function and end the process.
    if (_callDepth == 0) {
        return false;
    }
    lua_pushfstring(_state, "ASSERT FAILED ON LUA EXECUTE: %s", msg ? msg : "unknown");
    // Control leaves here for the nearest protected call and does not come back; the return below
    // only completes the function's signature.
    lua_error(_state);
    return true;
}

void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLength, const char* sign, int signLength)
{
    // The former pair goes first, so unusable arguments leave the stack with no key and
    // deciphering off.
    cleanupXXTEAKeyAndSign();
    if (key && sign && keyLength > 0 && signLength > 0) {
        _key = static_cast<char*>(std::malloc(static_cast<size_t>(keyLength)));
        _sign = static_cast<char*>(std::malloc(static_cast<size_t>(signLength)));
        if (!_key || !_sign) {
            // One of the blocks may exist. The lengths are still 0 at this point, so it is freed
            // without wiping, as no key bytes were copied into it.
            cleanupXXTEAKeyAndSign();
            return;
        }
        std::memcpy(_key, key, static_cast<size_t>(keyLength));
        std::memcpy(_sign, sign, static_cast<size_t>(signLength));
        _keyLength = keyLength;
        _signLength = signLength;
        _decryptEnabled = true;
    }
}

void LuaStack::cleanupXXTEAKeyAndSign()
{
    // Each block is wiped with its stored length, so the lengths may be reset only afterwards.
    wipeAndFree(_key, _keyLength);
    wipeAndFree(_sign, _signLength);
    _keyLength = 0;
    _signLength = 0;
    _decryptEnabled = false;
}

int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName)
{
    if (!L) {
        return LUA_ERRRUN;
    }
    const char* name = chunkName ? chunkName : "?";
    // A null chunk of size 0 is accepted and loads as an empty script. Failures push a message as
    // Lua's own loader does, so callers find one extra value on L either way.
    if (chunkSize < 0 || (!chunk && chunkSize > 0)) {
        lua_pushfstring(L, "%s: invalid chunk", name);
        return LUA_ERRSYNTAX;
    }

    // Only borrows the members' memory, so key and sign must not be replaced before the decoding
    // below is done.
    ScriptCipher cipher;
    cipher.key = reinterpret_cast<const unsigned char*>(_key);
    cipher.keyLength = static_cast<size_t>(_keyLength);
    cipher.sign = reinterpret_cast<const unsigned char*>(_sign);
    cipher.signLength = static_cast<size_t>(_signLength);

    // Has to live until luaL_loadbuffer returns, since that call reads from its bytes.
    ScriptChunk plain;
    if (!decodeScriptChunk(chunk ? chunk : "", static_cast<size_t>(chunkSize), _decryptEnabled ? &cipher : nullptr,
                           plain)) {
        lua_pushfstring(L, "%s: invalid encrypted chunk", name);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, plain.bytes ? plain.bytes : "", plain.size, name);
}

} // namespace fw
