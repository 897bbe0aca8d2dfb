// One Lua state and the single door through which native code reaches the
// scripts: builds the state, loads plain, precompiled and enciphered scripts,
// pushes native values and calls script functions by handler identifier.
#pragma once

#include <functional>

#include "base/Ref.h"
#include "scripting/lua-bindings/manual/LuaValue.h"

extern "C" {
#include "lua.h"
}

namespace fw {

class __Array;

class LuaStack : public Ref {
public:
    // A fully built state; autoreleased, the caller retains it.
    static LuaStack* create();
    // Wraps a state the caller prepared; nothing is added to it. The stack
    // closes the state when it dies.
    static LuaStack* attach(lua_State* L);

    ~LuaStack() override;

    // Appends "<path>/?.lua" to package.path.
    virtual void addSearchPath(const char* path);
    // Inserts a `require` searcher at position 2 of package.loaders.
    virtual void addLuaLoader(lua_CFunction func);
    // Drops a module from package.loaded and requires it again.
    virtual int reload(const char* moduleFileName);

    virtual void removeScriptObjectByObject(Ref* object);
    virtual void removeScriptHandler(int handler);
    // A second identifier for the function a handler names; -1 when it names none.
    virtual int reallocateScriptHandler(int handler);

    virtual int executeString(const char* codes);
    virtual int executeScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);

    virtual void clean();
    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushLong(long long longValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushNil();
    virtual void pushObject(Ref* objectValue, const char* typeName);
    virtual void pushLuaValue(const LuaValue& value);
    virtual void pushLuaValueDict(const LuaValueDict& dict);
    virtual void pushLuaValueArray(const LuaValueArray& array);
    // False, with nothing left pushed, when the identifier names no function.
    virtual bool pushFunctionByHandler(int handler);

    // Calls the function below the numArgs arguments; the integer result of
    // its first return value, 0 on any error.
    virtual int executeFunction(int numArgs);
    // Calls a handler; the Lua stack is empty afterwards.
    virtual int executeFunctionByHandler(int handler, int numArgs);
    // Appends the handler's results to resultArray, last result first.
    virtual int executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray);
    // Calls a handler and lets reader see its numResults results on top of the
    // stack; the results stay for the caller to clean.
    virtual int executeFunction(int handler, int numArgs, int numResults,
                                const std::function<void(lua_State*, int)>& reader);

    // Outside a script call: false. Inside one: raises a Lua error.
    virtual bool handleAssert(const char* msg);

    virtual void setXXTEAKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
    virtual void cleanupXXTEAKeyAndSign();

    bool init();
    lua_State* getLuaState() const { return _state; }

    // Loads bytes as a chunk into L (any state; deciphered with this stack's
    // key and sign). Returns the Lua load status; on success the function is
    // on top of L's stack, otherwise an error message.
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

protected:
    LuaStack() = default;

    lua_State* _state = nullptr;
    // lua_pcall of the function below the numArgs arguments on top, with the
    // global traceback function as message handler when there is one; that
    // handler then stays on the stack below the results (*traceback says so).
    int protectedCall(int numArgs, int numResults, bool* traceback);

    int _callDepth = 0;
    bool _decryptEnabled = false;
    char* _key = nullptr;
    int _keyLength = 0;
    char* _sign = nullptr;
    int _signLength = 0;
};

} // namespace fw
