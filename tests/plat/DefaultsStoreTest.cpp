#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "HostileEntries.h"
#include "NoFreeDescriptors.h"
#include "SandboxRoot.h"
#include "SettingsFileStandIns.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"

using fwtest::SandboxRoot;
using plat::DefaultsStore;
using plat::Value;

namespace {

TEST(DefaultsStore, PropertyListValuesSurviveTheFile)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    const Value record = Value::dict({
        {"showname", "A \xe2\x82\xac"},
        {"data", Value::array({Value::dict({{"type", 4}, {"username", "0912"}}), Value::dict({{"type", "3"}})})},
        {"weird key\n", Value::data(std::string("\0\1", 2))},
        {"nothing", Value()},
        {"big", Value(static_cast<long long>(1) << 40)},
        {"ratio", 0.25},
        {"on", true},
    });
    {
        DefaultsStore store(path);
        store.set("CurrentLoginInfo", record);
        store.set("list", Value::array({record, Value::array({})}));
        store.setFloat("f", 0.1f);
        EXPECT_TRUE(store.synchronize());
    }
    DefaultsStore again(path);
    EXPECT_EQ(again.get("CurrentLoginInfo"), record);
    EXPECT_EQ(again.get("list"), Value::array({record, Value::array({})}));
    std::string text;
    EXPECT_TRUE(again.getString("f", &text));
    EXPECT_EQ(text, "0.1"); // still printed with float precision
    // Typed readers see no text or number in a container.
    int i = 0;
    EXPECT_FALSE(again.getString("list", &text));
    EXPECT_FALSE(again.getInt("CurrentLoginInfo", &i));
}

TEST(DefaultsStore, WritingNothingRemovesTheKey)
{
    SandboxRoot sandbox;
    DefaultsStore store(sandbox.documents() + "/Preferences.xml");
    store.set("k", Value("v"));
    EXPECT_TRUE(store.has("k"));
    store.set("k", std::nullopt);
    EXPECT_FALSE(store.has("k"));
    EXPECT_EQ(store.get("k"), std::nullopt);
}

TEST(DefaultsStore, EarlierFilesAreReadAsTheyWere)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    SandboxRoot::write(path, "<?xml version=\"1.0\"?>\n<defaults>\n\t<int key=\"n\">-5</int>\n"
                             "\t<float key=\"f\">0.5</float>\n\t<string key=\"s\">x</string>\n"
                             "\t<data key=\"d\">AAE=</data>\n</defaults>\n");
    DefaultsStore store(path);
    EXPECT_EQ(store.get("n"), Value(-5));
    EXPECT_EQ(store.get("f"), Value(0.5));
    EXPECT_EQ(store.get("s"), Value("x"));
    EXPECT_EQ(store.get("d"), Value::data(std::string("\0\1", 2)));
}

TEST(DefaultsStore, BadContainersAreSkippedWhole)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    SandboxRoot::write(path, "<defaults><array key=\"a\"><int>1</int><int>x</int></array>"
                             "<dict key=\"d\"><int>1</int></dict><dict key=\"ok\"><int key=\"n\">2</int></dict>"
                             "</defaults>");
    DefaultsStore store(path);
    EXPECT_FALSE(store.has("a"));
    EXPECT_FALSE(store.has("d")); // an item of a dictionary needs its key
    EXPECT_EQ(store.get("ok"), Value::dict({{"n", 2}}));
}

// What cannot be read as the store's file is set aside as it stands,
// without waiting on it or reading it: no regular file, a link to none or to
// nothing, a file past the bound (refused by its size: the sparse file's
// gigabytes are never read). One line names it and where it went; the store
// starts empty and its next save makes a file of its own, where a link's end
// is left as it was. The device rows make a node in the test's own folder
// (as the null device's), which needs root.
TEST(DefaultsStore, WhatCannotBeReadIsSetAsideAsItStands)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    const fwtest::HostileEntries hostile(path, sandbox.path());
    ASSERT_TRUE(hostile.madeEnds);
    const auto cases = hostile.unreadableCases(4 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsDevice && !hostile.hasDevice) {
            continue;
        }
        std::filesystem::remove_all(path + ".damaged");
        ASSERT_TRUE(c.make());
        const fwtest::EntryAt found(path);
        const fwtest::EntryAt endBefore(c.end);
        fwtest::FifoWaitBreaker breaker(path);
        std::vector<std::string> lines;
        plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        {
            DefaultsStore store(path);
            EXPECT_FALSE(store.has("k"));
            store.set("k", Value("v"));
            EXPECT_TRUE(store.synchronize());
        }
        plat::setLogSink(nullptr);
        EXPECT_FALSE(breaker.released()) << "the store waited on the FIFO";
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(path + " " + c.said + "; moved to " + path + ".damaged, starting empty"),
                  std::string::npos)
            << lines[0];
        EXPECT_TRUE(fwtest::EntryAt(path + ".damaged") == found) << "not set aside as it stood";
        if (!c.end.empty()) {
            EXPECT_TRUE(fwtest::EntryAt(c.end) == endBefore) << "where the link leads was changed";
        }
        EXPECT_EQ(DefaultsStore(path).get("k"), Value("v"));
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(path + ".damaged");
    if (!hostile.hasDevice) {
        GTEST_SKIP() << "the device rows need root, to make a device node (mknod: " << hostile.noDevice << ")";
    }
}

// A value that would take the file past its bound is refused when it is
// set, in one line, and the key keeps its earlier value (or stays unset):
// stored, it would stop every later save, and a file that large would be
// set aside unread at the next start. Every later save lands, without a
// line, and a value that brings the file exactly to the bound is kept.
TEST(DefaultsStore, AValueThatWouldPassTheBoundIsRefusedAndEveryLaterSaveLands)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    DefaultsStore store(path);
    store.setString("big", "small");
    store.setInt("n", 10); // two digits, as every later one
    ASSERT_TRUE(store.synchronize());
    // The longest text "big" may hold: the file is then exactly at the bound.
    const size_t fits = DefaultsStore::kMaxFileBytes - std::filesystem::file_size(path) + std::strlen("small");
    const std::string saved = SandboxRoot::read(path);
    const struct {
        const char* key;
        size_t length;
        const char* holds; // the file's size the line gives
        const char* said;
    } refused[] = {
        {"big", fits + 1, "4194305", "its earlier value stays"},
        {"unset", fits, "", "it stays unset"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.key);
        std::vector<std::string> lines;
        plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        store.setString(c.key, std::string(c.length, 'x'));
        plat::setLogSink(nullptr);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        const std::string head = std::string("UserDefault: \"") + c.key + "\" is not stored: " + path + " would hold ";
        const std::string tail = " bytes, more than the 4194304 it may hold; " + std::string(c.said);
        EXPECT_EQ(lines[0].rfind(head + c.holds, 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].substr(lines[0].size() - std::min(lines[0].size(), tail.size())), tail) << lines[0];
    }
    EXPECT_EQ(store.get("big"), Value("small"));
    EXPECT_FALSE(store.has("unset"));
    EXPECT_EQ(SandboxRoot::read(path), saved);

    std::vector<std::string> lines;
    plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    for (int n = 11; n <= 60; ++n) {
        store.setInt("n", n);
        EXPECT_TRUE(store.synchronize()) << n;
    }
    store.setString("big", std::string(fits, 'x'));
    EXPECT_TRUE(store.synchronize());
    plat::setLogSink(nullptr);
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::filesystem::file_size(path), DefaultsStore::kMaxFileBytes);
    DefaultsStore again(path);
    EXPECT_EQ(again.get("n"), Value(60));
    EXPECT_EQ(again.get("big"), Value(std::string(fits, 'x')));
}

// An entry the store cannot read is not kept by a save. Before the first
// save that drops it, the file as it was read is kept beside the store, once,
// in one line: a later save makes no other copy, and reading or saving
// nothing makes none.
TEST(DefaultsStore, AFileWithAnEntryTheStoreCannotReadIsKeptOnceBeforeASaveDropsIt)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    const std::string file = "<?xml version=\"1.0\"?>\n<defaults>\n\t<bool key=\"sound\">TRUE</bool>\n"
                             "\t<int key=\"count\">3</int>\n</defaults>\n";
    SandboxRoot::write(path, file);
    std::vector<std::string> lines;
    plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    {
        DefaultsStore store(path);
        EXPECT_EQ(store.get("count"), Value(3));
        EXPECT_FALSE(store.has("sound"));
        EXPECT_TRUE(store.synchronize()); // nothing changed: nothing saved
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
        store.setInt("count", 4);
        EXPECT_TRUE(store.synchronize());
        store.setInt("count", 5);
        EXPECT_TRUE(store.synchronize());
    }
    EXPECT_EQ(DefaultsStore(path).get("count"), Value(5));
    plat::setLogSink(nullptr);
    EXPECT_EQ(SandboxRoot::read(path + ".damaged"), file);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged.2"));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "UserDefault: skipped 1 unreadable entries of " + path,
                         "UserDefault: " + path + ", as it was read, is kept in " + path +
                             ".damaged: the save drops its 1 unreadable entries",
                     }));
}

// A store file that cannot be opened (here no descriptor is free) may hold
// every setting of the player's: it stays as it is, named in one line, and
// no save replaces it, not even the one a store makes as it goes. Once it
// can be read, the next save reads it first and keeps its values under the
// changes made meanwhile. In a child: the limit is the whole process's.
TEST(DefaultsStore, AFileThatCannotBeOpenedStaysAndIsReadBeforeItIsSaved)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    {
        DefaultsStore player(path);
        player.setBool("sound", true);
        player.setInt("count", 3);
        player.setString("name", "Ann");
        ASSERT_TRUE(player.synchronize());
    }
    EXPECT_EQ(
        fw::test::runInFreshProcess("DefaultsStoreChild.DISABLED_SavesWithNoFreeDescriptor", {"FW_TEST_STORE=" + path}),
        0);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    DefaultsStore after(path);
    EXPECT_EQ(after.get("sound"), Value(true));
    EXPECT_EQ(after.get("count"), Value(4));
    EXPECT_FALSE(after.has("name"));
    EXPECT_EQ(after.get("new"), Value("x"));
}

TEST(DefaultsStoreChild, DISABLED_SavesWithNoFreeDescriptor)
{
    const std::string path = std::getenv("FW_TEST_STORE");
    const std::string before = SandboxRoot::read(path);
    std::vector<std::string> lines;
    plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    fwtest::NoFreeDescriptors none;
    ASSERT_TRUE(none.ok());
    {
        DefaultsStore gone(path);
        gone.setInt("count", 9);
    }
    DefaultsStore store(path);
    EXPECT_FALSE(store.has("sound"));
    store.setInt("count", 4);
    store.remove("name");
    store.setString("new", "x");
    EXPECT_FALSE(store.synchronize());
    EXPECT_FALSE(store.synchronize());
    none.release();
    EXPECT_EQ(SandboxRoot::read(path), before);
    EXPECT_EQ(store.get("sound"), Value(true));
    EXPECT_TRUE(store.synchronize());
    plat::setLogSink(nullptr);
    const std::string unread = "UserDefault: cannot open " + path +
                               ": Too many open files; it stays as it is, and no save replaces it before it is read";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         unread,
                         "UserDefault: the changes made since " + path +
                             " could not be read are not saved: it was never read, so it was not replaced",
                         unread,
                         "UserDefault: " + path + " is read now, and the 3 changes made meanwhile are kept over it",
                     }));
}

TEST(DefaultsStore, TheApplicationStoreFollowsTheDocumentsFolder)
{
    std::string firstRoot;
    {
        SandboxRoot first;
        firstRoot = first.path();
        DefaultsStore::standard().set("where", Value("first"));
        {
            SandboxRoot second;
            EXPECT_FALSE(DefaultsStore::standard().has("where"));
            DefaultsStore::standard().set("where", Value("second"));
        }
        plat::DeviceDirectories::setRoot(first.path());
        EXPECT_EQ(DefaultsStore::standard().get("where"), Value("first"));
        EXPECT_EQ(DefaultsStore::standard().getPath(), first.documents() + "/Preferences.xml");
    }
    EXPECT_FALSE(std::filesystem::exists(firstRoot));
}

} // namespace
