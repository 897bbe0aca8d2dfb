#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "NoFreeDescriptors.h"
#include "SandboxRoot.h"
#include "SettingsFileStandIns.h"
#include "plat/Log.h"
#include "plat/SecureStore.h"

using fwtest::SandboxRoot;
using plat::SecureStore;
using Status = SecureStore::Status;

namespace {

const SecureStore::Query kItem{SecureStore::ItemClass::GenericPassword, "svc", "acct"};

// One item as the store's file holds it; the data element as given ("" for
// none), followed by more of the dictionary.
std::string itemText(const std::string& itemClass, const std::string& service, const std::string& account,
                     const std::string& accessible, const std::string& data, const std::string& more = "")
{
    return "\t<dict>\n\t\t<key>class</key>\n\t\t<string>" + itemClass +
           "</string>\n\t\t<key>service</key>\n\t\t<string>" + service +
           "</string>\n\t\t<key>account</key>\n\t\t<string>" + account +
           "</string>\n\t\t<key>accessible</key>\n\t\t<string>" + accessible + "</string>\n" +
           (data.empty() ? "" : "\t\t<key>data</key>\n\t\t" + data + "\n") + more + "\t</dict>\n";
}

// A store file holding kItem ("hunter2", accessible after first unlock) and
// what follows it.
std::string keychainText(const std::string& after)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n" +
           itemText("genp", "svc", "acct", "ck", "<data>aHVudGVyMg==</data>") + after + "</array>\n</plist>\n";
}

class SecureStoreTest : public ::testing::Test {
protected:
    std::string path() const { return _sandbox.library() + "/Keychain/keychain.plist"; }
    SandboxRoot _sandbox;
};

TEST_F(SecureStoreTest, ItemsAreFoundByClassServiceAndAccount)
{
    SecureStore store(path());
    EXPECT_EQ(store.add(kItem, std::string("s\0cret", 6), SecureStore::Accessibility::AfterFirstUnlock),
              Status::Success);
    EXPECT_EQ(store.add(kItem, "other", SecureStore::Accessibility::Always), Status::DuplicateItem);

    const SecureStore::Query others[] = {
        {SecureStore::ItemClass::InternetPassword, "svc", "acct"},
        {SecureStore::ItemClass::GenericPassword, "svc2", "acct"},
        {SecureStore::ItemClass::GenericPassword, "svc", "acct2"},
    };
    for (const auto& q : others) {
        std::string data;
        EXPECT_EQ(store.load(q, &data), Status::ItemNotFound);
        EXPECT_EQ(store.remove(q), Status::ItemNotFound);
    }

    SecureStore reopened(path());
    std::string data;
    auto accessible = SecureStore::Accessibility::Always;
    EXPECT_EQ(reopened.load(kItem, &data, &accessible), Status::Success);
    EXPECT_EQ(data, std::string("s\0cret", 6));
    EXPECT_EQ(accessible, SecureStore::Accessibility::AfterFirstUnlock);
    EXPECT_EQ(reopened.remove(kItem), Status::Success);
    EXPECT_EQ(SecureStore(path()).load(kItem, &data), Status::ItemNotFound);
}

TEST_F(SecureStoreTest, TheFileIsPrivateToTheUser)
{
    SecureStore store(path());
    ASSERT_EQ(store.add(kItem, "x", SecureStore::Accessibility::WhenUnlocked), Status::Success);
    ::chmod(path().c_str(), 0644);
    ASSERT_EQ(
        store.add({SecureStore::ItemClass::GenericPassword, "b", "b"}, "y", SecureStore::Accessibility::WhenUnlocked),
        Status::Success);
    struct stat st;
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SecureStoreTest, InjectedFailuresAnswerWithoutTouchingTheItems)
{
    SecureStore store(path());
    ASSERT_EQ(store.add(kItem, "kept", SecureStore::Accessibility::WhenUnlocked), Status::Success);
    store.injectFailure(SecureStore::Operation::Load, Status::NotAvailable);
    store.injectFailure(SecureStore::Operation::Remove, Status::IOError);
    std::string data;
    EXPECT_EQ(store.load(kItem, &data), Status::NotAvailable);
    EXPECT_EQ(store.remove(kItem), Status::IOError);
    store.injectFailure(SecureStore::Operation::Load, std::nullopt);
    EXPECT_EQ(store.load(kItem, &data), Status::Success);
    EXPECT_EQ(data, "kept");
}

// A file that is damaged, or larger than any store (refused by its size
// before a byte is read), is set aside and named in one line, which never
// shows what the file holds.
TEST_F(SecureStoreTest, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    const struct {
        const char* what;
        const char* text;
        int64_t sparseBytes; // for no text
        const char* reason;
    } cases[] = {
        {"a damaged list", "<plist><array><dict>", 0, "cannot be read"},
        {"a list holding a number that is none", "<plist><array><integer>hunter2</integer></array></plist>", 0,
         "cannot be read (line 1: <integer> holds no integer)"},
        {"a sparse file past the bound", nullptr, int64_t{SecureStore::kMaxFileBytes} + 1,
         "holds 4194305 bytes, more than the 4194304 it may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path() + ".damaged");
        if (c.text == nullptr) {
            ASSERT_TRUE(fwtest::makeSparseFile(path(), c.sparseBytes));
        } else {
            SandboxRoot::write(path(), c.text);
        }
        std::vector<std::string> lines;
        plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
        SecureStore store(path());
        std::string data;
        EXPECT_EQ(store.load(kItem, &data), Status::ItemNotFound);
        plat::setLogSink(nullptr);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("hunter2"), std::string::npos) << lines[0];
        EXPECT_EQ(std::filesystem::file_size(path() + ".damaged"),
                  c.text == nullptr ? static_cast<uintmax_t>(c.sparseBytes) : std::strlen(c.text));
        EXPECT_EQ(store.add(kItem, "new", SecureStore::Accessibility::WhenUnlocked), Status::Success);
    }
}

// What the store reads but cannot keep is not written by a save: an item it
// cannot read, or cannot write back (a text XML cannot carry, which would
// stop every save), a value the reader leaves out, a key of an item it does
// not know. Before the first save that drops it, the file as it was read is
// kept beside the store, once, as private as the store's own (here the
// file was left readable by others), in one line that shows none of it;
// reading, or a change refused before any save, makes no copy, and the
// file written holds nothing more to drop.
TEST_F(SecureStoreTest, AFileWithWhatTheStoreCannotKeepIsKeptOnceAndPrivatelyBeforeASaveDropsIt)
{
    const std::string data = "<data>aHVudGVyMw==</data>";
    const std::string otherItem = itemText("keys", "svc2", "acct", "ck", data);
    const std::string unknownKey =
        itemText("genp", "svc3", "acct", "ck", data, "\t\t<key>label</key>\n\t\t<string>hunter3</string>\n");
    const std::string largeNumber = "\t<integer>99999999999999999999</integer>\n";
    const struct {
        const char* what;
        std::string after;
        const char* skipped;
    } cases[] = {
        {"an item of a class the store does not know", otherItem, "1 unreadable item"},
        {"an item of an accessibility it does not know", itemText("genp", "svc2", "acct", "akpu", data),
         "1 unreadable item"},
        {"an item without its data", itemText("genp", "svc2", "acct", "ck", ""), "1 unreadable item"},
        {"an item whose data is text", itemText("genp", "svc2", "acct", "ck", "<string>hunter3</string>"),
         "1 unreadable item"},
        {"an entry that is no item", "\t<string>hunter3</string>\n", "1 unreadable item"},
        {"an item whose service holds a control character", itemText("genp", "svc&#1;", "acct", "ck", data),
         "1 unreadable item"},
        {"an item whose account is not UTF-8", itemText("genp", "svc2", "acct\xff", "ck", data), "1 unreadable item"},
        {"an item with a key the store does not know", unknownKey, "1 unknown item key"},
        {"a number past 64 bits", largeNumber, "1 unreadable value"},
        {"two unreadable items, a number and a key", otherItem + otherItem + largeNumber + unknownKey,
         "2 unreadable items, 1 unreadable value and 1 unknown item key"},
    };
    const SecureStore::Query added{SecureStore::ItemClass::InternetPassword, "svc", "acct"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = keychainText(c.after);
        SandboxRoot::write(path(), file);
        ASSERT_EQ(::chmod(path().c_str(), 0644), 0);
        std::vector<std::string> lines;
        plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
        {
            SecureStore store(path());
            std::string found;
            EXPECT_EQ(store.load(kItem, &found), Status::Success);
            EXPECT_EQ(found, "hunter2");
            EXPECT_EQ(store.add(kItem, "x", SecureStore::Accessibility::Always), Status::DuplicateItem);
            EXPECT_FALSE(std::filesystem::exists(path() + ".damaged"));
            EXPECT_EQ(store.update(kItem, "changed"), Status::Success);
            EXPECT_EQ(store.add(added, "more", SecureStore::Accessibility::Always), Status::Success);
        }
        SecureStore again(path());
        std::string found;
        EXPECT_EQ(again.load(kItem, &found), Status::Success);
        EXPECT_EQ(found, "changed");
        EXPECT_EQ(again.load(added, &found), Status::Success);
        plat::setLogSink(nullptr);
        EXPECT_EQ(SandboxRoot::read(path() + ".damaged"), file);
        struct stat st {};
        EXPECT_EQ(::stat((path() + ".damaged").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_FALSE(std::filesystem::exists(path() + ".damaged.2"));
        const std::string skipped = c.skipped;
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "SecureStore: skipped " + skipped + " in " + path(),
                             "SecureStore: " + path() + ", as it was read, is kept in " + path() +
                                 ".damaged: the save drops its " + skipped,
                         }));
        std::filesystem::remove(path() + ".damaged");
    }
}

// With no copy to be kept (every set-aside name holds a folder, which is
// never replaced), a save that would drop what the store cannot keep is
// refused, in one line each time: the change answers IOError, the file
// stays as it was and the items as they were. Once a name is free, the
// next change keeps the copy and lands.
TEST_F(SecureStoreTest, WhileNoCopyCanBeKeptAChangeThatWouldDropWhatTheFileHoldsIsRefused)
{
    const std::string file = keychainText(itemText("keys", "svc2", "acct", "ck", "<data>aHVudGVyMw==</data>"));
    SandboxRoot::write(path(), file);
    std::filesystem::create_directory(path() + ".damaged");
    for (int n = 2; n <= 100; ++n) {
        std::filesystem::create_directory(path() + ".damaged." + std::to_string(n));
    }
    const SecureStore::Query added{SecureStore::ItemClass::InternetPassword, "svc", "acct"};
    std::vector<std::string> lines;
    plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
    SecureStore store(path());
    EXPECT_EQ(store.update(kItem, "changed"), Status::IOError);
    EXPECT_EQ(store.add(added, "more", SecureStore::Accessibility::Always), Status::IOError);
    EXPECT_EQ(SandboxRoot::read(path()), file);
    std::string found;
    EXPECT_EQ(store.load(kItem, &found), Status::Success);
    EXPECT_EQ(found, "hunter2");
    EXPECT_EQ(store.load(added, &found), Status::ItemNotFound);

    std::filesystem::remove(path() + ".damaged");
    EXPECT_EQ(store.update(kItem, "changed"), Status::Success);
    plat::setLogSink(nullptr);
    EXPECT_EQ(SandboxRoot::read(path() + ".damaged"), file);
    EXPECT_EQ(SecureStore(path()).load(kItem, &found), Status::Success);
    EXPECT_EQ(found, "changed");
    const std::string refused = "SecureStore: cannot save " + path() +
                                ", which would drop its 1 unreadable item: cannot keep a copy of " + path() +
                                " aside: keychain.plist.damaged to keychain.plist.damaged.100 are all taken, by "
                                "folders, which are never replaced";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "SecureStore: skipped 1 unreadable item in " + path(),
                         refused,
                         refused,
                         "SecureStore: " + path() + ", as it was read, is kept in " + path() +
                             ".damaged: the save drops its 1 unreadable item",
                     }));
}

// A keychain that cannot be opened (here no descriptor is free) may hold
// every item: it stays as it is, named in one line, and every operation
// answers IOError without changing it, where an empty store would answer
// that nothing is there and a new item would replace them all. Once it can
// be read, its items are there. In a child: the limit is the whole
// process's.
TEST_F(SecureStoreTest, AFileThatCannotBeOpenedStaysAndEveryOperationWaitsForIt)
{
    ASSERT_EQ(SecureStore(path()).add(kItem, "kept", SecureStore::Accessibility::WhenUnlocked), Status::Success);
    const std::string before = SandboxRoot::read(path());
    EXPECT_EQ(fw::test::runInFreshProcess("SecureStoreChild.DISABLED_OperatesWithNoFreeDescriptor",
                                          {"FW_TEST_STORE=" + path()}),
              0);
    EXPECT_EQ(SandboxRoot::read(path()), before);
    EXPECT_FALSE(std::filesystem::exists(path() + ".damaged"));
}

TEST(SecureStoreChild, DISABLED_OperatesWithNoFreeDescriptor)
{
    const std::string path = std::getenv("FW_TEST_STORE");
    std::vector<std::string> lines;
    plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
    fwtest::NoFreeDescriptors none;
    ASSERT_TRUE(none.ok());
    SecureStore store(path);
    std::string data;
    const SecureStore::Query other{SecureStore::ItemClass::GenericPassword, "svc", "other"};
    EXPECT_EQ(store.load(kItem, &data), Status::IOError);
    EXPECT_EQ(store.add(other, "new", SecureStore::Accessibility::WhenUnlocked), Status::IOError);
    EXPECT_EQ(store.update(kItem, "changed"), Status::IOError);
    EXPECT_EQ(store.remove(kItem), Status::IOError);
    none.release();
    EXPECT_EQ(store.load(kItem, &data), Status::Success);
    EXPECT_EQ(data, "kept");
    EXPECT_EQ(store.load(other, &data), Status::ItemNotFound);
    plat::setLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"SecureStore: cannot open " + path +
                                               ": Too many open files; it stays as it is, and nothing is changed "
                                               "before it is read"}));
}

// The store never writes a file it would refuse to read: an item that
// would take it past its bound is not added, and the file stays.
TEST_F(SecureStoreTest, AnItemThatWouldOverfillTheFileIsNotAdded)
{
    SecureStore store(path());
    ASSERT_EQ(store.add(kItem, "kept", SecureStore::Accessibility::WhenUnlocked), Status::Success);
    const std::string before = SandboxRoot::read(path());
    SecureStore::Query other = kItem;
    other.account = "large";
    std::vector<std::string> lines;
    plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(store.add(other, std::string(SecureStore::kMaxFileBytes, 'x'), SecureStore::Accessibility::WhenUnlocked),
              Status::IOError);
    plat::setLogSink(nullptr);
    EXPECT_EQ(SandboxRoot::read(path()), before);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("more than the 4194304 it may hold"), std::string::npos) << lines[0];
    EXPECT_EQ(store.load(other, nullptr), Status::ItemNotFound);
}

TEST_F(SecureStoreTest, AnUpdateReplacesTheDataAndKeepsTheAccessibility)
{
    SecureStore store(path());
    EXPECT_EQ(store.update(kItem, "new"), Status::ItemNotFound);
    ASSERT_EQ(store.add(kItem, "old", SecureStore::Accessibility::AfterFirstUnlock), Status::Success);
    EXPECT_EQ(store.update(kItem, "new"), Status::Success);
    store.injectFailure(SecureStore::Operation::Update, Status::IOError);
    EXPECT_EQ(store.update(kItem, "lost"), Status::IOError);

    std::string data;
    auto accessible = SecureStore::Accessibility::Always;
    EXPECT_EQ(SecureStore(path()).load(kItem, &data, &accessible), Status::Success);
    EXPECT_EQ(data, "new");
    EXPECT_EQ(accessible, SecureStore::Accessibility::AfterFirstUnlock);
}

TEST_F(SecureStoreTest, UnfinishedSavesOfGoneProcessesAreRemovedAtOpen)
{
    const std::string gone = std::to_string(INT_MAX);
    const std::string mine = std::to_string(::getpid());
    const std::pair<std::string, bool> files[] = {
        // name, still there after the open
        {"keychain.plist.tmp." + gone + ".1", false}, {"keychain.plist.tmp." + gone + ".20", false},
        {"keychain.plist.tmp." + mine + ".3", true}, // a running process may be writing it
        {"keychain.plist.tmp.notes", true},           {"other.plist.tmp." + gone + ".1", true},
    };
    const std::string folder = _sandbox.library() + "/Keychain/";
    for (const auto& f : files) {
        SandboxRoot::write(folder + f.first, "every secret");
    }
    std::vector<std::string> lines;
    plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
    SecureStore store(path());
    std::string data;
    EXPECT_EQ(store.load(kItem, &data), Status::ItemNotFound);
    plat::setLogSink(nullptr);
    for (const auto& f : files) {
        EXPECT_EQ(std::filesystem::exists(folder + f.first), f.second) << f.first;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("removed 2 unfinished saves"), std::string::npos) << lines[0];
}

TEST_F(SecureStoreTest, TheApplicationStoreLivesInTheLibraryFolder)
{
    EXPECT_EQ(SecureStore::standard().getPath(), path());
    ASSERT_EQ(SecureStore::standard().add(kItem, "v", SecureStore::Accessibility::WhenUnlocked), Status::Success);
    SandboxRoot other;
    std::string data;
    EXPECT_EQ(SecureStore::standard().load(kItem, &data), Status::ItemNotFound);
}

} // namespace
