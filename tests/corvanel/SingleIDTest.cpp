/*
 * Checks where the device's single identifier comes from and where it is kept. The defaults are
 * asked first, then the keychain, and only when neither has one is the helper's identifier taken
 * and stored. Each test prepares one or both stores, calls singleID() and then reads the stores
 * directly, so a wrong source and a missing write both show.
 */
#include "CorvanelTest.h"
#include "Foundation/BRisqaSingleID.h"
#include "plat/Log.h"
#include "plat/SecureStore.h"

using cv::BRisqaSingleID;
using cv::Value;

namespace {

class SingleIDTest : public cvtest::CorvanelTest {
protected:
    void SetUp() override { plat::DeviceIdentifier::setConfigured(std::string("HELPER-ID")); }

    // The keychain entry is a dictionary stored under the app key, with the identifier inside it
    // under the id key. A missing entry and an entry without the id both read as nothing.
    static cv::Text keychainID()
    {
        auto stored = BRisqaSingleID::load(BRisqaSingleID::key_BrisqaAppKey());
        return stored ? cv::textOf(stored->find(BRisqaSingleID::key_BrisqaIdKey())) : std::nullopt;
    }
    static cv::Text defaultsID()
    {
        auto stored = defaults().get(BRisqaSingleID::key_BrisqaIdKey());
        return stored ? cv::textOf(&*stored) : std::nullopt;
    }
    static void putInKeychain(const std::string& id)
    {
        BRisqaSingleID::saveData(BRisqaSingleID::key_BrisqaAppKey(),
                                 Value::dict({{BRisqaSingleID::key_BrisqaIdKey(), id}}));
    }
};

TEST_F(SingleIDTest, AFirstStartStoresTheHelpersIdentifierInBoth)
{
    EXPECT_EQ(BRisqaSingleID::singleID(), "HELPER-ID");
    EXPECT_EQ(defaultsID(), "HELPER-ID");
    EXPECT_EQ(keychainID(), "HELPER-ID");
    // With the helper now answering differently, the old value can only come from what the first
    // call stored.
    plat::DeviceIdentifier::setConfigured(std::string("OTHER"));
    EXPECT_EQ(BRisqaSingleID::singleID(), "HELPER-ID");
}

TEST_F(SingleIDTest, TheKeychainRestoresLostDefaults)
{
    putInKeychain("X");
    EXPECT_EQ(BRisqaSingleID::singleID(), "X");
    EXPECT_EQ(defaultsID(), "X");
    EXPECT_EQ(keychainID(), "X");
}

TEST_F(SingleIDTest, TheDefaultsWinAndAreNotWrittenBack)
{
    putInKeychain("K");
    // Different values in the two stores tell which was read, and "K" still in the keychain shows
    // that the defaults were not copied over it.
    defaults().set(BRisqaSingleID::key_BrisqaIdKey(), Value("D"));
    EXPECT_EQ(BRisqaSingleID::singleID(), "D");
    EXPECT_EQ(keychainID(), "K");
}

TEST_F(SingleIDTest, AnUnreadableKeychainValueReadsAsAbsent)
{
    const auto query = BRisqaSingleID::getKeychainQuery(BRisqaSingleID::key_BrisqaAppKey());
    EXPECT_EQ(query.query.account, "com.ostrel.app_key");
    EXPECT_EQ(query.accessible, plat::SecureStore::Accessibility::AfterFirstUnlock);
    // Adds raw text directly, bypassing saveData(), so that the entry exists but cannot be
    // unarchived.
    ASSERT_EQ(plat::SecureStore::standard().add(query.query, "garbage", query.accessible),
              plat::SecureStore::Status::Success);
    std::vector<std::string> lines;
    plat::setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(BRisqaSingleID::singleID(), "HELPER-ID");
    // The sink refers to the local vector, so it is cleared before that vector goes away.
    plat::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Unarchive of com.ostrel.app_key failed: ", 0), 0u) << lines[0];
    EXPECT_EQ(keychainID(), "HELPER-ID"); // rewritten whole
}

TEST_F(SingleIDTest, AKeychainThatCannotBeReadLeavesTheDefaultsInCharge)
{
    plat::SecureStore::standard().injectFailure(plat::SecureStore::Operation::Load,
                                                plat::SecureStore::Status::NotAvailable);
    plat::SecureStore::standard().injectFailure(plat::SecureStore::Operation::Add,
                                                plat::SecureStore::Status::NotAvailable);
    EXPECT_EQ(BRisqaSingleID::singleID(), "HELPER-ID"); // both empty: a new one, kept where it can be
    plat::DeviceIdentifier::setConfigured(std::string("OTHER"));
    // The keychain refused the write, so this answer shows that the defaults kept the first
    // identifier.
    EXPECT_EQ(BRisqaSingleID::singleID(), "HELPER-ID");
}

} // namespace
