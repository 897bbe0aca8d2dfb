/*
 * Resolves a `require` name to a file and loads it as a Lua chunk. The name becomes a
 * slash-separated stem, package.path is read from the Lua state, and each of its entries gives a
 * directory prefix to put before the stem. The first file that exists ends the search, and its
 * bytes go to the engine's Lua stack or, with no engine, to a plain load.
 */
#include "scripting/lua-bindings/manual/Lua_loader.h"

#include <climits>
#include <string>

#include "base/Data.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptChunk.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

const std::string& bytecodeExtension()
{
    static const std::string ext(".luac");
    return ext;
}

const std::string& sourceExtension()
{
    static const std::string ext(".lua");
    return ext;
}

// "a.b.c", "a.b.c.lua" and "a.b.c.luac" all name the file stem "a/b/c".
std::string moduleStem(std::string name)
{
    const size_t cut = name.rfind(bytecodeExtension());
    if (cut != std::string::npos) {
        name.resize(cut);
    } else {
        const std::string& lua = sourceExtension();
        if (name.size() >= lua.size() && name.compare(name.size() - lua.size(), lua.size(), lua) == 0) {
            name.resize(name.size() - lua.size());
        }
    }
    // The extension must be gone before this loop: "a.b.lua" would otherwise turn into "a/b/lua"
    // instead of "a/b".
    for (char& c : name) {
        if (c == '.') {
            c = '/';
        }
    }
    return name;
}

std::string packagePath(lua_State* L)
{
    std::string path;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        size_t length = 0;
        const char* text = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
        if (text) {
            path.assign(text, length);
        }
        lua_pop(L, 1);
    }
    // Pops the global whether or not it was a table, so the stack ends as it began.
    lua_pop(L, 1);
    return path;
}

// Without a Lua engine no script key can have been set: the bytes are loaded
// as they are (a byte-order mark is still skipped).
int loadWithoutEngine(lua_State* L, const char* bytes, size_t size, const char* chunkName)
{
    fw::ScriptChunk plain;
    if (!fw::decodeScriptChunk(bytes, size, nullptr, plain)) {
        // Leaves one value on the stack, as luaL_loadbuffer does with its function or error text,
        // so the searcher can return 1 on either path.
        lua_pushfstring(L, "%s: invalid chunk", chunkName);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, plain.bytes ? plain.bytes : "", plain.size, chunkName);
}

} // namespace

int scriptPackageLoader(lua_State* L)
{
    size_t nameLength = 0;
    // Raises a Lua error for a missing or non-string name, and does so before a std::string exists
    // whose destructor the jump would skip.
    const char* rawName = luaL_checklstring(L, 1, &nameLength);
    const std::string stem = moduleStem(std::string(rawName, nameLength));
    const std::string searchPath = packagePath(L);

    fw::FileUtils* utils = fw::FileUtils::getInstance();
    if (!utils) {
        return 0;
    }

    std::string chunkName;
    fw::Data chunk;
    size_t begin = 0;
    size_t next = searchPath.find(';', 0);
    // The body runs once even for an empty package.path: the prefix is then empty and the bare
    // stem is tried.
    do {
        if (next == std::string::npos) {
            next = searchPath.size();
        }
        std::string entry = searchPath.substr(begin, next - begin);
        if (entry.size() >= 2 && entry[0] == '.' && entry[1] == '/') {
            entry.erase(0, 2);
        }
        // An entry "./src/?.lua" has lost its "./" by now and gives the prefix "src/", so module
        // "a.b" is looked up as "src/a/b.luac" and then "src/a/b.lua".
        const std::string prefix = entry.substr(0, entry.find("?.lua"));

        chunkName = prefix + stem + bytecodeExtension();
        if (utils->isFileExist(chunkName)) {
            chunk = utils->getDataFromFile(chunkName);
            break;
        }
        chunkName = prefix + stem + sourceExtension();
        if (utils->isFileExist(chunkName)) {
            chunk = utils->getDataFromFile(chunkName);
            break;
        }

        // After the last entry next equals the path's size, so begin passes the end and the loop
        // stops.
        begin = next + 1;
        next = searchPath.find(';', begin);
    } while (begin < searchPath.size());

    const auto size = chunk.getSize();
    // The engine's loader takes the size as an int, so a larger one is refused before the cast.
    // Returning no value lets `require` go on to its next searcher.
    if (size <= 0 || size > INT_MAX || !chunk.getBytes()) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(chunk.getBytes());
    if (fw::LuaEngine* engine = fw::LuaEngine::peekInstance()) {
        engine->getLuaStack()->luaLoadBuffer(L, bytes, static_cast<int>(size), chunkName.c_str());
    } else {
        loadWithoutEngine(L, bytes, static_cast<size_t>(size), chunkName.c_str());
    }
    return 1;
}
