#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HostileEntries.h"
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

// A save that would pass the bound is refused in one line: the next start
// would set such a file aside unread. The file on disk keeps what it held,
// and the values stay pending for a save that fits.
TEST(DefaultsStore, ASaveThatWouldPassTheBoundKeepsTheFileAsItWas)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.documents() + "/Preferences.xml";
    DefaultsStore store(path);
    store.setInt("kept", 1);
    ASSERT_TRUE(store.synchronize());
    const std::string saved = SandboxRoot::read(path);
    store.setString("huge", std::string(DefaultsStore::kMaxFileBytes, 'x'));
    std::vector<std::string> lines;
    plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(store.synchronize());
    plat::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("cannot save " + path + ": it would hold"), std::string::npos) << lines[0];
    EXPECT_EQ(SandboxRoot::read(path), saved);
    store.remove("huge");
    store.setInt("kept", 2);
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(DefaultsStore(path).get("kept"), Value(2));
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
