/*
 * Exercises saved settings against real files on two levels: the UserDefault getters and setters
 * with the older XML file behind them, and a DefaultsStore with its own file. UserDefaultTest
 * works in the home folder shared by the process, so values can outlast a test, while
 * DefaultsStoreTest makes a new folder per test. Restart tests launch UserDefaultChild tests in a
 * second process, which finds the same home through FW_TEST_HOME and takes its orders from further
 * environment variables. Log sinks gather lines, mostly in g_lines, which is cleared before the
 * steps whose lines are checked.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "FreshProcess.h"
#include "HostileEntries.h"
#include "NoFreeDescriptors.h"
#include "SettingsFileStandIns.h"
#include "TestFiles.h"
#include "base/fwLog.h"
#include "plat/DefaultsStore.h"
#include "plat/Log.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"

using fw::Data;
using fw::UserDefault;
using plat::DefaultsStore;

namespace {

// Shared by the sinks of both fixtures, so a test has to start from a cleared list before it
// counts lines.
std::vector<std::string> g_lines;
// Expects length to count the closing line feed, so it must be at least 1: "hello\n" arrives with
// length 6 and is kept as the 5 characters of "hello".
void captureDefaultsLog(const char* line, size_t length)
{
    g_lines.emplace_back(line, length - 1); // without the line feed
}

// Passes an explicit size, so zero bytes inside the string count as data instead of ending it.
Data bytes(const std::string& s)
{
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>(s.data()), static_cast<ssize_t>(s.size()));
    return d;
}

// A null Data becomes "", so a comparison with "" cannot tell a missing value from an empty one.
std::string text(const Data& d)
{
    return d.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(d.getBytes()), d.getSize());
}

// TearDown removes the legacy file but leaves the store's values in place. Tests therefore use
// keys with their own prefix or delete them, and a new test that reuses a key may meet an older
// value.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fetched again for each test, because a test may destroy the instance and leave an
        // earlier pointer stale.
        ud = UserDefault::getInstance();
        ASSERT_NE(ud, nullptr);
        g_lines.clear();
        fw::setLogSink(captureDefaultsLog);
    }
    void TearDown() override
    {
        fw::setLogSink(nullptr);
        // The result is ignored, since many tests leave no legacy file behind.
        std::remove(UserDefault::getXMLFilePath().c_str());
    }
    // Replaces the whole file. The children go in as raw XML, so the caller has to escape text
    // itself, as with "&amp;" for "&".
    void writeLegacy(const std::string& children)
    {
        fwtest::writeFile(UserDefault::getXMLFilePath(),
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" + children +
                              "</userDefaultRoot>\n");
    }
    // Gives "" when the file is gone, so a search that finds no key passes for a deleted file too.
    // Tests that need the file to remain add a <keep> entry and look for it as well.
    std::string legacy() { return fwtest::readFile(UserDefault::getXMLFilePath()); }

    UserDefault* ud = nullptr;
};

// --------------------------------------------------------------------- basics

TEST_F(UserDefaultTest, StoredValuesComeBackAndUnsetKeysGiveTheDefault)
{
    ud->setIntegerForKey("basic.int", 7);
    EXPECT_EQ(ud->getIntegerForKey("basic.int", 0), 7);
    EXPECT_EQ(ud->getIntegerForKey("basic.never", 5), 5);

    ud->setBoolForKey("basic.bool", true);
    ud->setFloatForKey("basic.float", 1.25f);
    ud->setDoubleForKey("basic.double", 0.1);
    ud->setStringForKey("basic.string", "hello");
    // The length 3 is needed: without it the string would end at its leading zero byte.
    ud->setDataForKey("basic.data", bytes(std::string("\0\x01\xff", 3)));
    EXPECT_TRUE(ud->getBoolForKey("basic.bool"));
    EXPECT_EQ(ud->getFloatForKey("basic.float"), 1.25f);
    // Exact comparison on purpose: 0.1 has no exact binary form, so a store that rounded its text
    // would fail here.
    EXPECT_EQ(ud->getDoubleForKey("basic.double"), 0.1);
    EXPECT_EQ(ud->getStringForKey("basic.string"), "hello");
    EXPECT_EQ(text(ud->getDataForKey("basic.data", Data())), std::string("\0\x01\xff", 3));
    EXPECT_EQ(text(ud->getDataForKey("basic.nodata", bytes("dflt"))), "dflt");
}

TEST_F(UserDefaultTest, DeletedKeysGiveTheDefault)
{
    ud->setIntegerForKey("del.int", 3);
    ud->deleteValueForKey("del.int");
    EXPECT_EQ(ud->getIntegerForKey("del.int", 11), 11);
}

TEST_F(UserDefaultTest, NumbersReadAsTextGiveTheirDecimalForm)
{
    ud->setIntegerForKey("text.int", 7);
    ud->setBoolForKey("text.bool", true);
    ud->setFloatForKey("text.float", 1.5f);
    ud->setDoubleForKey("text.double", 0.1);
    EXPECT_EQ(ud->getStringForKey("text.int"), "7");
    // A boolean reads as "1", not as the word "true" that the legacy file uses.
    EXPECT_EQ(ud->getStringForKey("text.bool"), "1");
    EXPECT_EQ(ud->getStringForKey("text.float"), "1.5");
    // The short form is expected, not the 0.10000000000000001 that printing 17 digits would give.
    EXPECT_EQ(ud->getStringForKey("text.double"), "0.1");

    // Text converts by skipping leading space and stopping at the first character that is no
    // digit, so " 42 apples" gives 42.
    ud->setStringForKey("text.number", " 42 apples");
    EXPECT_EQ(ud->getIntegerForKey("text.number", 0), 42);
    ud->setDataForKey("text.data", bytes("raw"));
    // Data is not converted to a number or to text; both getters fall back to the default passed
    // in.
    EXPECT_EQ(ud->getIntegerForKey("text.data", -1), -1);
    EXPECT_EQ(ud->getStringForKey("text.data", "none"), "none");
}

TEST_F(UserDefaultTest, NullKeysAreIgnored)
{
    ud->setIntegerForKey(nullptr, 1);
    ud->deleteValueForKey(nullptr);
    // The default 9 differs from the 1 passed to the setter, so a value filed under a null key
    // would show.
    EXPECT_EQ(ud->getIntegerForKey(nullptr, 9), 9);
    EXPECT_EQ(ud->getStringForKey(nullptr, "d"), "d");
    EXPECT_EQ(text(ud->getDataForKey(nullptr, bytes("d"))), "d");
}

TEST_F(UserDefaultTest, ValuesSurviveDestroyInstance)
{
    ud->setStringForKey("survive.text", "still here");
    // ud must not be used after this call, which is why the reads below go through fresh.
    UserDefault::destroyInstance();
    UserDefault* fresh = UserDefault::getInstance();
    EXPECT_EQ(fresh->getStringForKey("survive.text"), "still here");
    EXPECT_EQ(UserDefault::getXMLFilePath(), fwtest::sharedHome() + "/Caches/UserDefault.xml");
}

// ---------------------------------------------------------- process restarts

int runChild(const char* filter, std::vector<std::string> environment = {})
{
    // With this variable set, the child's PlatformEnvironment adopts the parent's folder and does
    // not own it, so the child's TearDown leaves the folder for the parent and for later children.
    environment.push_back("FW_TEST_HOME=" + fwtest::sharedHome());
    return fw::test::runInFreshProcess(filter, environment);
}

TEST_F(UserDefaultTest, FlushedValuesSurviveAProcessRestart)
{
    ud->deleteValueForKey("restart.int");
    // Writer and reader are separate processes, so the 42 can reach the second one only through
    // the disk.
    EXPECT_EQ(runChild("UserDefaultChild.DISABLED_WriteFlushAndQuit"), 0);
    EXPECT_EQ(runChild("UserDefaultChild.DISABLED_ReadBack"), 0);
}

// A legacy value that a setter replaces, and a process that ends right after
// the setter: killed, killed after a flush, or at a normal exit (which saves
// the store). Neither value may be lost.
TEST_F(UserDefaultTest, ReplacingALegacyValueSurvivesTheProcessEndingAnyWay)
{
    struct Case {
        const char* end;
        int expected;
    };
    // Killed before a save, the new 5 is lost, so the legacy 1 must still be in its file. After a
    // flush or a normal exit the store has been written and the 5 must win over the legacy 1.
    const Case cases[] = {{"kill", 1}, {"flush-then-kill", 5}, {"exit", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        ud->deleteValueForKey("restart.hi");
        writeLegacy("<restart.hi>1</restart.hi><keep>x</keep>");
        EXPECT_EQ(runChild("UserDefaultChild.DISABLED_SetFiveAndEnd", {std::string("FW_TEST_END=") + c.end}), 0);
        // A second child does the reading, so the answer comes from the files and not from memory.
        // The expected number travels as text in the environment.
        EXPECT_EQ(runChild("UserDefaultChild.DISABLED_ReadHi", {"FW_TEST_EXPECT=" + std::to_string(c.expected)}), 0);
    }
    ud->deleteValueForKey("restart.hi");
}

// GoogleTest leaves DISABLED_ tests out of a normal run; the parent starts this one by name.
// FW_TEST_END must be set, because a std::string cannot be built from the null pointer getenv
// gives for an unset variable.
TEST(UserDefaultChild, DISABLED_SetFiveAndEnd)
{
    const std::string end = std::getenv("FW_TEST_END");
    UserDefault::getInstance()->setIntegerForKey("restart.hi", 5);
    if (end == "exit") {
        // Returning lets GoogleTest run PlatformEnvironment::TearDown, which synchronizes the
        // standard store.
        return;
    }
    if (end == "flush-then-kill") {
        UserDefault::getInstance()->flush();
    }
    std::_Exit(0); // killed: nothing saved at exit
}

TEST(UserDefaultChild, DISABLED_ReadHi)
{
    // The default -1 matches neither expected value, 1 nor 5, so losing both copies fails the
    // test.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("restart.hi", -1), std::atoi(std::getenv("FW_TEST_EXPECT")));
}

TEST(UserDefaultChild, DISABLED_WriteFlushAndQuit)
{
    UserDefault::getInstance()->setIntegerForKey("restart.int", 42);
    UserDefault::getInstance()->flush();
    std::_Exit(0); // no exit-time saving: only flush may have written
}

TEST(UserDefaultChild, DISABLED_ReadBack)
{
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("restart.int", 0), 42);
}

// With no free descriptor neither the store's file nor the older
// UserDefault.xml can be opened. The getters then answer their defaults and
// move nothing, the flush is refused, and nothing is set aside or replaced;
// once descriptors are free, the stored values are there, the one set
// meanwhile is kept over its stored value, and the legacy value moves over.
TEST_F(UserDefaultTest, WithNoFreeDescriptorNothingIsLostAndTheLegacyValueWaits)
{
    ud->setIntegerForKey("nofd.count", 3);
    ud->setBoolForKey("nofd.sound", true);
    // The child starts with empty memory, so both values have to be on disk before it runs.
    ud->flush();
    writeLegacy("<nofd.old>7</nofd.old><keep>x</keep>");
    EXPECT_EQ(runChild("UserDefaultChild.DISABLED_ReadsAndFlushesWithNoFreeDescriptor"), 0);
    const std::string store = plat::DefaultsStore::standard().getPath();
    // The .damaged name is for files found unusable; a file that merely could not be opened for a
    // while must not end up there.
    EXPECT_FALSE(std::filesystem::exists(store + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(UserDefault::getXMLFilePath() + ".damaged"));
    EXPECT_EQ(legacy().find("nofd.old"), std::string::npos);
    EXPECT_NE(legacy().find("<keep>x</keep>"), std::string::npos);
    // A second store reads the file as the child left it, whereas the parent's standard store was
    // already in use before the child changed anything.
    DefaultsStore written(store);
    int count = 0;
    // The child set 4 while the stored 3 could not be read, and the later change must win.
    EXPECT_TRUE(written.getInt("nofd.count", &count) && count == 4);
    EXPECT_TRUE(written.getInt("nofd.old", &count) && count == 7);
    // The child never sets this key, so it is present only if the save merged the old contents
    // instead of replacing them with the child's own changes.
    EXPECT_TRUE(written.has("nofd.sound"));
    ud->deleteValueForKey("nofd.count");
    ud->deleteValueForKey("nofd.sound");
    ud->deleteValueForKey("nofd.old");
}

TEST(UserDefaultChild, DISABLED_ReadsAndFlushesWithNoFreeDescriptor)
{
    UserDefault* ud = UserDefault::getInstance();
    // Creates the instance while descriptors are still to be had.
    ASSERT_NE(fw::FileUtils::getInstance(), nullptr);
    // The sanitizer checks the first virtual call on each type with a pipe,
    // which takes descriptors: those checks are made here, before none is
    // free (a null key reads nothing).
    ud->getIntegerForKey(nullptr, 0);
    UserDefault::isXMLFileExist();
    const std::string store = plat::DefaultsStore::standard().getPath();
    std::vector<std::string> lines;
    // The sink refers to the local list, so it has to be taken out before this test returns.
    plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    g_lines.clear();
    fw::setLogSink(captureDefaultsLog);
    fwtest::NoFreeDescriptors none;
    ASSERT_TRUE(none.ok());
    // The files hold 7 and 3 for these keys; the 0 answers show that neither was read.
    EXPECT_EQ(ud->getIntegerForKey("nofd.old", 0), 0);
    EXPECT_EQ(ud->getIntegerForKey("nofd.count", 0), 0);
    // Made while the store's file is still unread, so the change waits in memory to be laid over
    // the file's values.
    ud->setIntegerForKey("nofd.count", 4);
    // Writing now would put a file with this one change in place of the unread values, so the
    // flush must do nothing.
    ud->flush();
    none.release();
    // The default is false, so true proves that the file has been read after the release.
    EXPECT_TRUE(ud->getBoolForKey("nofd.sound", false));
    EXPECT_EQ(ud->getIntegerForKey("nofd.count", 0), 4);
    EXPECT_EQ(ud->getIntegerForKey("nofd.old", 0), 7);
    ud->flush();
    fw::setLogSink(nullptr);
    plat::setLogSink(nullptr);
    // Being out of descriptors must not bring out the legacy reader's own complaints, such as "can
    // not read xml file".
    EXPECT_TRUE(g_lines.empty()) << ::testing::PrintToString(g_lines);
    // Two failed lookups and a refused flush give one line, not three. The count of 1 is the
    // single set of nofd.count.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "UserDefault: cannot open " + store +
                             ": Too many open files; it stays as it is, and no save replaces it before it is read",
                         "UserDefault: " + store + " is read now, and the 1 changes made meanwhile are kept over it",
                     }));
}

// ------------------------------------------------------- the legacy XML file

TEST_F(UserDefaultTest, LegacyValueMovesIntoTheStore)
{
    writeLegacy("<legacy.flag>true</legacy.flag><legacy.other>5</legacy.other>");
    EXPECT_TRUE(ud->getBoolForKey("legacy.flag", false));
    bool stored = false;
    // Asks the store directly: another UserDefault getter could not tell a moved value from one
    // read out of the legacy file again.
    EXPECT_TRUE(plat::DefaultsStore::standard().getBool("legacy.flag", &stored));
    EXPECT_TRUE(stored);
    EXPECT_EQ(legacy().find("legacy.flag"), std::string::npos);
    EXPECT_NE(legacy().find("<legacy.other>5</legacy.other>"), std::string::npos);
}

TEST_F(UserDefaultTest, LegacyBooleansAreTrueOnlyForTrue)
{
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"TRUE", false}, {"1", false}, {"yes", false}};
    for (const auto& c : cases) {
        // The previous row moved its value into the store, so it is cleared before the next text
        // is tried.
        ud->deleteValueForKey("legacy.b");
        writeLegacy(std::string("<legacy.b>") + c.first + "</legacy.b><keep>x</keep>");
        // The default is the opposite of the expected answer, so a lookup that finds nothing
        // fails: "TRUE" must give false although the default is true.
        EXPECT_EQ(ud->getBoolForKey("legacy.b", !c.second), c.second) << c.first;
    }
}

TEST_F(UserDefaultTest, LegacyTextConvertsPerType)
{
    writeLegacy("<l.i>42abc</l.i><l.f>1.5</l.f><l.d>2.25</l.d><l.s> spaced &amp; text </l.s><l.data>TWFu</l.data>"
                "<keep>x</keep>");
    EXPECT_EQ(ud->getIntegerForKey("l.i", 0), 42);
    EXPECT_EQ(ud->getFloatForKey("l.f", 0), 1.5f);
    EXPECT_EQ(ud->getDoubleForKey("l.d", 0), 2.25);
    EXPECT_EQ(ud->getStringForKey("l.s", ""), " spaced & text ");
    EXPECT_EQ(text(ud->getDataForKey("l.data", Data())), "Man");
    // All moved: the store answers from now on.
    EXPECT_EQ(ud->getIntegerForKey("l.i", 0), 42);
    EXPECT_EQ(text(ud->getDataForKey("l.data", Data())), "Man");
    // Searching for the shared prefix covers the five moved keys at once; the remaining <keep>
    // entry does not contain it.
    EXPECT_EQ(legacy().find("l."), std::string::npos);
}

TEST_F(UserDefaultTest, FileIsDeletedOnceEmpty)
{
    writeLegacy("<last.key>9</last.key>");
    EXPECT_TRUE(UserDefault::isXMLFileExist());
    EXPECT_EQ(ud->getIntegerForKey("last.key", 0), 9);
    // The first read moves the value out and leaves a root without children, but the file stays.
    // It takes the next lookup to find the root empty and delete the file.
    EXPECT_TRUE(UserDefault::isXMLFileExist());
    EXPECT_EQ(ud->getIntegerForKey("last.key", 0), 9);
    EXPECT_FALSE(UserDefault::isXMLFileExist());
}

TEST_F(UserDefaultTest, SetterDropsTheKeyFromTheFileOnceTheStoreIsWritten)
{
    writeLegacy("<set.key>old</set.key><keep>x</keep>");
    ud->setStringForKey("set.key", "new");
    // The old text is still in the file at this point, so the getter must prefer the value just
    // set to the legacy one.
    EXPECT_EQ(ud->getStringForKey("set.key"), "new");
    // The key has to stay until the store is saved; dropping it sooner would lose both values if
    // the process ended in between.
    EXPECT_NE(legacy().find("set.key"), std::string::npos) << "dropped before the new value was saved";
    ud->flush();
    EXPECT_EQ(legacy().find("set.key"), std::string::npos);
    EXPECT_NE(legacy().find("<keep>x</keep>"), std::string::npos);
    EXPECT_EQ(ud->getStringForKey("set.key"), "new");
}

TEST_F(UserDefaultTest, DeleteRemovesTheKeyFromTheFileToo)
{
    writeLegacy("<gone.key>old</gone.key><keep>x</keep>");
    ud->deleteValueForKey("gone.key");
    // Clearing the store alone would not do: the next lookup would find "old" in the file and move
    // it back.
    EXPECT_EQ(ud->getStringForKey("gone.key", "default"), "default");
}

TEST_F(UserDefaultTest, UndecodableDataStaysInTheFile)
{
    ud->setDataForKey("bad.data", bytes("stored"));
    // One base64 character carries 6 bits, less than a byte, so this text decodes to nothing.
    writeLegacy("<bad.data>T===</bad.data>");
    EXPECT_EQ(text(ud->getDataForKey("bad.data", Data())), "stored");
    // The entry stays because its text was not moved, and dropping it would lose the one copy.
    EXPECT_NE(legacy().find("<bad.data>T===</bad.data>"), std::string::npos);
    ud->deleteValueForKey("bad.data");
}

TEST_F(UserDefaultTest, KeyWithoutTextIsDroppedFromTheFile)
{
    ud->setIntegerForKey("empty.node", 4);
    writeLegacy("<empty.node/><keep>x</keep>");
    EXPECT_EQ(ud->getIntegerForKey("empty.node", 0), 4);
    // There is no text to move, so the entry goes and the stored 4 is left as it was.
    EXPECT_EQ(legacy().find("empty.node"), std::string::npos);
}

TEST_F(UserDefaultTest, UnusableFilesAreLoggedAndTheStoreAnswers)
{
    ud->setIntegerForKey("unusable.key", 8);
    fwtest::writeFile(UserDefault::getXMLFilePath(), "");
    EXPECT_EQ(ud->getIntegerForKey("unusable.key", 0), 8);
    fwtest::writeFile(UserDefault::getXMLFilePath(), "no xml here <");
    EXPECT_EQ(ud->getIntegerForKey("unusable.key", 0), 8);
    // The empty file fails at reading and the second one at parsing, so each lookup adds its own
    // line, in this order.
    EXPECT_EQ(g_lines, (std::vector<std::string>{"can not read xml file", "read root node error"}));
}

// A legacy file that cannot be read is set aside once, in one line, and the
// store answers from then on: no regular file (a FIFO is never waited on),
// or a file past the store's bound, refused by its size before a byte is
// read (the sparse file's gigabytes would take as many bytes, at every
// lookup). The player's file is kept under the aside name, as it stood. The
// device row makes a node in the test's own folder, which needs root.
TEST_F(UserDefaultTest, ALegacyFileThatCannotBeReadIsSetAsideOnce)
{
    const std::string path = UserDefault::getXMLFilePath();
    const std::string standIns = fwtest::makeTempDir();
    std::filesystem::create_directories(standIns + "/folder");
    // Each row creates an unusable entry at path and gives the reason expected in the log, up to
    // the semicolon. The sparse file's size is 3 * 1024^3 bytes, against a bound of 4 * 1024^2.
    const struct {
        const char* what;
        std::function<bool()> make;
        std::string said;
        bool needsDevice = false;
    } cases[] = {
        {"a sparse file of gigabytes", [&] { return fwtest::makeSparseFile(path, fwtest::kHugeSparseFileBytes); },
         path + " holds 3221225472 bytes, more than the 4194304 it may hold"},
        {"a FIFO", [&] { return fwtest::makeFifo(path); }, path + " is not a file (it is a FIFO)"},
        {"a folder", [&] { return std::filesystem::create_directories(path + "/inside"); },
         path + " is not a file (it is a folder)"},
        {"a link to a folder", [&] { return ::symlink((standIns + "/folder").c_str(), path.c_str()) == 0; },
         path + " is not a file (it is a link to a folder)"},
        {"a device node", [&] { return fwtest::makeDeviceNode(path); },
         path + " is not a file (it is a character device)", true},
    };
    ud->setIntegerForKey("aside.key", 3);
    // Saved before the bad entries appear, so the 3 read below has to come from the store.
    ud->flush();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root the row is passed over and the test still succeeds.
        if (c.needsDevice && ::geteuid() != 0) {
            continue;
        }
        ASSERT_TRUE(c.make());
        // Records the entry before the first lookup, for comparison with what later stands under
        // the .damaged name.
        const fwtest::EntryAt found(path);
        // Keeps a lookup that opens the FIFO from hanging the test: the breaker frees it, and
        // released() then reports the wait as a failure.
        fwtest::FifoWaitBreaker breaker(path);
        // Cleared per row, so the count below covers two reads, a set and a flush on this entry
        // and must still be one.
        g_lines.clear();
        EXPECT_EQ(ud->getIntegerForKey("aside.key", 0), 3);
        EXPECT_EQ(ud->getIntegerForKey("aside.key", 0), 3);
        ud->setIntegerForKey("aside.other", 4);
        ud->flush();
        EXPECT_FALSE(breaker.released()) << "the lookup waited on the FIFO";
        ASSERT_EQ(g_lines.size(), 1u) << ::testing::PrintToString(g_lines);
        EXPECT_EQ(g_lines[0], "UserDefault: " + c.said + "; moved to " + path + ".damaged, its values are not read");
        EXPECT_TRUE(fwtest::EntryAt(path + ".damaged") == found) << "not set aside as it stood";
        EXPECT_FALSE(UserDefault::isXMLFileExist());
        // Frees the aside name for the next row. remove_all is needed for the folder, which has
        // content, and it removes a link without touching the folder it points to.
        std::filesystem::remove_all(path + ".damaged");
    }
    ud->deleteValueForKey("aside.key");
    ud->deleteValueForKey("aside.other");
    fwtest::removeTree(standIns);
}

// -------------------------------------------------------- the store's file

class DefaultsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { _dir = fwtest::makeTempDir(); }
    // The stores are locals of the test bodies, so their closing saves are done before the folder
    // goes.
    void TearDown() override
    {
        plat::setLogSink(nullptr);
        fwtest::removeTree(_dir);
    }
    std::string path() const { return _dir + "/Preferences.xml"; }
    // Called before the store is made, so that lines from loading the file are caught too.
    static void captureStoreLog()
    {
        g_lines.clear();
        plat::setLogSink([](const std::string& line) { g_lines.push_back(line); });
    }
    std::string _dir;
};

TEST_F(DefaultsStoreTest, TypesAndAwkwardTextSurviveTheFile)
{
    // Text that plain XML would alter or refuse: parsers turn "\r\n" into "\n", and XML 1.0 has no
    // way to write a NUL or \x01. The store therefore has to encode such text itself. The length
    // 10 keeps the part after the NUL.
    const std::string awkward[] = {
        "",
        " lead",
        "trail ",
        "tab\there",
        "line\nbreak",
        "crlf\r\n",
        "<&>\"'",
        "\xff\xfe invalid",
        "caf\xc3\xa9 \xe2\x82\xac",
        std::string("nul\0inside", 10),
        "\x01\x7f",
    };
    {
        DefaultsStore store(path());
        store.setBool("b", true);
        store.setInt("i", -123456);
        // Neither 0.1f nor 1.0 / 3.0 is exact in binary, so they come back equal only if enough
        // digits are written: up to 9 for a float and 17 for a double.
        store.setFloat("f", 0.1f);
        store.setDouble("d", 1.0 / 3.0);
        store.setData("data", std::string("\0\xff", 2));
        for (size_t i = 0; i < std::size(awkward); ++i) {
            store.setString("s" + std::to_string(i), awkward[i]);
            // The same text also goes into a key, where attribute rules apply. The index as value
            // exposes merged keys: if " lead" lost its space, or two keys became one, the lookup
            // would fail or give another row's number.
            store.setInt(awkward[i].empty() ? "k" : "k" + awkward[i], static_cast<int>(i));
        }
        EXPECT_TRUE(store.synchronize());
    }
    DefaultsStore again(path());
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    EXPECT_TRUE(again.getBool("b", &b) && b);
    EXPECT_TRUE(again.getInt("i", &i) && i == -123456);
    EXPECT_TRUE(again.getFloat("f", &f) && f == 0.1f);
    EXPECT_TRUE(again.getDouble("d", &d) && d == 1.0 / 3.0);
    EXPECT_TRUE(again.getData("data", &s) && s == std::string("\0\xff", 2));
    // Unlike numbers read through UserDefault, data is not handed out as text; the type has to
    // match.
    EXPECT_FALSE(again.getString("data", &s));
    for (size_t k = 0; k < std::size(awkward); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(again.getString("s" + std::to_string(k), &s));
        EXPECT_EQ(s, awkward[k]);
        EXPECT_TRUE(again.getInt(awkward[k].empty() ? "k" : "k" + awkward[k], &i));
        EXPECT_EQ(i, static_cast<int>(k));
    }
}

TEST_F(DefaultsStoreTest, UnsavedChangesAreWrittenWhenTheStoreGoes)
{
    {
        DefaultsStore store(path());
        // No synchronize follows, so the write has to come from the store's destruction at the end
        // of the block.
        store.setString("late", "saved");
    }
    std::string s;
    EXPECT_TRUE(DefaultsStore(path()).getString("late", &s));
    EXPECT_EQ(s, "saved");
}

TEST_F(DefaultsStoreTest, DamagedFileIsSetAsideAndLogged)
{
    // The int entry is complete and just the closing root tag is missing, yet nothing is taken
    // from such a file.
    fwtest::writeFile(path(), "<defaults><int key=\"a\">1</int>"); // cut short
    captureStoreLog();
    DefaultsStore store(path());
    EXPECT_FALSE(store.has("a"));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("not a defaults file"), std::string::npos);
    EXPECT_EQ(fwtest::readFile(path() + ".damaged"), "<defaults><int key=\"a\">1</int>");
}

TEST_F(DefaultsStoreTest, SavesCutShortByAKillAreRemovedAtStart)
{
    // No process has the largest pid: pids stay far below it.
    const std::string gone = std::to_string(INT_MAX);
    const std::string mine = std::to_string(::getpid());
    // The flag tells whether the file must still exist. A leftover goes only when its name is this
    // store's file name, ".tmp.", the pid of a process that is gone and a number; ".x", ".notes"
    // and Other.xml each miss one of these.
    const std::pair<std::string, bool> files[] = {
        {"Preferences.xml.tmp." + gone + ".3", false}, {"Preferences.xml.tmp." + gone + ".12", false},
        {"Preferences.xml.tmp." + mine + ".9", true}, // a running process may be writing it
        {"Preferences.xml.tmp.notes", true},           {"Preferences.xml.tmp." + gone + ".x", true},
        {"Other.xml.tmp." + gone + ".1", true},
    };
    for (const auto& f : files) {
        fwtest::writeFile(_dir + "/" + f.first, "partial");
    }
    fwtest::writeFile(path(), "<defaults><int key=\"a\">1</int></defaults>");
    captureStoreLog();
    DefaultsStore store(path());
    int a = 0;
    // The cleanup must not disturb the real file, which loads as usual.
    EXPECT_TRUE(store.getInt("a", &a) && a == 1);
    for (const auto& f : files) {
        EXPECT_EQ(fwtest::pathExists(_dir + "/" + f.first), f.second) << f.first;
    }
    ASSERT_EQ(g_lines.size(), 1u);
    // The 2 stands for the two rows marked false.
    EXPECT_NE(g_lines[0].find("removed 2 unfinished saves"), std::string::npos) << g_lines[0];
}

TEST_F(DefaultsStoreTest, AFileWithThousandsOfAttributesIsSetAside)
{
    std::string text = "<defaults><int key=\"a\"";
    for (int i = 0; i < 5000; ++i) {
        // The names differ, x0 to x4999, because repeated attributes would be malformed XML. The
        // text is well formed, so it is the number of attributes that gets it refused.
        text += " x" + std::to_string(i) + "=\"1\"";
    }
    text += ">1</int></defaults>";
    fwtest::writeFile(path(), text);
    captureStoreLog();
    DefaultsStore store(path());
    EXPECT_FALSE(store.has("a"));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("not a defaults file"), std::string::npos);
    EXPECT_TRUE(fwtest::pathExists(path() + ".damaged"));
}

TEST_F(DefaultsStoreTest, UnreadableEntriesAreSkipped)
{
    // Three entries are unusable for different reasons: text that is no number, an unknown
    // element, and data that does not decode. Unlike a broken document, they do not cost the good
    // entry its value.
    fwtest::writeFile(path(), "<defaults><int key=\"good\">5</int><int key=\"bad\">five</int>"
                              "<mystery key=\"m\">1</mystery><data key=\"d\">T===</data></defaults>");
    captureStoreLog();
    DefaultsStore store(path());
    int i = 0;
    EXPECT_TRUE(store.getInt("good", &i));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(store.has("bad"));
    EXPECT_FALSE(store.has("m"));
    EXPECT_FALSE(store.has("d"));
    ASSERT_FALSE(g_lines.empty());
    // The summary is expected as the last line, so other lines may come before it.
    EXPECT_NE(g_lines.back().find("skipped 3"), std::string::npos);
}

} // namespace
