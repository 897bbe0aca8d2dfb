// Files, property trees and the user defaults as scripts see them: the texts
// of refused calls, real files written and read back through the bindings,
// values set from Lua read natively, and script values that outlive what they
// stood for (a destroyed singleton, a collected tree) kept off freed memory.
#include <string>

#include "BindingTestSupport.h"
#include "SandboxRoot.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "renderer/Properties.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

namespace fw::test {
namespace {

// Runs short Lua chunks against the bound file, user default and property classes and checks what
// comes back, either as the chunk's result or by asking the native object. Each fixture first
// brings up the base test's Lua state, then puts its objects into globals that the chunks share:
// fu and dir, ud, or root and m. Script and native code look at the same instance, so a value set
// on one side can be read on the other. FileUtils and UserDefault are reached through getInstance
// and g_collected is a plain global, so they can carry state beyond a single test.
const char* const kPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\"><dict>"
                           "<key>name</key><string>hero</string>"
                           "<key>level</key><integer>3</integer>"
                           "</dict></plist>\n";

// A lookup dictionary in the shape the file utilities load.
const char* const kLookup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\"><dict>"
                            "<key>filenames</key><dict><key>alias.txt</key><string>real.txt</string></dict>"
                            "<key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
                            "</dict></plist>\n";

// The global fu is fetched once and kept, so it still holds the old value after a test has
// destroyed the instance behind it.
class FileUtilsBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        // The Lua state used below belongs to the base fixture, so its set-up has to run first.
        BindingTest::SetUp();
        run("fu = fw.FileUtils:getInstance()");
        // The slash lets chunks write dir .. 'name'. lua_pushstring makes its own copy, so the
        // temporary string may go at the end of the statement.
        lua_pushstring(L(), (_dir + "/").c_str());
        lua_setglobal(L(), "dir");
    }
};

TEST_F(FileUtilsBindingsTest, RefusedCallsRaiseTheirTexts)
{
    // renameFile takes either two paths or a folder and two names. When neither form fits, it
    // raises the count text even if the count was right, so a table as second argument reports 3
    // against 3. Other bindings answer a wrong type with the invalid-arguments text instead.
    // '<plist/>' is 8 characters long, so 9 is the first size that is too large.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.FileUtils:getInstance(1)", wrongCountText("fw.FileUtils:getInstance", 1, 0, "\n ")},
        {"fu:renameFile(dir, 'a', 'b', 'c')", wrongCountText("fw.FileUtils:renameFile", 4, 3, " \n")},
        {"fu:renameFile(dir, {}, 'b')", wrongCountText("fw.FileUtils:renameFile", 3, 3, " \n")},
        {"fu:addSearchPath({})", "invalid arguments in function 'lua_fw_FileUtils_addSearchPath'"},
        {"fu:loadFilenameLookup({})",
         "invalid arguments in function 'lua_fw_FileUtils_loadFilenameLookupDictionaryFromFile'"},
        {"fu:loadFilenameLookup()", wrongCountText("fw.FileUtils:loadFilenameLookupDictionaryFromFile", 0, 1, " \n")},
        // A size that would read past the text, or before it.
        {"fu:getValueMapFromData('<plist/>', 9)",
         "invalid arguments in function 'lua_fw_FileUtils_getValueMapFromData'"},
        {"fu:getValueMapFromData('<plist/>', -1)",
         "invalid arguments in function 'lua_fw_FileUtils_getValueMapFromData'"},
    };
    for (const auto& c : cases) {
        // The rows share one assertion, so the trace is what tells which call failed.
        SCOPED_TRACE(c.call);
        // The comparison covers the end of the message, because Lua can put the chunk's position
        // in front of it.
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
    // Scripts reach this function as loadFilenameLookup; the long name appears in the error texts
    // but is no field of the class.
    EXPECT_TRUE(isNil("return fw.FileUtils.loadFilenameLookupDictionaryFromFile"));
}

TEST_F(FileUtilsBindingsTest, SearchPathsGoWhereTheScriptSaysAndComeBackAsCopies)
{
    EXPECT_TRUE(boolean("return fu == fw.FileUtils:getInstance() and tolua.type(fu) == 'fw.FileUtils'"));
    run("fu:setSearchPaths({'a/', 'b/'})");
    // Counted after setSearchPaths rather than taken to be 2, so paths the native side adds by
    // itself do not upset the sum. The two additions that follow must then give exactly before +
    // 2.
    const size_t before = FileUtils::getInstance()->getSearchPaths().size();
    EXPECT_TRUE(boolean("return fu:addSearchPath('c/') == fu"));
    run("fu:addSearchPath('d/', true)");
    const std::vector<std::string>& paths = FileUtils::getInstance()->getSearchPaths();
    ASSERT_EQ(paths.size(), before + 2);
    // The flag true puts 'd/' in front. Checking the ending leaves room for a folder before the
    // path as stored.
    EXPECT_TRUE(endsWith(paths.front(), "d/"));
    EXPECT_TRUE(endsWith(paths.back(), "c/")) << "without a flag the path goes last";
    // The script overwrites the first entry of its own table and then asks again. If the table
    // were tied to the native list, the second answer would show 'changed'.
    EXPECT_TRUE(boolean("local p = fu:getSearchPaths()\n"
                        "p[1] = 'changed'\n"
                        "return #p == #fu:getSearchPaths() and fu:getSearchPaths()[1] ~= 'changed'"));
    run("fu:addSearchResolutionsOrder('hd/', true)");
    // With the flag set, the new folder lands at the front, which is index 1 in Lua.
    EXPECT_EQ(text("return fu:getSearchResolutionsOrder()[1]"), "hd/");
}

TEST_F(FileUtilsBindingsTest, FilesAreWrittenReadRenamedAndRemoved)
{
    // These files are later opened by bare name, so the look-up has to reach the fixture's folder
    // through the search paths.
    writeFile("hero.plist", kPlist);
    writeFile("lookup.plist", kLookup);
    writeFile("real.txt", "found");
    EXPECT_TRUE(boolean("local m = fu:getValueMapFromFile('hero.plist') return m.name == 'hero' and m.level == 3"));
    // A missing file gives an empty table and not nil, so a script can index the result without a
    // check.
    EXPECT_TRUE(
        boolean("local m = fu:getValueMapFromFile('missing.plist') return type(m) == 'table' and next(m) == nil"));
    // The root of hero.plist is a dictionary, so reading it as a list gives an empty table and
    // raises no error.
    EXPECT_TRUE(boolean("local v = fu:getValueVectorFromFile('hero.plist') return type(v) == 'table' and #v == 0"));
    // The data form parses exactly the bytes it is told to.
    lua_pushstring(L(), kPlist);
    lua_setglobal(L(), "plist");
    EXPECT_TRUE(boolean("return fu:getValueMapFromData(plist, #plist).level == 3"));
    // Twenty bytes end inside the XML declaration, just after version="1.0" and its space, so
    // there is no dictionary to read and the table is empty.
    EXPECT_TRUE(boolean("return next(fu:getValueMapFromData(plist, 20)) == nil"));

    EXPECT_TRUE(boolean("return fu:writeValueMapToFile({gold = 12}, dir .. 'save.plist')"));
    // Read back natively, so a mistake made alike in the writing and reading bindings could not
    // cancel itself out.
    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile(_dir + "/save.plist")["gold"].asInt(), 12);
    EXPECT_TRUE(
        boolean("return fu:writeToFile({k = 'v'}, dir .. 'w.plist') and fu:getValueMapFromFile('w.plist').k == 'v'"));
    // Numbers and strings may be mixed in one list, and the order holds: the second Lua entry is
    // still 'two'.
    EXPECT_TRUE(boolean("return fu:writeValueVectorToFile({1, 'two'}, dir .. 'list.plist')\n"
                        "    and fu:getValueVectorFromFile('list.plist')[2] == 'two'"));

    EXPECT_TRUE(
        boolean("return fu:writeStringToFile('12345', dir .. 'n.txt') and fu:getFileSize(dir .. 'n.txt') == 5"));
    // One file moves through the next three checks, so their order matters: n.txt becomes m.txt by
    // full paths, m.txt becomes k.txt by folder and names, and k.txt is removed.
    EXPECT_TRUE(boolean("return fu:renameFile(dir .. 'n.txt', dir .. 'm.txt') and fu:isFileExist(dir .. 'm.txt')"));
    EXPECT_TRUE(boolean("return fu:renameFile(dir, 'm.txt', 'k.txt') and not fu:isFileExist(dir .. 'm.txt')"));
    EXPECT_TRUE(boolean("return fu:removeFile(dir .. 'k.txt') and not fu:isFileExist(dir .. 'k.txt')"));
    // createDirectory makes the missing parent 'sub' as well, and removeDirectory takes 'sub' away
    // although 'deeper' is still in it.
    EXPECT_TRUE(boolean("return fu:createDirectory(dir .. 'sub/deeper') and fu:isDirectoryExist(dir .. 'sub/deeper')\n"
                        "    and fu:removeDirectory(dir .. 'sub/') and not fu:isDirectoryExist(dir .. 'sub')"));
    // basename gives the folder part of a path.
    EXPECT_EQ(text("return fu:getFileExtension('a/b.PNG') .. ' ' .. fu:basename('a/b.png')"), ".png a");

    run("fu:loadFilenameLookup('lookup.plist')");
    // The loaded dictionary maps alias.txt to real.txt. No file called alias.txt was written, so
    // the result can come only from that mapping.
    EXPECT_TRUE(endsWith(text("return fu:fullPathForFilename('alias.txt')"), "/real.txt"));
    // Destroying the instance comes last, because fu is stale from then on. As a class function it
    // returns the class table, while purgeCachedEntries returns the object for chaining.
    EXPECT_TRUE(boolean("return fu:purgeCachedEntries() == fu and fw.FileUtils:destroyInstance() == fw.FileUtils"));
}

TEST_F(FileUtilsBindingsTest, AValueKeptFromADestroyedInstanceIsRefused)
{
    // The value in old refers to the first instance, and getInstance builds another one after the
    // destruction.
    run("old = fu\nfw.FileUtils:destroyInstance()\nfresh = fw.FileUtils:getInstance()");
    // A new instance that happens to sit where the old one was is the
    // current one, and the script's old value rightly reaches it.
    if (boolean("return rawequal(old, fresh)")) {
        GTEST_SKIP() << "the new instance took the old one's address";
    }
    // The argument is right here, so the refusal can only concern the object the call is made on.
    EXPECT_TRUE(endsWith(errorOf("old:isFileExist('x')"), "invalid 'self' in function 'lua_fw_FileUtils_isFileExist'"));
    // With a surplus argument the count text is raised even for a stale object, so the count is
    // judged before the object is.
    EXPECT_TRUE(
        endsWith(errorOf("old:getWritablePath(1)"), wrongCountText("fw.FileUtils:getWritablePath", 1, 0, " \n")));
    // The false answer, given without an error, shows that the new instance takes calls after the
    // old one was refused.
    EXPECT_FALSE(boolean("return fresh:isFileExist('x')"));
}

class UserDefaultBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The instance as the hand-written getInstance hands it over.
        tolua_pushusertype(L(), UserDefault::getInstance(), "fw.UserDefault");
        lua_setglobal(L(), "ud");
    }
    void TearDown() override
    {
        // Dropping the instance makes the next test start from a new one. It happens before the
        // base fixture is torn down and while sandbox still exists.
        UserDefault::destroyInstance();
        BindingTest::TearDown();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the fixture's
    // UserDefault instance lives entirely within its lifetime.
    fwtest::SandboxRoot sandbox;
};

TEST_F(UserDefaultBindingsTest, RefusedCallsRaiseTheirTexts)
{
    // A getter can be called with or without a default. A default of the wrong type fits neither
    // form, so getBoolForKey('k', 1) raises the count text with 2 against 1. The setters answer a
    // wrong type with the invalid-arguments text.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"ud:getBoolForKey('k', 1)", wrongCountText("fw.UserDefault:getBoolForKey", 2, 1, " \n")},
        {"ud:getIntegerForKey()", wrongCountText("fw.UserDefault:getIntegerForKey", 0, 1, " \n")},
        {"ud:setIntegerForKey('k', {})", "invalid arguments in function 'lua_fw_UserDefault_setIntegerForKey'"},
        {"ud:setStringForKey('k', {})", "invalid arguments in function 'lua_fw_UserDefault_setStringForKey'"},
        {"fw.UserDefault:getXMLFilePath(1)", wrongCountText("fw.UserDefault:getXMLFilePath", 1, 0, "\n ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(UserDefaultBindingsTest, ValuesRoundTripAndUnsetKeysGiveTheirDefaults)
{
    // The float row expects 0.1f widened to double, about 0.1000000015, because the default passes
    // through single precision. Comparing with plain 0.1 would fail.
    const struct {
        const char* read;
        double expected;
    } unset[] = {
        {"return ud:getIntegerForKey('unset')", 0},
        {"return ud:getIntegerForKey('unset', 7)", 7},
        {"return ud:getDoubleForKey('unset', 0.1)", 0.1},
        {"return ud:getFloatForKey('unset', 0.1)", static_cast<double>(0.1f)},
        {"return ud:getFloatForKey('unset')", 0},
    };
    for (const auto& c : unset) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(number(c.read), c.expected);
    }
    EXPECT_EQ(text("return ud:getStringForKey('unset')"), "");
    EXPECT_EQ(text("return ud:getStringForKey('unset', 'x')"), "x");
    EXPECT_FALSE(boolean("return ud:getBoolForKey('unset')"));

    // Setters return the object they were called on, so scripts can chain them.
    EXPECT_TRUE(boolean("return ud:setIntegerForKey('n', 5) == ud"));
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("n"), 5);
    run("ud:setStringForKey('s', 'hello') ud:setBoolForKey('b', true) ud:setDoubleForKey('d', 0.1)");
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("s"), "hello");
    // The default false loses to the stored true. The double comes back equal to 0.1 bit for bit,
    // so no precision is lost on the way.
    EXPECT_TRUE(boolean("return ud:getBoolForKey('b', false) and ud:getDoubleForKey('d') == 0.1"));
    EXPECT_EQ(number("return ud:getFloatForKey('d')"), static_cast<double>(0.1f)) << "floats cross in single precision";
    // 2.5 has an exact single-precision form, so the float check below can compare without a
    // tolerance.
    run("ud:setFloatForKey('f', 2.5) ud:flush() ud:deleteValueForKey('n')");
    EXPECT_EQ(number("return ud:getFloatForKey('f')"), 2.5);
    // The key held 5 until it was deleted, so getting the default -1 shows that the value is
    // really gone.
    EXPECT_EQ(number("return ud:getIntegerForKey('n', -1)"), -1);

    EXPECT_EQ(text("return fw.UserDefault:getXMLFilePath()"), UserDefault::getXMLFilePath());
    EXPECT_TRUE(endsWith(UserDefault::getXMLFilePath(), "/UserDefault.xml"));
    // Values have been set and flushed by now, and still no XML file is expected at that path.
    EXPECT_FALSE(boolean("return fw.UserDefault:isXMLFileExist()"));
}

TEST_F(UserDefaultBindingsTest, AValueKeptFromADestroyedInstanceIsRefused)
{
    // Stored before the instance goes, so that the last check has something to find through the
    // new one.
    run("ud:setIntegerForKey('n', 5)");
    EXPECT_TRUE(boolean("return fw.UserDefault:destroyInstance() == fw.UserDefault"));
    // Builds the second instance and hands it to the script by hand, as the fixture did with the
    // first.
    tolua_pushusertype(L(), UserDefault::getInstance(), "fw.UserDefault");
    lua_setglobal(L(), "fresh");
    if (boolean("return rawequal(ud, fresh)")) {
        GTEST_SKIP() << "the new instance took the old one's address";
    }
    EXPECT_TRUE(endsWith(errorOf("ud:getIntegerForKey('n')"),
                         "invalid 'self' in function 'lua_fw_UserDefault_getIntegerForKey'"));
    EXPECT_EQ(number("return fresh:getIntegerForKey('n')"), 5) << "the store outlives its instance";
}

// A namespace tree as the hand-written createNonRefCounted gives it: owned by
// its user data, deleted by the class's collector, which counts here.
int g_collected = 0;
int countingCollector(lua_State* L)
{
    // Counted before handing over to the real collector, whose return value is passed on to Lua
    // unchanged.
    ++g_collected;
    return luabind::collect<Properties>(L);
}

class PropertiesBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The counter is global and keeps its value between tests, so it starts again from zero
        // here.
        g_collected = 0;
        // The counting collector goes into the class's metatable before the tree is registered for
        // collection. The raw set takes key and value from the stack without calling a metamethod,
        // and the pop then removes the metatable.
        luaL_getmetatable(L(), "fw.Properties");
        lua_pushstring(L(), ".collector");
        lua_pushcfunction(L(), countingCollector);
        lua_rawset(L(), -3);
        lua_pop(L(), 1);

        // The values are picked for the parsing checks: two numbers, one number, colours of eight
        // and six hex digits, and sixteen numbers for a matrix. The pass p sits inside t1, so
        // finding it takes a search below the direct children.
        writeFile("look.material", "material m\n"
                                   "{\n"
                                   "    size = 1,2\n"
                                   "    one = 1\n"
                                   "    tint = #11223344\n"
                                   "    short = #112233\n"
                                   "    flag = true\n"
                                   "    matrix = 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
                                   "    technique t1\n    {\n        pass p\n        {\n        }\n    }\n"
                                   "    technique t2\n    {\n    }\n"
                                   "}\n");
        Properties* root = Properties::createNonRefCounted(_dir + "/look.material");
        // A fatal failure in SetUp keeps the test body from running, so no chunk ever sees a null
        // tree.
        ASSERT_NE(root, nullptr);
        tolua_pushusertype(L(), root, "fw.Properties");
        // Makes Lua the owner of the tree. The user data must still be on top of the stack, so
        // this has to precede lua_setglobal, which pops it.
        tolua_register_gc(L(), lua_gettop(L()));
        lua_setglobal(L(), "root");
        run("m = root:getNamespace('m')");
    }
};

TEST_F(PropertiesBindingsTest, RefusedCallsRaiseTheirTexts)
{
    // Where no form fits, the count text can show equal numbers, as for getColor with a table (2
    // against 2). A nil output is refused by getPath but accepted by the vector and colour readers
    // in the next test.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"m:getVec2('size', {})", "invalid arguments in function 'lua_fw_Properties_getVec2'"},
        {"m:getPath('size', nil)", "invalid arguments in function 'lua_fw_Properties_getPath'"},
        {"m:getColor('tint', {})", wrongCountText("fw.Properties:getColor", 2, 2, " \n")},
        {"m:getNamespace({})", wrongCountText("fw.Properties:getNamespace", 1, 1, " \n")},
        {"m:getBool('flag', 'x')", "invalid arguments in function 'lua_fw_Properties_getBool'"},
        {"m:getString('a', 'b', 'c')", wrongCountText("fw.Properties:getString", 3, 0, " \n")},
        {"fw.Properties:parseColor('#11223344', {})", wrongCountText("fw.Properties:parseColor", 2, 2, "")},
        {"fw.Properties:parseVec2('1,2')", wrongCountText("fw.Properties:parseVec2", 1, 2, "\n ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(PropertiesBindingsTest, ReadersReportWhetherTheTextParses)
{
    // Without arguments getNamespace gives the namespace's type; with a name it looks for a child.
    EXPECT_EQ(text("return m:getNamespace()"), "material");
    EXPECT_EQ(text("return m:getId()"), "m");
    EXPECT_TRUE(isNil("return root:getNamespace('nowhere')"));
    // The path is m, t1, p, so from root this search has to go down three levels.
    EXPECT_EQ(text("return tolua.type(root:getNamespace('p', false, true))"), "fw.Properties");
    EXPECT_TRUE(isNil("return m:getString('absent')"));
    EXPECT_EQ(text("return m:getString('absent', 'fallback')"), "fallback");
    EXPECT_FALSE(boolean("return m:getBool('absent')"));
    EXPECT_TRUE(boolean("return m:getBool('flag')"));
    EXPECT_EQ(number("return m:getType('size')"), static_cast<double>(Properties::Type::VECTOR2));

    // Passing nil as output asks only whether the text parses. The number of parts decides: '1,2'
    // is a vec2 but no vec3, and a colour needs eight hex digits, so #112233 fails.
    const struct {
        const char* call;
        bool parses;
    } readers[] = {
        {"m:getVec2('size', nil)", true},
        {"m:getVec2('one', nil)", false},
        {"m:getColor('tint', nil)", true},
        {"m:getColor('short', nil)", false},
        {"m:getMat4('matrix', nil)", true},
        {"m:getMat4('one', nil)", false},
        {"fw.Properties:parseColor('#11223344', nil)", true},
        {"fw.Properties:parseVec4('1,2,3,4', nil)", true},
        {"fw.Properties:parseVec3('1,2', nil)", false},
    };
    for (const auto& c : readers) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(boolean(std::string("return ") + c.call), c.parses);
    }

    // The text '5' replaces the '1' from the file, and getInt parses the new text.
    EXPECT_TRUE(boolean("return m:setString('one', '5') and m:getInt('one') == 5 and m:exists('one')"));
    run("m:setVariable('v', 'w')");
    EXPECT_EQ(text("return m:getVariable('v')"), "w");
    EXPECT_EQ(text("return m:getVariable('unknown', 'd')"), "d");
}

TEST_F(PropertiesBindingsTest, RewindRestartsTheWalkOverChildren)
{
    // The position of the walk is kept in m itself. The loop collects t1 and t2 until nil ends it,
    // and after rewind the next call gives t1 again, hence 't1,t2;t1'.
    EXPECT_EQ(text("local names = {}\n"
                   "local child = m:getNextNamespace()\n"
                   "while child do names[#names + 1] = child:getId() child = m:getNextNamespace() end\n"
                   "m:rewind()\n"
                   "return table.concat(names, ',') .. ';' .. m:getNextNamespace():getId()"),
              "t1,t2;t1");
}

TEST_F(PropertiesBindingsTest, AChildKeepsItsTreeAliveUntilItIsCollected)
{
    // Clearing root and m leaves pass as the one script value from the tree. Two collections are
    // run because what a finalizer lets go of in the first can be reclaimed only in the second.
    run("pass = m:getNamespace('p', false, true)\n"
        "root, m = nil, nil\n"
        "collectgarbage() collectgarbage()");
    EXPECT_EQ(g_collected, 0) << "a child still in use holds its tree";
    // Reads through the child after the collections, which would touch freed memory if the tree
    // had been deleted with root.
    EXPECT_EQ(text("return pass:getId()"), "p");
    run("pass = nil collectgarbage() collectgarbage()");
    // One deletion for the whole tree, although three script values (root, m and pass) pointed
    // into it.
    EXPECT_EQ(g_collected, 1);
}

} // namespace
} // namespace fw::test
