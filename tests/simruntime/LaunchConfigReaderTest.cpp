// "config.json" read from the game, or from the debug runtime's write folder
// first; wrong types and broken files leave the defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugFileStore.h"
#include "LaunchConfigReader.h"
#include "SandboxRoot.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"

namespace {

using fwtest::SandboxRoot;

// Runs the reader against files in a sandbox and checks what it takes over, what it ignores and
// what it logs. The fixture drops the singletons before and after each test, since they keep paths
// and settings, and sends log lines into a list. read writes the bundle's file and loads it with a
// new reader, while the singleton has a test of its own. The DebugFileStore tests stand outside
// the fixture and reset what they touch themselves.
class LaunchConfigReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::FileUtils::destroyInstance();
        DebugFileStore::destroyInstance();
        // The list is static and outlives each test, so lines from the one before have to go.
        logged().clear();
        fw::setLogSink([](const char* line, size_t length) {
            std::string text(line, length);
            // Takes off the line's newline so that tests compare the bare text.
            if (!text.empty() && text.back() == '\n') {
                text.pop_back();
            }
            logged().push_back(text);
        });
    }
    void TearDown() override
    {
        // Unhooks the sink first, so nothing logged while the singletons go reaches the list.
        fw::setLogSink(nullptr);
        LaunchConfigReader::destroyInstance();
        DebugFileStore::destroyInstance();
        fw::FileUtils::destroyInstance();
    }

    // Overwrites the bundle's file each time, so one test can try many texts in turn.
    LaunchConfigReader read(const std::string& json)
    {
        SandboxRoot::write(sandbox.bundle() + "/config.json", json);
        LaunchConfigReader reader;
        reader.load("");
        return reader;
    }

    static std::vector<std::string>& logged()
    {
        // Static because the sink's lambda captures nothing and so cannot reach a member of the
        // fixture.
        static std::vector<std::string> lines;
        return lines;
    }

    SandboxRoot sandbox;
};

TEST_F(LaunchConfigReaderTest, EveryMemberOfTheRightTypeIsRead)
{
    const LaunchConfigReader reader = read(R"({
        "init_cfg": {"width": 640, "height": 960, "name": "hero", "isLandscape": false, "entry": "src/boot.lua",
                     "consolePort": 7000, "uploadPort": 7001, "debugPort": 7002, "isWindowTop": true},
        "simulator_screen_size": [
            {"title": "phone", "width": 1136, "height": 640},
            {"title": "no height", "width": 1}
        ]
    })");
    // The width is never less than the height.
    EXPECT_EQ(reader.viewSize().width, 960.0f);
    // The file says 640 by 960, so the two values have been swapped.
    EXPECT_EQ(reader.viewSize().height, 640.0f);
    EXPECT_EQ(reader.viewName(), "hero");
    EXPECT_FALSE(reader.landscapeFlag());
    EXPECT_EQ(reader.entryFile(), "src/boot.lua");
    EXPECT_EQ(reader.consolePort(), 7000);
    EXPECT_EQ(reader.uploadPort(), 7001);
    EXPECT_EQ(reader.debugPort(), 7002);
    EXPECT_TRUE(reader.windowTop());
    // The second entry has no height and is left out, while the first is kept.
    ASSERT_EQ(reader.screenSizes().size(), 1u);
    EXPECT_EQ(reader.screenSizes()[0].title, "phone");
    EXPECT_EQ(reader.screenSizes()[0].width, 1136);
    EXPECT_EQ(reader.screenSizes()[0].height, 640);
    EXPECT_TRUE(reader.document().IsObject());
}

TEST_F(LaunchConfigReaderTest, WhatCannotBeReadLeavesTheDefaults)
{
    // Each text must leave every setting at its default. A size counts only as a pair, so a width
    // of 640 without a height is ignored. 1e3 is a whole number but written as a floating one, and
    // 4294967295 is above the largest int, 2147483647. Ports of 0 or -1 are refused like those of
    // a wrong type.
    const char* const cases[] = {
        "",
        "[1, 2]",
        R"({"init_cfg": [1, 2], "simulator_screen_size": {"title": "x"}})",
        R"({"init_cfg": {"width": 640}})",
        R"({"init_cfg": {"width": "640", "height": 960}})",
        R"({"init_cfg": {"width": -640, "height": 960}})",
        R"({"init_cfg": {"width": 1e3, "height": 960}})",
        R"({"init_cfg": {"width": 4294967295, "height": 960}})",
        R"({"init_cfg": {"name": 5, "entry": null, "isLandscape": "false", "isWindowTop": 1}})",
        R"({"init_cfg": {"consolePort": 0, "uploadPort": -1, "debugPort": 1.5}})",
        R"({"init_cfg": {"consolePort": "7000", "uploadPort": {}, "debugPort": []}})",
        R"({"simulator_screen_size": [3, "x", {"title": 1, "width": 1, "height": 1},
                                      {"title": "t", "width": -1, "height": 1}, {"title": "t", "width": 1}]})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        const LaunchConfigReader reader = read(json);
        EXPECT_EQ(reader.viewSize().width, 960.0f);
        EXPECT_EQ(reader.viewSize().height, 640.0f);
        EXPECT_EQ(reader.viewName(), "simulator");
        EXPECT_EQ(reader.entryFile(), "");
        EXPECT_TRUE(reader.landscapeFlag());
        EXPECT_FALSE(reader.windowTop());
        EXPECT_EQ(reader.consolePort(), 6010);
        EXPECT_EQ(reader.uploadPort(), 6020);
        EXPECT_EQ(reader.debugPort(), 1024);
        EXPECT_TRUE(reader.screenSizes().empty());
    }
    // Holds for all the cases together: wrong types, and even an empty text, are passed over
    // without a log line.
    EXPECT_TRUE(logged().empty());
}

TEST_F(LaunchConfigReaderTest, TextThatIsNotJsonIsLoggedWithItsPath)
{
    // The text breaks off after a member that was already complete, and that member is not used
    // either: the flag keeps its default, true.
    const LaunchConfigReader reader = read("{\"init_cfg\": {\"isLandscape\": false,");
    EXPECT_TRUE(reader.landscapeFlag());
    ASSERT_EQ(logged().size(), 1u);
    const std::string prefix = "read json file " + sandbox.bundle() + "/config.json failed because of ";
    // rfind with position 0 matches only at the start of the line, so this checks the prefix.
    EXPECT_EQ(logged()[0].rfind(prefix, 0), 0u) << logged()[0];
    // What follows the prefix must begin with a number above zero; stoi throws, and so fails the
    // test, if it is no number.
    EXPECT_GT(std::stoi(logged()[0].substr(prefix.size())), 0);
}

TEST_F(LaunchConfigReaderTest, TheWriteFoldersCopyWinsAndTheSearchPathsComeBack)
{
    SandboxRoot::write(sandbox.documents() + "/debugruntime/config.json", R"({"init_cfg": {"isLandscape": false}})");
    fw::FileUtils* files = fw::FileUtils::getInstance();
    files->addSearchPath("res");
    // Taken after "res" was added, so a load that put back only the default paths would be
    // noticed.
    const std::vector<std::string> before = files->getSearchPaths();
    const LaunchConfigReader portrait = read(R"({"init_cfg": {"isLandscape": true, "name": "bundle"}})");
    EXPECT_FALSE(portrait.landscapeFlag());
    // The bundle's file names the view "bundle", but the default name comes back: one file is used
    // whole and the two are not merged.
    EXPECT_EQ(portrait.viewName(), "simulator");
    EXPECT_EQ(files->getSearchPaths(), before);
}

TEST_F(LaunchConfigReaderTest, TheSingletonReadsTheFileOnce)
{
    SandboxRoot::write(sandbox.bundle() + "/config.json", R"({"init_cfg": {"isLandscape": false}})");
    EXPECT_FALSE(LaunchConfigReader::getInstance()->landscapeFlag());
    // Changes the file after the singleton was made; the second look must still give the value
    // from the first read.
    SandboxRoot::write(sandbox.bundle() + "/config.json", R"({"init_cfg": {"isLandscape": true}})");
    EXPECT_FALSE(LaunchConfigReader::getInstance()->landscapeFlag());
}

TEST(DebugFileStore, TheWriteFolderUsesSlashesAndEndsInOne)
{
    struct Case {
        const char* writable;
        const char* folder;
    };
    const Case cases[] = {
        {"/data/docs/", "/data/docs/debugruntime/"},
        {"C:\\game\\docs\\", "C:/game/docs/debugruntime/"},
        {"\\\\share\\", "//share/debugruntime/"},
    };
    for (const Case& c : cases) {
        fw::FileUtils::getInstance()->setWritablePath(c.writable);
        // Drops the store after each change of path, so the next getInstance makes one that sees
        // the new path.
        DebugFileStore::destroyInstance();
        EXPECT_EQ(DebugFileStore::getInstance()->getWriteFolder(), c.folder);
    }
    // There is no fixture here to clean up, so the changed path and the store are dropped by hand.
    DebugFileStore::destroyInstance();
    fw::FileUtils::destroyInstance();
}

TEST(DebugFileStore, ReplaceEveryGoesOnAfterWhatItInserted)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    };
    // In the second case each of three "a" becomes "aa", six in all. Searching the inserted text
    // again would never end. An empty search text changes nothing, and an empty replacement
    // removes the matches.
    const Case cases[] = {
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "", "x", "abc"},
        {"xyx", "x", "", "y"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        replaceEvery(text, c.from, c.to);
        EXPECT_EQ(text, c.result);
    }
}

} // namespace
