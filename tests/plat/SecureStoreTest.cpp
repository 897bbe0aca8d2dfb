#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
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
// before a byte is read), is set aside and named in one line.
TEST_F(SecureStoreTest, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    const struct {
        const char* what;
        int64_t sparseBytes; // 0: the text below
        const char* reason;
    } cases[] = {
        {"a damaged list", 0, "cannot be read"},
        {"a sparse file past the bound", int64_t{SecureStore::kMaxFileBytes} + 1,
         "holds 4194305 bytes, more than the 4194304 it may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path() + ".damaged");
        if (c.sparseBytes > 0) {
            ASSERT_TRUE(fwtest::makeSparseFile(path(), c.sparseBytes));
        } else {
            SandboxRoot::write(path(), "<plist><array><dict>");
        }
        std::vector<std::string> lines;
        plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
        SecureStore store(path());
        std::string data;
        EXPECT_EQ(store.load(kItem, &data), Status::ItemNotFound);
        plat::setLogSink(nullptr);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(std::filesystem::file_size(path() + ".damaged"),
                  c.sparseBytes > 0 ? static_cast<uintmax_t>(c.sparseBytes) : 20u);
        EXPECT_EQ(store.add(kItem, "new", SecureStore::Accessibility::WhenUnlocked), Status::Success);
    }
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
