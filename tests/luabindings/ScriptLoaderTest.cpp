// `require` through the script package loader: the search order over
// package.path, the module-name forms, empty and broken files, signed files
// deciphered with the engine's key, and a second Lua state using the loader.
#include <filesystem>

#include "LuaEngineTestSupport.h"
#include "ScriptCipherKey.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/Lua_loader.h"
#include "scripting/lua-bindings/manual/xxtea.h"

extern "C" {
#include "lualib.h"
}

namespace fw::test {
namespace {

// Each module answers with the chunk name it was loaded under.
const char kWhoAmI[] = "return debug.getinfo(1, 'S').source";

class ScriptLoader : public LuaEngineTest {
protected:
    void setPath(const std::string& path)
    {
        lua_getglobal(L(), "package");
        lua_pushstring(L(), path.c_str());
        lua_setfield(L(), -2, "path");
        lua_settop(L(), 0);
    }
    // What `require(name)` returned, or "error: <message>".
    std::string require(const std::string& name)
    {
        lua_getglobal(L(), "package");
        lua_getfield(L(), -1, "loaded");
        lua_pushnil(L());
        lua_setfield(L(), -2, name.c_str());
        lua_settop(L(), 0);

        lua_getglobal(L(), "require");
        lua_pushstring(L(), name.c_str());
        std::string result;
        if (lua_pcall(L(), 1, 1, 0) != 0) {
            result = std::string("error: ") + lua_tostring(L(), -1);
        } else {
            const char* text = lua_tostring(L(), -1);
            result = text ? text : "(not a string)";
        }
        lua_settop(L(), 0);
        return result;
    }
    void clearFiles()
    {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::filesystem::remove_all(entry.path());
        }
        FileUtils::getInstance()->purgeCachedEntries();
    }
    static std::string signedChunk(const std::string& plain, const char* key = kKey)
    {
        std::vector<unsigned char> cipher =
            xxtea::encrypt(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                           reinterpret_cast<const unsigned char*>(key), 16);
        return std::string(kSign) + std::string(cipher.begin(), cipher.end());
    }
};

TEST_F(ScriptLoader, TriesEachDirectoryForLuacThenLua)
{
    const struct {
        std::vector<std::string> files;
        const char* chosen;
    } cases[] = {
        {{"src/ui/main.luac", "src/ui/main.lua", "res/ui/main.luac", "res/ui/main.lua"}, "src/ui/main.luac"},
        {{"src/ui/main.lua", "res/ui/main.luac", "res/ui/main.lua"}, "src/ui/main.lua"},
        {{"res/ui/main.luac", "res/ui/main.lua"}, "res/ui/main.luac"},
        {{"res/ui/main.lua"}, "res/ui/main.lua"},
    };
    for (const auto& c : cases) {
        clearFiles();
        for (const std::string& file : c.files) {
            writeFile(file, kWhoAmI);
        }
        setPath("./src/?.lua;res/?.lua");
        EXPECT_EQ(require("ui.main"), c.chosen);
    }
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptLoader, ModuleNameForms)
{
    writeFile("lib/mod.luac", kWhoAmI);
    writeFile("lib/mod.lua", kWhoAmI);
    writeFile("lib/x.lua", kWhoAmI);
    writeFile("lib/a/b/c.lua", kWhoAmI);
    setPath("lib/?.lua");
    EXPECT_EQ(require("mod"), "lib/mod.luac");
    EXPECT_EQ(require("mod.luac"), "lib/mod.luac");
    EXPECT_EQ(require("mod.lua"), "lib/mod.luac");
    EXPECT_EQ(require("x.luac.y"), "lib/x.lua");
    EXPECT_EQ(require("a.b.c"), "lib/a/b/c.lua");
    EXPECT_EQ(require("a.b.c.lua"), "lib/a/b/c.lua");

    // Precompiled chunks load as well.
    clearFiles();
    lua_State* scratch = luaL_newstate();
    luaL_openlibs(scratch);
    luaL_dostring(scratch, "return string.dump(function() return 'compiled' end)");
    size_t size = 0;
    const char* bytes = lua_tolstring(scratch, -1, &size);
    writeFile("lib/mod.luac", std::string(bytes, size));
    lua_close(scratch);
    EXPECT_EQ(require("mod"), "compiled");
}

TEST_F(ScriptLoader, PathsWithoutAPatternAndEmptyPaths)
{
    writeFile("mod.lua", kWhoAmI);
    setPath("");
    EXPECT_EQ(require("mod"), "mod.lua");

    // An entry without "?.lua" is a prefix as a whole: the loader finds
    // nothing, and Lua's own file searcher is the one that loads the module.
    setPath(dir + "/?/init.lua");
    writeFile("mod/init.lua", kWhoAmI);
    EXPECT_EQ(run("return select('#', package.loaders[2]('mod'))"), 0);
    EXPECT_EQ(require("mod"), "@" + dir + "/mod/init.lua");
}

TEST_F(ScriptLoader, EmptyAndBrokenFiles)
{
    setPath("src/?.lua");
    writeFile("src/empty.lua", "");
    EXPECT_NE(require("empty").find("module 'empty' not found"), std::string::npos);

    writeFile("src/bad.lua", "return +");
    const std::string message = require("bad");
    EXPECT_NE(message.find("module 'bad' not found"), std::string::npos) << message;
    EXPECT_NE(message.find("[string \"src/bad.lua\"]:1:"), std::string::npos) << message;

    // The loader alone: nothing found gives no result; a non-string name is
    // an argument error.
    EXPECT_EQ(run("return select('#', package.loaders[2]('nothing.here'))"), 0);
    run("ok, err = pcall(package.loaders[2], {})");
    EXPECT_EQ(run("return (not ok and err:find('string expected, got table', 1, true)) and 1 or 0"), 1);
}

TEST_F(ScriptLoader, SignedFilesUseTheEnginesKey)
{
    engine->getLuaStack()->setXXTEAKeyAndSign(kKey, 16, kSign, 4);
    setPath("src/?.lua");
    writeFile("src/secret.lua", signedChunk("return 'deciphered'"));
    EXPECT_EQ(require("secret"), "deciphered");

    writeFile("src/wrongkey.lua", signedChunk("return 'deciphered'", "fedcba9876543210"));
    const std::string message = require("wrongkey");
    EXPECT_NE(message.find("invalid encrypted chunk"), std::string::npos) << message;

    // A second state with the loader installed (as the battle worker does)
    // deciphers with the same key.
    lua_State* worker = luaL_newstate();
    luaL_openlibs(worker);
    LuaStack* workerStack = LuaStack::attach(worker);
    workerStack->retain();
    workerStack->addLuaLoader(scriptPackageLoader);
    ASSERT_EQ(luaL_dostring(worker, "package.path = 'src/?.lua' return require 'secret'"), 0);
    EXPECT_STREQ(lua_tostring(worker, -1), "deciphered");
    workerStack->release();
}

} // namespace
} // namespace fw::test
