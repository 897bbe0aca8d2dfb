/*
 * Checks how account records, bind lists, read messages and purchase confirmations are saved and
 * read back through static calls. Open fields go to the defaults while tokens, session ids and
 * passwords go to the secure store, and the getters join the two again. Both stores lie under one
 * sandbox root, so within a test the order of calls matters: a current record has to be set before
 * its fields can be updated. The two DISABLED tests are bodies for child processes: a parent test
 * starts them with the sandbox path in the environment, has them killed during a save, and then
 * checks what is left on disk.
 */
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "CorvanelTest.h"
#include "Foundation/BQUserInfoCenter.h"
#include "FreshProcess.h"
#include "KillAtReplacement.h"
#include "RequestFixture.h"
#include "SettingsFileStandIns.h"
#include "plat/DeviceDirectories.h"
#include "plat/PaymentQueue.h"

using cv::BQUserInfoCenter;
using cv::Value;

namespace {

// The helpers build records, reduce the account list to its names, and read the defaults as raw
// text, so a test can compare what the getters return with what is really on disk.
class UserInfoCenterTest : public cvtest::CorvanelTest {
protected:
    // The extra fields are set last and so replace the built-in ones: account("A", {{"userid",
    // "first"}}) has the userid "first", not "u-A".
    static Value account(const std::string& name, std::initializer_list<Value::Dict::value_type> extra = {})
    {
        Value record = Value::dict({{"showname", name}, {"userid", "u-" + name}});
        for (const auto& item : extra) {
            record.set(item.first, item.second);
        }
        return record;
    }

    // Gives the names in stored order, which is how the tests see which account is the most
    // recent. A missing list and an empty one both give an empty vector, and each entry must have
    // a showname, because the result of find is used directly.
    static std::vector<std::string> shownames()
    {
        std::vector<std::string> names;
        if (auto list = BQUserInfoCenter::getUserListInfo()) {
            for (const Value& entry : list->arrayItems()) {
                names.push_back(entry.find("showname")->string());
            }
        }
        return names;
    }

    std::string preferencesFile() const
    {
        // Changes may still be held in memory; without this the file could lack them, and a search
        // for a leaked secret would pass for the wrong reason.
        defaults().synchronize();
        return fwtest::SandboxRoot::read(sandbox.documents() + "/Preferences.xml");
    }
};

TEST_F(UserInfoCenterTest, TheListKeepsOneEntryPerAccountMostRecentLast)
{
    BQUserInfoCenter::addToUserListInfo(account("A", {{"old", "kept"}, {"userid", "first"}}));
    BQUserInfoCenter::addToUserListInfo(account("B"));
    // Adding A again merges it with the stored A and moves it behind B, so [A, B] becomes [B, A].
    // The field "old" stays, "new" is added, and the userid "first" gives way to "u-A".
    BQUserInfoCenter::addToUserListInfo(account("A", {{"new", "added"}}));
    EXPECT_EQ(shownames(), (std::vector<std::string>{"B", "A"}));
    auto last = BQUserInfoCenter::getLastUserLoginInfo();
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, account("A", {{"old", "kept"}, {"new", "added"}})); // the new userid won
}

TEST_F(UserInfoCenterTest, AccountsWithoutANameStayOutOfTheList)
{
    // One record has an empty name and the other has none at all. Both are accepted as the current
    // record, with the ids "u-" and "x", but neither may create a list, so the list is absent
    // afterwards rather than empty.
    for (const Value& record : {account(""), Value::dict({{"userid", "x"}})}) {
        BQUserInfoCenter::setCurrentUserInfo(record);
        BQUserInfoCenter::addToUserListInfo(record);
        EXPECT_EQ(BQUserInfoCenter::getCurrentUserID(), *record.findString("userid"));
    }
    EXPECT_EQ(BQUserInfoCenter::getUserListInfo(), std::nullopt);
    EXPECT_EQ(BQUserInfoCenter::getLastUserLoginInfo(), std::nullopt);
}

TEST_F(UserInfoCenterTest, DeletingRemovesTheAccountAndItsCopies)
{
    BQUserInfoCenter::addToUserListInfo(account("A"));
    BQUserInfoCenter::addToUserListInfo(account("B"));
    // Deleting a name that is not in the list changes nothing, neither the entries nor their
    // order.
    BQUserInfoCenter::deleteUser(std::string("nobody"));
    EXPECT_EQ(shownames(), (std::vector<std::string>{"A", "B"}));
    BQUserInfoCenter::deleteUser(std::string("A"));
    EXPECT_EQ(shownames(), (std::vector<std::string>{"B"}));
}

TEST_F(UserInfoCenterTest, TheCurrentRecordMergesUpdatesAndDropsCodeAndMessage)
{
    BQUserInfoCenter::setCurrentUserInfo(account("A", {{"code", "1000"}, {"message", "ok"}, {"currentType", "2"}}));
    // The second save brings only showid, yet showname, userid and currentType stay, because a
    // save merges into the current record. The code and message of the first reply are dropped and
    // are not part of the merged record.
    BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"showid", "S1"}}));
    auto record = BQUserInfoCenter::getCurrentUserInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, account("A", {{"currentType", "2"}, {"showid", "S1"}}));
    EXPECT_EQ(BQUserInfoCenter::getUserType(), "2");
}

TEST_F(UserInfoCenterTest, FieldUpdatesNeedACurrentRecordAndReachTheList)
{
    // With no current record these updates are discarded: they create neither a record nor a list
    // entry.
    BQUserInfoCenter::setCurrentUserRoleLevel(std::string("9"));
    BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", "s1"}}));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), std::nullopt);
    EXPECT_EQ(BQUserInfoCenter::getUserListInfo(), std::nullopt);
    // This searches the whole defaults file for the digit, so any other saved value containing a 9
    // would also make it fail.
    EXPECT_EQ(preferencesFile().find("9"), std::string::npos);

    BQUserInfoCenter::setCurrentUserInfo(account("A"));
    BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", "s1"}, {"servername", "One"}}));
    BQUserInfoCenter::setCurrentUserRoleName(std::string("Hero"));
    BQUserInfoCenter::setCurrentUserRoleID(std::string("r7"));
    BQUserInfoCenter::setCurrentUserRoleLevel(std::string("9"));
    EXPECT_EQ(BQUserInfoCenter::getCurrentServerCode(), "s1");
    EXPECT_EQ(BQUserInfoCenter::getCurrentServerName(), "One");
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleLevel(), "9");

    // Only the current record is cleared. The list entry keeps the server and role, which shows
    // that the updates above were written to the list as well; this test never calls
    // addToUserListInfo itself.
    BQUserInfoCenter::cleanCurrentUserInfo();
    EXPECT_EQ(BQUserInfoCenter::getCurrentServerCode(), std::nullopt);
    auto last = BQUserInfoCenter::getLastUserLoginInfo();
    ASSERT_TRUE(last);
    EXPECT_EQ(*last->find("BrisqaServerInfo")->findString("servercode"), "s1");
    EXPECT_EQ(*last->findString("kBrisqaRoleName"), "Hero");
    EXPECT_EQ(*last->findString("kBrisqaRoleID"), "r7");
}

TEST_F(UserInfoCenterTest, BindListsGivePhoneAndEmail)
{
    BQUserInfoCenter::setCurrentUserInfo(account("A"));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserPhone(), std::nullopt);
    // Type 3 is read as the email and type 4 as the phone. The entry without a type is skipped,
    // and of the two phone entries the first wins, so the result is "0912" and not "second phone".
    const Value binds = Value::array({
        Value::dict({{"username", "no type"}}),
        Value::dict({{"type", 3}, {"username", "a@b.c"}}),
        Value::dict({{"type", 4}, {"username", "0912"}}),
        Value::dict({{"type", "4"}, {"username", "second phone"}}),
    });
    BQUserInfoCenter::setCurrentUserBindInfo(binds);
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserEmail(), "a@b.c");
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserPhone(), "0912"); // the number 4 matches "4"
    // Neither an empty list nor a null clears what is stored; the earlier bind list stays as it
    // was.
    BQUserInfoCenter::setCurrentUserBindInfo(Value::array({}));
    BQUserInfoCenter::setCurrentUserBindInfo(std::nullopt);
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserBindInfo(), binds);
}

TEST_F(UserInfoCenterTest, PasswordFieldsLiveInTheSecureStoreNotInTheDefaults)
{
    const Value reply = account("A", {{"randomPwd", "pw-secret"}, {"token", "tk-secret"}, {"sessionid", "sid-secret"}});
    BQUserInfoCenter::setCurrentUserInfo(reply);
    // A's secrets are now held for both the current record and the list entry, and B brings a
    // token of its own, so the checks below can tell the copies apart.
    BQUserInfoCenter::addToUserListInfo(reply);
    BQUserInfoCenter::addToUserListInfo(account("B", {{"token", "tk-b"}}));

    const std::string file = preferencesFile();
    for (const char* secret : {"pw-secret", "tk-secret", "sid-secret", "tk-b"}) {
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserRandomPwd(), "pw-secret");
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserToken(), "tk-secret");
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserSessionID(), "sid-secret");
    auto list = BQUserInfoCenter::getUserListInfo();
    ASSERT_TRUE(list);
    // The list entry equals the full reply, secrets included, although the file just searched
    // holds none of them: reading the list puts the secrets back into their entries.
    EXPECT_EQ(list->arrayItems()[0], reply);
    EXPECT_EQ(*list->arrayItems()[1].findString("token"), "tk-b");

    // Removing A and clearing the current record must take away A's token but leave B's, so the
    // secrets of one account can be deleted without touching another's.
    BQUserInfoCenter::deleteUser(std::string("A"));
    BQUserInfoCenter::cleanCurrentUserInfo();
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserToken(), std::nullopt);
    EXPECT_EQ(*BQUserInfoCenter::getLastUserLoginInfo()->findString("token"), "tk-b");
}

// As earlier versions kept the current record: its open fields in the
// defaults, its secrets in the secure store under the record's own key.
TEST_F(UserInfoCenterTest, ACurrentRecordKeptTheEarlierWayKeepsItsSecretsAcrossTheNextSave)
{
    const plat::SecureStore::Query earlier{plat::SecureStore::ItemClass::GenericPassword, "com.ostrel.accounts",
                                           "CurrentLoginInfo"};
    std::string bytes;
    std::string error;
    // Builds the earlier layout by hand: the secret fields as one property list in the secure
    // store, and the open fields in the defaults below. Reading the current record has to join the
    // two.
    ASSERT_TRUE(plat::writePropertyList(Value::dict({{"token", "tk-old"}, {"randomPwd", "pw-old"}}), &bytes, &error));
    ASSERT_EQ(plat::SecureStore::standard().add(earlier, bytes, plat::SecureStore::Accessibility::AfterFirstUnlock),
              plat::SecureStore::Status::Success);
    defaults().set("CurrentLoginInfo", account("A"));
    defaults().synchronize();
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), account("A", {{"token", "tk-old"}, {"randomPwd", "pw-old"}}));

    // The update brings only a token. The password must be carried over from the earlier item, and
    // that item must be gone afterwards, so that no second copy with the old token remains.
    BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"token", "tk-new"}}));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), account("A", {{"token", "tk-new"}, {"randomPwd", "pw-old"}}));
    EXPECT_EQ(plat::SecureStore::standard().load(earlier, &bytes), plat::SecureStore::Status::ItemNotFound);
    const std::string file = preferencesFile();
    for (const char* secret : {"tk-old", "tk-new", "pw-old"}) {
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    }
    BQUserInfoCenter::cleanCurrentUserInfo();
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), std::nullopt);
    // B is saved without any secrets. If clearing A had left its secrets behind, they would be
    // merged into B's record here, and the comparison would fail.
    BQUserInfoCenter::setCurrentUserInfo(account("B"));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), account("B")) << "no secrets of A come back";
}

TEST_F(UserInfoCenterTest, SavingAnAccountWhenTheSecretCannotBeAddedKeepsItsSecrets)
{
    BQUserInfoCenter::setCurrentUserInfo(account("A", {{"token", "tk-1"}}));
    // Only the Add operation is made to fail, and only after tk-1 has been saved normally. The
    // second save must still end with tk-2 readable, not with the old token or none.
    plat::SecureStore::standard().injectFailure(plat::SecureStore::Operation::Add, plat::SecureStore::Status::IOError);
    BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"token", "tk-2"}}));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserToken(), "tk-2");
}

// A process killed at any moment of saving accounts leaves each one whole:
// in the list, with its secrets, and no temporary file of secrets behind.
// Each child first checks what the one killed before it left.
TEST_F(UserInfoCenterTest, AccountsSurviveAKillAtAnyMomentOfSaving)
{
    // The child creates this file after its first complete round of saves. Until then the parent
    // must not kill it, because the accounts might not all have been saved once.
    const std::string started = sandbox.path() + "/saving";
    for (int kill = 0; kill < 6; ++kill) {
        // The marker of the previous child has to go first, or the wait below would end before the
        // new child had saved anything.
        std::filesystem::remove(started);
        // Each child after the first is told to check what the kill before it left; the first has
        // nothing to check, so it gets "0".
        const pid_t child = fw::test::startFreshProcess(
            "UserInfoCenterTest.DISABLED_SaveAccountsUntilKilled",
            {"CV_ACCOUNTS_SANDBOX=" + sandbox.path(), std::string("CV_ACCOUNTS_CHECK=") + (kill > 0 ? "1" : "0")});
        ASSERT_GT(child, 0);
        int status = 0;
        while (!std::filesystem::exists(started)) {
            // With WNOHANG the call returns 0 while the child is running. A child whose check
            // failed exits without writing the marker, and this stops the loop instead of letting
            // it wait forever. The message says kill - 1 because the check concerns the kill
            // before this child.
            ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the accounts were not whole after kill " << kill - 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Spread over the moments of a save (which takes some milliseconds).
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 1700 * kill));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child saves in an endless loop, so any end other than by a signal means that it
        // failed on its own, and the kill would have proved nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";
    }
    // No further child follows the sixth kill, so its result is checked by a run that only reads:
    // "only" makes the child return before it saves, and the exit code 0 means its checks passed.
    EXPECT_EQ(fw::test::runInFreshProcess("UserInfoCenterTest.DISABLED_SaveAccountsUntilKilled",
                                          {"CV_ACCOUNTS_SANDBOX=" + sandbox.path(), "CV_ACCOUNTS_CHECK=only"}),
              0)
        << "after the last kill";
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.library() + "/Keychain")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    }
}

TEST_F(UserInfoCenterTest, DISABLED_SaveAccountsUntilKilled)
{
    // Both variables must be set by the parent, as a std::string cannot be built from a null
    // pointer. This is why the test is disabled in a normal run.
    const std::string root = std::getenv("CV_ACCOUNTS_SANDBOX");
    const std::string check = std::getenv("CV_ACCOUNTS_CHECK");
    plat::DeviceDirectories::setRoot(root);
    if (check != "0") {
        const auto token = BQUserInfoCenter::getCurrentUserToken();
        // The saving loop alternates between these two tokens, and a kill can land before or after
        // a change, so either is a whole record. The password is the same in each round and has
        // just one right value.
        EXPECT_TRUE(token == "tk-a0" || token == "tk-a1") << token.value_or("(none)");
        EXPECT_EQ(BQUserInfoCenter::getCurrentUserRandomPwd(), "pw-a");
        auto list = BQUserInfoCenter::getUserListInfo();
        ASSERT_TRUE(list);
        const Value* a = nullptr;
        const Value* b = nullptr;
        // The pointers refer to entries inside list, which must stay alive and unchanged until the
        // checks below are done. An entry with any name other than A is taken for B.
        for (const Value& entry : list->arrayItems()) {
            (*entry.findString("showname") == "A" ? a : b) = &entry;
        }
        ASSERT_TRUE(a && b) << "an account left the list";
        EXPECT_EQ(cv::textOf(a->find("randomPwd")), "pw-a");
        EXPECT_EQ(cv::textOf(b->find("token")), "tk-b");
        // After a failure the child returns before it writes the marker, which is how the parent
        // learns of it.
        if (HasFailure() || check == "only") {
            return;
        }
    }
    // The loop has no end; the parent's kill stops it. The token switches between tk-a0 and tk-a1,
    // so each round replaces a secret instead of saving the same value again.
    for (int i = 0;; ++i) {
        const Value a = account("A", {{"token", "tk-a" + std::to_string(i % 2)}, {"randomPwd", "pw-a"}});
        BQUserInfoCenter::setCurrentUserInfo(a);
        BQUserInfoCenter::addToUserListInfo(a);
        BQUserInfoCenter::addToUserListInfo(account("B", {{"token", "tk-b"}}));
        // Written once, after both accounts have been saved, so from this point on a kill must
        // always find A and B in the list.
        if (i == 0) {
            fwtest::SandboxRoot::write(root + "/saving", "");
        }
    }
}

// The records an account switch and a field update pass through, each whole:
// the account with its own session, token and password.
const Value kFirstAccount = Value::dict({{"showname", "one"},
                                         {"userid", "u1"},
                                         {"currentType", "3"},
                                         {"sessionid", "s1"},
                                         {"token", "t1"},
                                         {"randomPwd", "p1"}});
// Each field differs from the first account's, so a record that mixes the two equals neither and
// is caught by a plain comparison.
const Value kSecondAccount = Value::dict({{"showname", "two"},
                                          {"userid", "u2"},
                                          {"currentType", "4"},
                                          {"sessionid", "s2"},
                                          {"token", "t2"},
                                          {"randomPwd", "p2"}});

// Killed right after any file it writes, the switch from one account to
// another (then a field update and a sign-out) leaves the current record as
// one of the records it passes through, never one account carrying the
// other's secrets; the secrets never reach the defaults file.
TEST_F(UserInfoCenterTest, AnAccountSwitchKilledAtAnyWriteLeavesOneAccountWithItsOwnSecrets)
{
    // The field update adds a third valid state: the second account with its role level. Any other
    // record found after a kill is a mixture or a loss.
    Value updated = kSecondAccount;
    updated.set("kBrisqaRoleLevel", "9");
    const std::string start = sandbox.path();
    std::string root;
    const int kills = fw::test::runKilledAtEachReplacement(
        "UserInfoCenterTest.DISABLED_SwitchAccountsUntilKilled",
        [&](int n) {
            // Each run gets a folder of its own, so nothing from an earlier kill can affect it.
            // The second callback reads the same root variable, so it looks at the folder chosen
            // here.
            root = start + "/run" + std::to_string(n);
            return std::vector<std::string>{"CV_SWITCH_SANDBOX=" + root};
        },
        [&](int n, bool killed) {
            // The next run: whatever the kill left.
            SCOPED_TRACE("killed after write " + std::to_string(n));
            plat::DeviceDirectories::setRoot(root);
            const auto current = BQUserInfoCenter::getCurrentUserInfo();
            // Having no record is accepted after a kill, since the sign-out may already have
            // removed it. A run that was not killed must end without one, as checked below.
            if (current) {
                EXPECT_TRUE(*current == kFirstAccount || *current == kSecondAccount || *current == updated)
                    << current->description();
            }
            EXPECT_TRUE(killed || !current) << "the sign-out ended with a current record";
            const std::string file = fwtest::SandboxRoot::read(root + "/Documents/Preferences.xml");
            EXPECT_EQ(file.find("t2"), std::string::npos) << "a secret in the clear";
        });
    // Guards against a test that passes without doing its work: if the kill were never triggered,
    // or the saves wrote almost nothing, there would be few kills and few states checked.
    EXPECT_GE(kills, 6);
    // The checks moved the root to the folder of the last run; this puts it back to the sandbox of
    // this test.
    plat::DeviceDirectories::setRoot(start);
}

TEST_F(UserInfoCenterTest, DISABLED_SwitchAccountsUntilKilled)
{
    const char* root = std::getenv("CV_SWITCH_SANDBOX");
    ASSERT_TRUE(root);
    // This process also made a sandbox of its own, and a killed process never reaches its cleanup.
    // It is therefore removed now, after pending defaults are written while the folder still
    // exists.
    defaults().synchronize();
    std::filesystem::remove_all(sandbox.path());
    std::filesystem::create_directories(std::string(root) + "/Documents");
    plat::DeviceDirectories::setRoot(root);
    BQUserInfoCenter::setCurrentUserInfo(kFirstAccount);
    // Armed only after the first account is fully saved, so the kills fall within the switch, the
    // field update and the sign-out, and there is always a whole record to start from.
    fw::test::armKillAtReplacement();
    BQUserInfoCenter::setCurrentUserInfo(kSecondAccount);
    BQUserInfoCenter::setCurrentUserRoleLevel(std::string("9"));
    BQUserInfoCenter::cleanCurrentUserInfo();
    // Reached only by a run in which no kill came, that is, one that got through all its writes.
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), std::nullopt);
}

TEST_F(UserInfoCenterTest, ReadMessagesAreKeptOnce)
{
    EXPECT_EQ(BQUserInfoCenter::getReadedNewsArray(), std::nullopt);
    BQUserInfoCenter::setReadedNews(5);
    BQUserInfoCenter::setReadedNews(7);
    // Marking 5 again neither adds it a second time nor moves it: the list stays [5, 7]. The
    // account list differs here, as a repeated account moves to the end.
    BQUserInfoCenter::setReadedNews(5);
    EXPECT_EQ(BQUserInfoCenter::getReadedNewsArray(), Value::array({5, 7}));
    EXPECT_FALSE(BQUserInfoCenter::visitorAccoountInfoAlreadySaved());
    BQUserInfoCenter::visitorAccountInfoSaveSuccess(true);
    EXPECT_TRUE(BQUserInfoCenter::visitorAccoountInfoAlreadySaved());
}

TEST_F(UserInfoCenterTest, PendingConfirmationsAreAllKeptAndDeletedOneAtATime)
{
    fwtest::SandboxRoot::write(plat::DeviceDirectories::getAppStoreReceiptPath(), "receipt");
    BQUserInfoCenter::setCurrentUserInfo(account("A"));
    BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", "s1"}}));
    auto save = [](const char* order, const char* apple) {
        BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
            1, std::string(order), std::string(apple), std::string("zh_TW"), std::string("30"), std::string("p1"),
            std::string("TWD"), std::string("30.00"));
    };
    save("o1", "t1");
    // The same order with a second transaction is a separate confirmation, so both entries are
    // kept.
    save("o1", "t2");
    auto list = BQUserInfoCenter::getPaybackArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // The token is the base64 form of the text "receipt" written above, the status 1 is saved as
    // text, and the server code comes from the current record rather than from the arguments.
    EXPECT_EQ(list->arrayItems()[0], Value::dict({{"token", "cmVjZWlwdA=="},
                                                  {"status", "1"},
                                                  {"servercode", "s1"},
                                                  {"orderNum", "o1"},
                                                  {"appleorder", "t1"},
                                                  {"priceLocale", "zh_TW"},
                                                  {"payPrice", "30"},
                                                  {"productID", "p1"},
                                                  {"currency", "TWD"},
                                                  {"productPrice", "30.00"}}));
    // Both entries carry the order o1, but one call removes only the first of them, t1. The other
    // stays until it is confirmed in turn.
    BQUserInfoCenter::deletePaybackInfo(std::string("o1"));
    list = BQUserInfoCenter::getPaybackArray();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(*list->arrayItems()[0].findString("appleorder"), "t2");
    BQUserInfoCenter::deletePaybackInfo(std::string("o9"));
    EXPECT_EQ(BQUserInfoCenter::getPaybackArray()->size(), 1u);
}

TEST_F(UserInfoCenterTest, AMissingValueLeavesOutOnlyItsOwnKey)
{
    // The expected key lists below are in alphabetical order, which is the order in which the
    // dictionary gives its items.
    auto keys = [](const Value& entry) {
        std::vector<std::string> names;
        for (const auto& item : entry.dictItems()) {
            names.push_back(item.first);
        }
        return names;
    };
    // No server chosen and a failed payment without a transaction id: the
    // price and product still go in, for the resend and its activity record.
    BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
        2, std::string("o1"), std::nullopt, std::string("zh_TW"), std::string("30"), std::string("p1"),
        std::string("TWD"), std::nullopt);
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::nullopt, 1, std::string("t1"));
    auto list = BQUserInfoCenter::getPaybackArray();
    ASSERT_TRUE(list);
    // Seven of the ten keys remain. The server code is absent because there is no current record,
    // and appleorder and productPrice because they were passed as null.
    EXPECT_EQ(keys(list->arrayItems()[0]), (std::vector<std::string>{"currency", "orderNum", "payPrice", "priceLocale",
                                                                     "productID", "status", "token"}));
    // A missing receipt does not drop the token key; it is saved with an empty text.
    EXPECT_EQ(*list->arrayItems()[0].findString("token"), ""); // no receipt
    EXPECT_EQ(keys(BQUserInfoCenter::getReissueArray()->arrayItems()[0]),
              (std::vector<std::string>{"appleorder", "status", "token"}));
}

TEST_F(UserInfoCenterTest, EntriesNoReplyCouldRemoveAreDropped)
{
    // Three of the five entries go: the one without an order number, the one with an empty number,
    // and the text that is no dictionary. The numeric 7 is kept, so an order number need not be
    // text.
    defaults().set("ostrel_paybackinfo",
                   Value::array({Value::dict({{"orderNum", "o1"}}), Value::dict({{"status", "1"}}),
                                 Value::dict({{"orderNum", ""}}), Value("junk"), Value::dict({{"orderNum", 7}})}));
    defaults().set("ostrel_reissueinfo",
                   Value::array({Value::dict({{"status", "1"}}), Value::dict({{"appleorder", "t"}})}));
    EXPECT_EQ(BQUserInfoCenter::removePaybackInfoWithoutOrderNumber(), 3u);
    EXPECT_EQ(*BQUserInfoCenter::getPaybackArray(),
              Value::array({Value::dict({{"orderNum", "o1"}}), Value::dict({{"orderNum", 7}})}));
    EXPECT_EQ(BQUserInfoCenter::removeReissueInfoWithoutAppleOrder(), 1u);
    // The second call returns 0, so the result counts what this call removed and not the total so
    // far.
    EXPECT_EQ(BQUserInfoCenter::removeReissueInfoWithoutAppleOrder(), 0u);
    EXPECT_EQ(BQUserInfoCenter::getReissueArray()->size(), 1u);
}

TEST_F(UserInfoCenterTest, MissedOrdersAreKeptOncePerTransaction)
{
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("p1"), 1, std::string("t1"));
    // The transaction t1 is already stored, so this entry is ignored instead of replacing the
    // first: the product stays p1.
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("p2"), 1, std::string("t1"));
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("p3"), 1, std::string("t2"));
    auto list = BQUserInfoCenter::getReissueArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(*list->arrayItems()[0].findString("productid"), "p1");
    BQUserInfoCenter::deleteReissueinfo(std::string("t1"));
    EXPECT_EQ(*BQUserInfoCenter::getReissueArray()->arrayItems()[0].findString("appleorder"), "t2");

    // A transaction whose confirmation is pending (handed over again after a
    // run was killed before finishing it) is confirmed by that alone.
    BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
        1, std::string("o3"), std::string("t3"), std::nullopt, std::nullopt, std::string("p3"), std::nullopt,
        std::nullopt);
    // The transaction t3 already has a pending confirmation, so no missed order is added, and the
    // list still holds only t2.
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("p3"), 1, std::string("t3"));
    EXPECT_EQ(BQUserInfoCenter::getReissueArray()->size(), 1u);
}

// The receipt goes out as base64 of the file's bytes; a receipt that is
// missing sends none, and so does one refused (a folder in its place, or a
// file past the receipt's bound, refused by its size), named in one line.
TEST_F(UserInfoCenterTest, TheReceiptTokenIsTheReceiptFileOrNothing)
{
    const std::string path = plat::DeviceDirectories::getAppStoreReceiptPath();
    // Each case creates something at the receipt path and names the expected token and log text.
    // The last file is one byte larger than the bound, 1048577 against 1048576, so an off-by-one
    // in the limit would show.
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* token;
        const char* said; // null: nothing
    } cases[] = {
        {"missing", [] { return true; }, "", nullptr},
        {"a receipt", [&] { return fwtest::SandboxRoot::write(path, "abc"), true; }, "YWJj", nullptr},
        {"a folder", [&] { return std::filesystem::create_directories(path); }, "", " is not a file"},
        {"past the bound", [&] { return fwtest::makeSparseFile(path, plat::kMaxReceiptBytes + 1); }, "",
         " holds 1048577 bytes, more than the 1048576 it may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have left a file or a folder here. create_directories also returns
        // false for a folder that already exists, so the path must be clear for its case to count
        // as made.
        std::filesystem::remove_all(path);
        ASSERT_TRUE(c.make());
        // The capture starts after the case has been set up, so only lines logged by receiptToken
        // are counted.
        cvtest::LogCapture log;
        EXPECT_EQ(BQUserInfoCenter::receiptToken(), c.token);
        EXPECT_EQ(log.lines.size(), c.said ? 1u : 0u) << log.all();
        if (c.said) {
            EXPECT_EQ(log.lines.countContaining(path + c.said), 1u) << log.all();
        }
    }
}

} // namespace
