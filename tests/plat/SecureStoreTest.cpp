#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "SandboxRoot.h"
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

TEST_F(SecureStoreTest, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    SandboxRoot::write(path(), "<plist><array><dict>");
    std::vector<std::string> lines;
    plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
    SecureStore store(path());
    std::string data;
    EXPECT_EQ(store.load(kItem, &data), Status::ItemNotFound);
    plat::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be read"), std::string::npos);
    EXPECT_EQ(SandboxRoot::read(path() + ".damaged"), "<plist><array><dict>");
    EXPECT_EQ(store.add(kItem, "new", SecureStore::Accessibility::WhenUnlocked), Status::Success);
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
