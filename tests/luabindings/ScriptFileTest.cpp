// Script files: which file executeScriptFile picks, plain and precompiled.
#include "LuaTestFixture.h"

namespace fw::test {
namespace {

using ScriptFileTest = LuaStackTest;

TEST_F(ScriptFileTest, PicksTheFileByExtensionOrder)
{
    // `call` is the name handed to executeScriptFile, and `expected` is the number the chosen file
    // returns, so the result alone tells which file ran.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // path, source (".luac" entries are compiled)
        const char* call;
        int expected;
    };
    // Two traces: "x.luac.bak" is cut at ".luac" to "x", so x.lua runs and gives 5. "x.lua.bak"
    // does not end in ".lua", so it stays whole and the file of that very name gives 6.
    const std::vector<Case> cases = {
        {"bytecode before source", {{"a/b.luac", "return 2"}, {"a/b.lua", "return 1"}}, "a/b.lua", 2},
        {"source when no bytecode", {{"a/b.lua", "return 1"}}, "a/b.lua", 1},
        {"bare name when neither", {{"a/b", "return 3"}}, "a/b.lua", 3},
        {"name without extension", {{"a/b.lua", "return 1"}}, "a/b", 1},
        {".luac anywhere cuts the name", {{"x.lua", "return 5"}}, "x.luac.bak", 5},
        {".lua only cut at the end", {{"x.lua", "return 5"}, {"x.lua.bak", "return 6"}}, "x.lua.bak", 6},
    };
    // Each case lives in its own folder so no file of another case is found.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "case" + std::to_string(index++) + "/";
        for (const auto& file : c.files) {
            bool compiled = endsWith(file.first, ".luac");
            writeFile(folder + file.first, compiled ? bytecodeOf(file.second) : file.second);
        }
        EXPECT_EQ(stack()->executeScriptFile((folder + c.call).c_str()), c.expected);
        EXPECT_EQ(lua_gettop(L()), 0);
    }
}

TEST_F(ScriptFileTest, MissingFileGivesZeroWithoutMessage)
{
    EXPECT_EQ(stack()->executeScriptFile("a/b.lua"), 0);
    EXPECT_EQ(stack()->executeScriptFile(nullptr), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ScriptFileTest, EmptyFileCountsAsMissing)
{
    writeFile("empty.lua", "");
    EXPECT_EQ(stack()->executeScriptFile("empty.lua"), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptFileTest, CompileErrorLeavesItsMessageUntilClean)
{
    writeFile("broken.lua", "return = 1");
    EXPECT_EQ(stack()->executeScriptFile("broken.lua"), 0);
    // The result is 0 as for a missing file; only the message left on the stack tells the two
    // apart.
    ASSERT_EQ(lua_gettop(L()), 1);
    EXPECT_TRUE(lua_isstring(L(), -1));
    stack()->clean();
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ScriptFileTest, ByteOrderMarkIsSkipped)
{
    // The escape \xBF ends before the "r" because "r" is no hex digit; a script starting with a to
    // f would be swallowed into it.
    writeFile("bom.lua", "\xEF\xBB\xBFreturn 7");
    EXPECT_EQ(stack()->executeScriptFile("bom.lua"), 7);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptFileTest, ChunkNameIsTheFullPath)
{
    installTraceback();
    writeFile("err.lua", "\nerror('bad')");
    EXPECT_EQ(stack()->executeScriptFile("err.lua"), 0);
    EXPECT_TRUE(endsWith(lastError(), "err.lua\"]:2: bad")) << lastError();
    // The name passed in was relative, so finding the test folder in the message proves that the
    // resolved path became the chunk name.
    EXPECT_NE(lastError().find(_dir), std::string::npos) << lastError();
}

} // namespace
} // namespace fw::test
