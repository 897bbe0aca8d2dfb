// The UI reader, the scene reader and the timeline cache from scripts: files
// written by the tests into a folder of their own, the singletons as scripts
// see them, and what the bindings hand the readers.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AtelierWriter.h"
#include "TimelineScriptTest.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/scene/SceneReader.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"
#include "tolua++.h"

namespace fw::test {
namespace {

using atelier::GUIReader;
using atelier::SceneReader;
using atelier::timeline::ActionTimelineCache;

// Drives the GUIReader, SceneReader and ActionTimelineCache singletons from Lua snippets and
// compares the results as text. A test writes its JSON, binary or XML files into a scratch folder,
// which SetUp puts on the engine's search paths, so scripts name them relatively, as in
// 'ui/main.json'. The singletons and the search paths outlive a single test, so TearDown destroys
// the former and restores the latter. The global "cache" is set once per test and refers to the
// cache instance that existed during SetUp.
class ReaderBindingsTest : public TimelineScriptTest {
protected:
    void SetUp() override
    {
        TimelineScriptTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before the Lua state is used.
        if (HasFatalFailure()) {
            return;
        }
        // Widgets reach scripts under module fwui's types.
        register_ui_module(L());
        // Drops whatever the registration left on the stack, so that the tests start from an empty
        // one, as the base fixture ensured.
        lua_settop(L(), 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "fwatllua.XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer. The
        // member dir is set only after it succeeds; until then it stays empty and TearDown has no
        // folder to remove.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Saved before the scratch folder is added, so restoring this list also takes the folder
        // off the search paths.
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(dir, true);
        // The cache's accessor is hand-written elsewhere; scripts here get
        // the singleton as that accessor gives it.
        tolua_pushusertype(L(), ActionTimelineCache::getInstance(), "atl.ActionTimelineCache");
        lua_setglobal(L(), "cache");
    }
    void TearDown() override
    {
        // Without this, an action cached under 'walk.json' or a path set on the reader would still
        // be there for the next test in the same process.
        ActionTimelineCache::destroyInstance();
        SceneReader::destroyInstance();
        GUIReader::destroyInstance();
        TimelineScriptTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        // Tests reuse names such as 'level.json' in different folders, so a remembered lookup
        // could point into a folder that is already removed.
        FileUtils::getInstance()->purgeCachedEntries();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not disturb the teardown.
        std::filesystem::remove_all(dir, ec);
    }

    void write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        // Makes the 'ui' folder for 'ui/main.json'. For a plain name such as 'walk.json' the
        // parent is the scratch folder itself, which already exists, and the call changes nothing.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes unchanged. The stream is a temporary, so the file is flushed
        // and closed at the end of this statement, before a script can read it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Built from the iterator range, so zero bytes inside a binary layout are kept instead of
        // ending the text.
        write(name, std::string(bytes.begin(), bytes.end()));
    }

    std::string dir;
    std::vector<std::string> savedSearchPaths;
};

// The smallest layout these tests load: one Layout widget without options or children. It is read
// directly as 'ui/main.json' and also indirectly, through the path in the scene below.
const char* kLayoutFile = R"({"version":"1.6.0.0","widgetTree":{"classname":"Layout","options":{},"children":[]}})";
// The child "hero" carries a render component whose node is a layout.
const char* kSceneFile = R"({"classname": "FWNode", "objecttag": 1, "components": [{"classname": "FWComController"}],
    "gameobjects": [{"classname": "FWNode", "name": "hero", "objecttag": 5, "components": [
        {"classname": "GUIComponent", "fileData": {"path": "ui/main.json", "resourceType": 0}}]}]})";

TEST_F(ReaderBindingsTest, TheUIReaderBuildsWidgetsOfTheirOwnTypes)
{
    write("ui/main.json", kLayoutFile);
    // The binary file repeats the JSON layout's structure: a root object with the version and a
    // widgetTree whose classname is Layout. Both readers must therefore produce the same widget
    // type.
    const BinValue tree = BinValue::object("widgetTree", {BinValue::text("classname", "Layout")});
    write("ui/main.atb", writeAtelierBinary(BinValue::object("", {BinValue::text("version", "1.6.0.0"), tree})));
    run("r = atl.GUIReader:getInstance()");
    EXPECT_EQ(value("tolua.type(r)"), "atl.GUIReader");
    EXPECT_EQ(value("tolua.type(r:widgetFromJsonFile('ui/main.json'))"), "fwui.Layout");
    // Loading a file leaves its folder behind as the reader's path: 'ui/main.json' up to and
    // including the slash.
    EXPECT_EQ(value("r:getFilePath()"), "ui/");
    // File names end at their first zero byte.
    EXPECT_EQ(value("tolua.type(r:widgetFromBinaryFile('ui/main.atb\\0.json'))"), "fwui.Layout");
    // A file that cannot be found gives nil, not a script error; only wrong argument types or
    // counts raise one.
    EXPECT_EQ(value("r:widgetFromJsonFile('ui/missing.json')"), "nil");
    run("r:setFilePath('levels/')");
    EXPECT_EQ(value("r:getFilePath()"), "levels/");
    // One argument is the right count, so the table fails the type check and the message names the
    // binding. The empty call below fails the count check instead, which reports 0 given and 1
    // expected.
    EXPECT_EQ(errorText("r:widgetFromJsonFile({})"), invalid("lua_fw_studio_GUIReader_widgetFromJsonFile"));
    EXPECT_EQ(errorText("r:widgetFromJsonFile()"), wrongCount("atl.GUIReader:widgetFromJsonFile", 0, 1));
    // destroyInstance returns the class table it was called on.
    EXPECT_EQ(value("rawequal(atl.GUIReader:destroyInstance(), atl.GUIReader)"), "true");
    // The reader is gone with its singleton: the value a script kept is dead.
    EXPECT_EQ(errorText("r:getFilePath()"), "invalid 'self' in function 'lua_fw_studio_GUIReader_getFilePath'");
    EXPECT_EQ(value("atl.GUIReader:getInstance():getFilePath()"), "");
}

TEST_F(ReaderBindingsTest, VersionTextsWeighTheirFourNumbers)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"'1.6.0.0'", "1600"}, {"'0.2.5.0'", "250"}, {"'2.3.4.5'", "2345"},
        {"'1.6.0'", "0"},      {"''", "0"},          {"'1.6.0.0\\0.9'", "1600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(std::string("atl.GUIReader:getInstance():getVersionInteger(") + c.text + ")"), c.expected)
            << c.text;
    }
}

TEST_F(ReaderBindingsTest, TheSceneReaderIsAPlainObjectThatReadsScenes)
{
    write("level.json", kSceneFile);
    write("ui/main.json", kLayoutFile);
    run("s = atl.SceneReader:getInstance()");
    EXPECT_EQ(value("tolua.type(s)"), "atl.SceneReader");
    // The reader is not reference counted: scripts see no retain on it, and the check for new
    // below shows that they cannot construct one either. getInstance is how they reach it.
    EXPECT_EQ(value("type(s.retain)"), "nil");
    EXPECT_EQ(value("rawequal(s, atl.SceneReader:getInstance())"), "true");
    EXPECT_EQ(value("atl.SceneReader:sceneReaderVersion()"), "1.0.0.0");
    EXPECT_EQ(value("type(atl.SceneReader.new)"), "nil");

    // A non-zero attach type makes the render component's node the object
    // itself; the reader's own attach type stays 0 either way.
    const struct {
        const char* call;
        // The expected type of the node with tag 5: the layout loaded from 'ui/main.json' when its
        // component's node replaces the object, or a plain node when it does not.
        const char* hero;
    } cases[] = {
        {"s:createNodeWithSceneFile('level.json', 1)", "fwui.Layout"},
        {"s:createNodeWithSceneFile('level.json')", "fw.Node"},
        {"s:createNodeWithSceneFile('level.json', 0)", "fw.Node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Kept in a global because the check of tag 1 below compares against it: the scene's root
        // carries objecttag 1, so looking up that tag must return the very node the load returned.
        run(std::string("root = ") + c.call);
        EXPECT_EQ(value("tolua.type(s:getNodeByTag(5))"), c.hero);
        EXPECT_EQ(value("s:getAttachComponentType()"), "0");
        EXPECT_EQ(value("rawequal(s:getNodeByTag(1), root)"), "true");
        // The object's name reaches the node in each case, including the one where that node is
        // the layout widget.
        EXPECT_EQ(value("s:getNodeByTag(5):getName()"), "hero");
        EXPECT_EQ(value("s:getNodeByTag(9)"), "nil");
    }
    EXPECT_EQ(value("s:createNodeWithSceneFile('level.txt')"), "nil");
    // The optional attach type is checked when it is given: 'x' is no number, so the call is
    // refused rather than falling back to the form with one argument.
    EXPECT_EQ(errorText("s:createNodeWithSceneFile('level.json', 'x')"),
              invalid("lua_fw_studio_SceneReader_createNodeWithSceneFile"));
    EXPECT_EQ(errorText("s:createNodeWithSceneFile()"), wrongCount("atl.SceneReader:createNodeWithSceneFile", 0, 1));
    EXPECT_EQ(errorText("s:getNodeByTag('x')"), invalid("lua_fw_studio_SceneReader_getNodeByTag"));
}

TEST_F(ReaderBindingsTest, SetTargetLeavesTheSceneReaderWithoutATarget)
{
    write("level.json", kSceneFile);
    write("ui/main.json", kLayoutFile);
    run("s = atl.SceneReader:getInstance()");
    // A function, a number and nil are treated alike: setTarget accepts each, clears the native
    // target and installs nothing in its place.
    for (const char* target : {"function() hit = true end", "3", "nil"}) {
        SCOPED_TRACE(target);
        int calls = 0;
        // Installed anew each round, because the script's setTarget removes it. The lambda refers
        // to the loop's local counter, so it must be gone before the round ends, and that same
        // setTarget call sees to it.
        SceneReader::getInstance()->setTarget([&calls](Ref*, void*) { ++calls; });
        run("s:createNodeWithSceneFile('level.json')");
        // The scene holds two game objects with one component each, and one load calls the target
        // twice.
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(value(std::string("rawequal(s:setTarget(") + target + "), s)"), "true");
        run("s:createNodeWithSceneFile('level.json')");
        // Still 2 after a second load: the native target no longer runs. The check of 'hit' below
        // shows that the script's function did not take its place.
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(value("hit"), "nil");
    }
    EXPECT_EQ(errorText("s:setTarget()"), wrongCount("atl.SceneReader:setTarget", 0, 1));
    EXPECT_EQ(errorText("s:setTarget(1, 2)"), wrongCount("atl.SceneReader:setTarget", 2, 1));
}

TEST_F(ReaderBindingsTest, ASingletonKeptPastItsDestructionIsRefused)
{
    // Whatever the allocator does, a kept value never reaches a deleted
    // singleton: either it is the new one, at the same address, or it is
    // refused.
    run("s = atl.SceneReader:getInstance() atl.SceneReader:destroyInstance() s2 = atl.SceneReader:getInstance()");
    // If the new reader got the old address, the script value s is the same object as s2 and is
    // valid again. Only when the two differ can s be tested as a dead value.
    if (value("rawequal(s, s2)") == "false") {
        EXPECT_EQ(errorText("s:getAttachComponentType()"),
                  "invalid 'self' in function 'lua_fw_studio_SceneReader_getAttachComponentType'");
    }
    EXPECT_EQ(value("s2:getAttachComponentType()"), "0");

    // Only the address is kept, for comparison. After destroyInstance the pointer must not be
    // dereferenced.
    const void* before = ActionTimelineCache::getInstance();
    run("atl.ActionTimelineCache:destroyInstance()");
    // This getInstance call creates the new cache on the native side, so its address shows whether
    // the value "cache" from SetUp is dead or refers to the new instance.
    if (ActionTimelineCache::getInstance() != before) {
        EXPECT_EQ(errorText("cache:purge()"), "invalid 'self' in function 'lua_fw_studio_ActionTimelineCache_purge'");
    } else {
        EXPECT_EQ(value("rawequal(cache:purge(), cache)"), "true");
    }
}

TEST_F(ReaderBindingsTest, TheCacheLoadsActionsAndHandsOutClones)
{
    write("walk.json", R"({"action": {"duration": 30, "speed": 0.5}})");
    EXPECT_EQ(value("tolua.type(cache)"), "atl.ActionTimelineCache");
    EXPECT_EQ(value("type(cache.retain)"), "nil");
    run("loaded = cache:loadAnimationActionWithFile('walk.json')");
    EXPECT_EQ(value("tolua.type(loaded) .. ',' .. loaded:getDuration() .. ',' .. loaded:getTimeSpeed()"),
              "atl.ActionTimeline,30,0.5");
    // Loading the same name twice returns the cached action itself, not a copy.
    EXPECT_EQ(value("rawequal(cache:loadAnimationActionWithFile('walk.json'), loaded)"), "true");
    run("made = cache:createActionFromJson('walk.json')");
    // Tests two things in one value: if made were the cached action this would read "true"; since
    // it is a clone, the expression goes on to the duration and reads "30".
    EXPECT_EQ(value("rawequal(made, loaded) or made:getDuration()"), "30");
    run("made = atl.ActionTimelineCache:createAction('walk.json')");
    EXPECT_EQ(value("rawequal(made, loaded) or made:getDuration()"), "30");
    EXPECT_EQ(value("atl.ActionTimelineCache:createAction('walk.txt')"), "nil");

    // Content is read once per name: later content under that name is ignored.
    run("whole = cache:createActionFromContent('cut.json', '{\"action\": {\"duration\": 12}}')");
    EXPECT_EQ(value("whole:getDuration()"), "12");
    run("again = cache:loadAnimationActionWithContent('cut.json', '{\"action\": {\"duration\": 99}}')");
    // The duration stays 12 although the second content says 99. The identity is false because
    // createActionFromContent gave a clone, while loadAnimationActionWithContent returns the
    // cached action.
    EXPECT_EQ(value("again:getDuration() .. ',' .. tostring(rawequal(again, whole))"), "12,false");

    run("cache:removeAction('walk.json')");
    // With the entry removed, the file is read again and gives a different action from the one
    // that loaded still holds.
    EXPECT_EQ(value("rawequal(cache:loadAnimationActionWithFile('walk.json'), loaded)"), "false");
    EXPECT_EQ(value("rawequal(cache:purge(), cache) and rawequal(cache:init(), cache)"), "true");
    EXPECT_EQ(value("cache:loadAnimationActionWithFlatBuffersFile('missing.atb')"), "nil");
    EXPECT_EQ(value("cache:createActionWithFlatBuffersFile('missing.atb')"), "nil");

    // Messages from static methods end in a newline and a space, while wrongCount by default
    // expects the space first, as instance methods write it.
    const char* staticEnd = "\n ";
    EXPECT_EQ(errorText("cache:createActionFromContent('f')"),
              wrongCount("atl.ActionTimelineCache:createActionFromContent", 1, 2));
    // Called with a dot, the file name takes the place of the class, so the binding counts 0
    // arguments.
    EXPECT_EQ(errorText("atl.ActionTimelineCache.createAction('walk.json')"),
              wrongCount("atl.ActionTimelineCache:createAction", 0, 1, staticEnd));
    EXPECT_EQ(errorText("cache:removeAction({})"), invalid("lua_fw_studio_ActionTimelineCache_removeAction"));

    // The simulator reads the editor's XML layout itself, uncached.
    write("walk.csd", "<GameFile><PropertyGroup Name=\"L\" Type=\"Layer\" Version=\"3.10.0.0\"/>"
                      "<Content ctype=\"GameProjectContent\"><Content><Animation Duration=\"40\" Speed=\"0.5\"/>"
                      "<ObjectData ctype=\"NodeObjectData\"/></Content></Content></GameFile>");
    run("sim = cache:createActionWithFlatBuffersForSimulator('walk.csd')");
    EXPECT_EQ(value("sim:getDuration() .. ',' .. sim:getTimeSpeed()"), "40,0.5");
    EXPECT_EQ(value("rawequal(cache:createActionWithFlatBuffersForSimulator('walk.csd'), sim)"), "false");
    EXPECT_EQ(value("cache:createActionWithFlatBuffersForSimulator('missing.csd')"), "nil");
}

} // namespace
} // namespace fw::test
