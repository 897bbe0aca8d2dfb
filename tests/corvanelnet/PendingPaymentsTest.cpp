// Payments the payment server has not acknowledged: the pending
// confirmations and missed orders sent again (what goes out, what a reply or
// a failure does to each record), the one resend timer, the clean-up of
// leftover transactions, leftovers delivered at launch, and the role save
// that starts the resends. Receipts come from the simulated store and are
// checked by the publisher.
#include <algorithm>
#include <string>
#include <vector>

#include "FakePublisher.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Manager/BQRealManager.h"
#include "SessionFixture.h"
#include "Store/BQStoreHandle.h"
#include "plat/DefaultsStore.h"
#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/PaymentQueue.h"
#include "plat/TextCodec.h"

using cv::BQLogHandle;
using cv::BQStoreHandle;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::FakePublisher;
using cvtest::PublisherCall;
using cvtest::PublisherReply;
using plat::MainLoop;
using plat::StorePaymentQueue;
using plat::StoreSimulator;
using State = plat::StoreTransactionState;

using cvtest::kErrorLog;
using cvtest::kMiss;
using cvtest::kPay;

namespace {

// Runs the store handle's resends against a publisher that verifies receipts. Tests put records
// into the saved lists, start a resend, wait in settle for the replies and failure records, then
// look at the calls sent and the records left. The simulated store supplies the transactions and
// signs the receipts.
class PendingPaymentsTest : public cvtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // With the virtual clock the thirty-second resend timer is stepped through by hand, and
        // advance(0) runs what is already due without moving time.
        MainLoop::reset(MainLoop::Clock::Virtual);
        StoreSimulator::reset();
        // The store signs with the key the publisher checks against. Once the two differ, receipts
        // are refused, which one test below brings about on purpose.
        StoreSimulator::setReceiptKey(FakePublisher::kReceiptKey);
        publisher->checkReceipts();
        plat::OutsideClients::reset();
        // The sink dereferences the action type, so every activity record must carry one. The
        // codes gathered here are what settle counts as replies.
        BQLogHandle::setActivitySink(
            [this](const cv::BQLogMessage& record) { activities.push_back(*record.actionType); });
    }

    void TearDown() override
    {
        // Running uploads are waited for before the singletons and the log state are torn down, so
        // that none of them ends in the middle of the tear-down or in the next test.
        EXPECT_TRUE(MainLoop::runUntil([] { return BQLogHandle::uploadsRunning() == 0; }, kWait));
        BQStoreHandle::destroyInstance();
        cv::BQRealManager::destroyInstance();
        BQLogHandle::reset();
        StoreSimulator::reset();
        plat::OutsideClients::reset();
        SessionTest::TearDown();
    }

    // The singleton is asked for anew at each use, so a test can destroy it midway, as the
    // clean-up test does, and not be left with a reference to the old one.
    static BQStoreHandle& handle() { return BQStoreHandle::sharedManagerWithView(nullptr); }

    // Buys the product in the simulated store, which writes it into the
    // receipt; answers the transaction (still unfinished).
    static std::shared_ptr<plat::StoreTransaction> buy(const std::string& product)
    {
        StorePaymentQueue::defaultQueue().addPayment(plat::StorePayment{product, "u", 1});
        // The payment is handled on the loop. This turn lets the purchase happen, and without it
        // the queue might still lack the transaction that back() reads.
        MainLoop::advance(0);
        return StorePaymentQueue::defaultQueue().transactions().back();
    }

    static void savePayback(int status, const cv::Text& order, const cv::Text& apple, const std::string& product)
    {
        // The pay price of 0.99 and the product price of 30.00 differ on purpose, so a test can
        // tell which of them was sent where.
        BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
            status, order, apple, std::string("en_US@currency=USD"), std::string("0.99"), product, std::string("USD"),
            std::string("30.00"));
    }

    static std::vector<std::string> listed(const std::optional<Value>& list, const char* key)
    {
        std::vector<std::string> out;
        // A list that was never saved reads as empty, the same as one whose records have all been
        // removed.
        for (const Value& item : list ? list->arrayItems() : Value::Array()) {
            out.push_back(cv::describe(cv::textOf(item.find(key))));
        }
        return out;
    }

    // Runs until the replies and the failure records expected have come.
    bool settle(size_t replies, size_t failures)
    {
        return MainLoop::runUntil(
            [&] {
                // Replies to confirmations are logged as "24" and replies to missed orders as
                // "25". Both limits are minimums, so a test that needs an exact number must check
                // it after settle returns.
                return static_cast<size_t>(
                           std::count_if(activities.begin(), activities.end(),
                                         [](const std::string& a) { return a == "24" || a == "25"; })) >= replies &&
                       records.size() >= failures;
            },
            kWait);
    }

    std::vector<std::string> activities;
};

TEST_F(PendingPaymentsTest, EveryConfirmationIsResentAtOnceAndEachReplyRemovesItsRecord)
{
    const auto bought = buy("gem");
    const std::string apple = *bought->transactionIdentifier();
    savePayback(1, std::string("o1"), apple, "gem");        // confirmed
    savePayback(2, std::string("o2"), std::nullopt, "gem"); // a failed payment, refused
    savePayback(1, std::string("o3"), apple, "gem");        // the server is unreachable
    savePayback(1, std::nullopt, apple, "gem");             // no reply could remove it
    publisher->scriptWhere(kPay, "cvOrderid", "o1", PublisherReply::coded("1000", "m"));
    publisher->scriptWhere(kPay, "cvOrderid", "o2", PublisherReply::coded("2000", "m"));
    // The hang-up is scripted twice because the session sends a lost call a second time by itself.
    // With a single one the repeat would get some other answer and the record might not stay.
    publisher->scriptWhere(kPay, "cvOrderid", "o3", PublisherReply::hangUp());
    publisher->scriptWhere(kPay, "cvOrderid", "o3", PublisherReply::hangUp());
    cvtest::LogCapture log;

    handle().repayback();
    ASSERT_TRUE(settle(2, 2)); // the refusal and the failure leave failure records

    // Four requests: one per sendable record, the failing one sent twice by
    // the session itself. Replies come in any order, so find each by order.
    const auto calls = publisher->calls(kPay);
    ASSERT_EQ(calls.size(), 4u);
    auto byOrder = [&](const std::string& order) {
        std::vector<PublisherCall> found;
        for (const auto& call : calls) {
            if (call.field("cvOrderid") == order) {
                found.push_back(call);
            }
        }
        return found;
    };
    ASSERT_EQ(byOrder("o1").size(), 1u);
    ASSERT_EQ(byOrder("o2").size(), 1u);
    EXPECT_EQ(byOrder("o3").size(), 2u);
    const PublisherCall first = byOrder("o1")[0];
    EXPECT_EQ(namesOf(first.form),
              (std::vector<std::string>{"authorization", "sdkStatus", "cvOrderid", "iosOrderid", "sdkToken",
                                        "priceLocale", "payPrice", "language", "comefrom", "platform"}));
    EXPECT_EQ(first.field("iosOrderid"), apple);
    EXPECT_EQ(first.field("priceLocale"), "en_US@currency=USD");
    EXPECT_EQ(first.field("payPrice"), "0.99");
    std::string authorization;
    // The field is base64 over values joined by colons, with the order number in third place, so
    // it differs from record to record.
    ASSERT_TRUE(plat::base64Decode(first.field("authorization"), &authorization));
    EXPECT_EQ(authorization,
              std::string(kGame) + ":" + kServer + ":o1:" + kVersion + ":" + kComefrom + ":" + kPlatform);
    // A payment that failed has no store transaction, and its missing id goes out as the text
    // "(null)" with status 2.
    EXPECT_EQ(byOrder("o2")[0].field("iosOrderid"), "(null)");
    EXPECT_EQ(byOrder("o2")[0].field("sdkStatus"), "2");
    for (const auto& call : calls) {
        EXPECT_TRUE(call.receiptAccepted) << call.field("cvOrderid");
    }

    // Replies of any code removed their records; the unreachable one waits,
    // the one without an order number is gone for good.
    EXPECT_EQ(listed(BQUserInfoCenter::getPaybackArray(), "orderNum"), (std::vector<std::string>{"o3"}));
    EXPECT_EQ(std::count(activities.begin(), activities.end(), "24"), 2);
    EXPECT_NE(log.all().find("dropped 1 pending confirmations"), std::string::npos) << log.all();
    // Only the confirmed one counts as a purchase.
    const auto revenue = plat::OutsideClients::calls(plat::OutsideClient::Attribution);
    // The record o3 has status 1 as well but got no reply, and o2 was a failed payment, so o1
    // alone is reported. The revenue is the product price, 30.00, and not the pay price of 0.99.
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0].name, "purchase");
    EXPECT_EQ(*revenue[0].values.findString("af_revenue"), "30.00");
}

TEST_F(PendingPaymentsTest, ARecordWithoutAReadableStatusIsKeptButNotSent)
{
    // The records are written straight into the defaults because the save functions take the
    // status as an int and could not store "x" or "1.5". Neither text is read as a whole number,
    // so both records stay and each leaves one log line.
    plat::DefaultsStore::standard().set("ostrel_paybackinfo",
                                        Value::array({Value::dict({{"orderNum", "o1"}, {"status", "x"}})}));
    plat::DefaultsStore::standard().set("ostrel_reissueinfo",
                                        Value::array({Value::dict({{"appleorder", "t1"}, {"status", "1.5"}})}));
    cvtest::LogCapture log;
    handle().repayback();
    handle().reissueRequestAction();
    MainLoop::advance(0);
    EXPECT_TRUE(publisher->calls().empty());
    EXPECT_EQ(BQUserInfoCenter::getPaybackArray()->size(), 1u);
    EXPECT_EQ(BQUserInfoCenter::getReissueArray()->size(), 1u);
    EXPECT_EQ(log.lines.size(), 2u) << log.all();
}

TEST_F(PendingPaymentsTest, TheListsSurviveARestart)
{
    savePayback(1, std::string("o1"), std::string("t1"), "gem");
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("gem"), 1, std::string("t2"));
    // What a new process reads from the same file.
    plat::DefaultsStore restarted(plat::DefaultsStore::standard().getPath());
    EXPECT_EQ(listed(restarted.get("ostrel_paybackinfo"), "orderNum"), (std::vector<std::string>{"o1"}));
    EXPECT_EQ(listed(restarted.get("ostrel_reissueinfo"), "appleorder"), (std::vector<std::string>{"t2"}));
}

TEST_F(PendingPaymentsTest, MissedOrdersAreResentOnlyWithAServerCodeAndEachReplyRemovesOne)
{
    const std::string t1 = *buy("gem")->transactionIdentifier();
    const std::string t2 = *buy("coin")->transactionIdentifier();
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("gem"), 1, t1);
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("coin"), 1, t2);
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("coin"), 1, t2); // once only

    // An empty server code holds back every missed order, and the records stay in the list: the
    // resend further down sends both.
    BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", ""}}));
    handle().reissueRequestAction();
    MainLoop::advance(0);
    EXPECT_TRUE(publisher->calls(kMiss).empty());

    BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", kServer}}));
    publisher->scriptWhere(kMiss, "iosOrderid", t1, PublisherReply::coded("3001", "m"));
    // An empty body with status 502 is a failure, not a reply, so t2 stays listed. Unlike a
    // hang-up it is not sent again by the session, which is why two calls in all are expected.
    publisher->scriptWhere(kMiss, "iosOrderid", t2, PublisherReply::raw("", 502));
    handle().reissueRequestAction();
    // One reply and two failure records are awaited: the refusal with code 3001 counts as a reply
    // and also leaves a failure record, and the 502 leaves the other.
    ASSERT_TRUE(settle(1, 2));
    const auto calls = publisher->calls(kMiss);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_TRUE(call.receiptAccepted);
        EXPECT_EQ(call.field("sdkStatus"), "1");
        EXPECT_EQ(call.field("sessionid"), kSession);
        // Calls may arrive in either order, so the product is matched to the transaction id of the
        // same call.
        EXPECT_EQ(call.field("productid"), call.field("iosOrderid") == t1 ? "gem" : "coin");
    }
    // The refusal removed its order; the broken answer is no reply.
    EXPECT_EQ(listed(BQUserInfoCenter::getReissueArray(), "appleorder"), (std::vector<std::string>{t2}));
    EXPECT_EQ(activities, (std::vector<std::string>{"25"}));
}

TEST_F(PendingPaymentsTest, TheServerRefusesAReceiptTheStoreDidNotSign)
{
    const std::string apple = *buy("gem")->transactionIdentifier();
    savePayback(1, std::string("o1"), apple, "gem");
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("gem"), 1, std::string("999"));
    // The record o1 was saved before the key changed and is still accepted when sent afterwards,
    // so a record carries the receipt from the time it was saved. The record o2 is saved after the
    // next purchase and takes the receipt signed with the new key.
    StoreSimulator::setReceiptKey("another key");
    buy("gem"); // the receipt is now signed under a key the server does not know
    savePayback(1, std::string("o2"), apple, "gem");
    publisher->script(kPay, PublisherReply::coded("1000", "m"));
    handle().repayback();
    handle().reissueRequestAction();
    ASSERT_TRUE(settle(3, 2));
    std::vector<std::string> verdicts;
    for (const auto& call : publisher->calls()) {
        if (call.path == kPay || call.path == kMiss) {
            verdicts.push_back(call.path + " " + call.field("cvOrderid") + (call.receiptAccepted ? " ok" : " refused"));
        }
    }
    // Sorting makes the comparison independent of the order in which the calls arrived.
    std::sort(verdicts.begin(), verdicts.end());
    // The missed order names a transaction its receipt does not list.
    EXPECT_EQ(verdicts, (std::vector<std::string>{"/apple/pay o1 ok", "/apple/pay o2 refused",
                                                  "/apple/pay4miss <absent> refused"}));
}

TEST_F(PendingPaymentsTest, TheResendTimerFiresOnceAfterThirtySecondsInTheDefaultModeOnly)
{
    savePayback(1, std::string("o1"), std::string("t1"), "gem");
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("gem"), 1, std::string("t2"));
    publisher->script(kPay, PublisherReply::coded("1000", "m"));
    publisher->script(kMiss, PublisherReply::coded("1000", "m"));

    // The missed-order timer armed 10 s after the confirmation timer
    // replaces it: at 30 s after the first arming nothing goes out.
    handle().timerRepaybackWithIsReissue(false);
    MainLoop::advance(10);
    // Both kinds share one timer, so arming it for missed orders drops the pending confirmation
    // resend and starts a new thirty seconds, due at 40 s. The check after the next advance stands
    // at 30 s.
    handle().timerRepaybackWithIsReissue(true);
    EXPECT_TRUE(handle().timerIsReissue());
    MainLoop::advance(20);
    EXPECT_TRUE(publisher->calls(kPay).empty());

    // While the player drags, the timer waits.
    MainLoop::setMode(MainLoop::Mode::Tracking);
    // This brings the clock to 60 s, 20 s past the due time, and the timer is still held. Going
    // back to the default mode lets it fire at once, without further time passing.
    MainLoop::advance(30);
    EXPECT_TRUE(handle().timer());
    MainLoop::setMode(MainLoop::Mode::Default);
    MainLoop::advance(0);
    ASSERT_TRUE(settle(1, 0));
    EXPECT_EQ(publisher->calls(kMiss).size(), 1u);
    EXPECT_TRUE(publisher->calls(kPay).empty());
    EXPECT_FALSE(handle().timer());

    // It does not arm itself again.
    MainLoop::advance(120);
    // The condition is never true, so the loop simply runs for the whole 0.2 seconds and a request
    // sent late would still be counted.
    MainLoop::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(publisher->calls(kMiss).size(), 1u);
    EXPECT_TRUE(publisher->calls(kPay).empty());
}

TEST_F(PendingPaymentsTest, TheCleanUpFinishesLeftoversOnlyWhenTwoOrMoreAreQueued)
{
    struct Case {
        std::vector<State> queued;
        size_t left;
        std::vector<std::string> missed;
    };
    // A single leftover is not touched. With four queued all are finished, whatever their state,
    // but just the purchased ones, p0 and p3, are kept as missed orders; the failed p1 and the
    // deferred p2 leave no record.
    for (const Case& c : std::vector<Case>{
             {{}, 0, {}},
             {{State::Purchased}, 1, {}},
             {{State::Purchased, State::Failed, State::Deferred, State::Purchased}, 0, {"p0", "p3"}},
         }) {
        // The queue, the saved list and the handle with its timer would all carry over from the
        // case before, so each is cleared.
        StoreSimulator::reset();
        plat::DefaultsStore::standard().remove("ostrel_reissueinfo");
        BQStoreHandle::destroyInstance();
        // This starts the step record afresh, so that steps() can be dereferenced below and the
        // bars counted there come from the clean-up.
        handle().recordStepsWithIsCleanWithIsEndWithSendLog(std::nullopt, true, false, false);
        for (size_t i = 0; i < c.queued.size(); ++i) {
            StoreSimulator::placeTransaction(c.queued[i], "p" + std::to_string(i));
        }
        handle().removeFinishProduct();
        EXPECT_EQ(StorePaymentQueue::defaultQueue().transactions().size(), c.left);
        EXPECT_EQ(listed(BQUserInfoCenter::getReissueArray(), "productid"), c.missed);
        // The resend timer is armed when the clean-up has saved a missed order and stays unset
        // otherwise.
        EXPECT_EQ(static_cast<bool>(handle().timer()), !c.missed.empty());
        // Each purchased leftover adds two bars to the steps, so the last case has 2 * 2 = 4 and
        // the first two have none.
        EXPECT_EQ(std::count(handle().steps()->begin(), handle().steps()->end(), '|'),
                  static_cast<long>(2 * c.missed.size()));
    }
    EXPECT_EQ(handle().steps()->find("| -[BQStoreHandle removeFinishProduct]::TransactionID:"), 0u);
}

TEST_F(PendingPaymentsTest, APurchaseLeftFromAnEarlierRunBecomesAMissedOrderAtLaunch)
{
    const auto left = StoreSimulator::placeTransaction(State::Purchased, "gem");
    StoreSimulator::placeTransaction(State::Failed, "coin");
    // The relaunch keeps the queue, so the listener added next hears of transactions that this run
    // did not start.
    StoreSimulator::relaunch();
    publisher->script(kErrorLog, PublisherReply::coded("1000", "m"));

    cv::BQRealManager::shareInstance().services().addListen(); // the launch's first step
    EXPECT_EQ(StorePaymentQueue::defaultQueue().transactions().size(), 2u) << "heard of later, never at once";
    MainLoop::advance(0);

    // Both leftovers are finished, but the failed one is simply dropped. The purchased one is
    // recorded as a missed order under its transaction id, so the charge can still be reported.
    EXPECT_TRUE(StorePaymentQueue::defaultQueue().transactions().empty());
    EXPECT_EQ(listed(BQUserInfoCenter::getReissueArray(), "appleorder"),
              (std::vector<std::string>{*left->transactionIdentifier()}));
    // The leftover is also reported through the error log, whose content field is base64 over JSON
    // and has to be decoded before its type can be looked for.
    ASSERT_TRUE(MainLoop::runUntil([&] { return !publisher->calls(kErrorLog).empty(); }, kWait));
    std::string json;
    ASSERT_TRUE(plat::base64Decode(publisher->calls(kErrorLog)[0].field("content"), &json));
    EXPECT_NE(json.find("\"type\":\"2\""), std::string::npos) << json;
}

TEST_F(PendingPaymentsTest, SavingTheRoleResendsConfirmationsThenMissedOrders)
{
    savePayback(1, std::string("o1"), std::string("t1"), "gem");
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("gem"), 1, std::string("t2"));
    publisher->script(kPay, PublisherReply::coded("1000", "m"));
    publisher->script(kMiss, PublisherReply::coded("1000", "m"));
    // Saving the role is the sole trigger here: the test calls neither resend itself, and both
    // lists go out.
    cv::BQRealManager::shareInstance().saveRole(std::string("n"), std::string("r"), std::string("3"));
    ASSERT_TRUE(settle(2, 0));
    std::vector<std::string> paths;
    for (const auto& call : publisher->calls()) {
        if (call.path == kPay || call.path == kMiss) {
            paths.push_back(call.path);
        }
    }
    EXPECT_EQ(paths.size(), 2u);
    // Removing the last record leaves an empty list behind and not a missing one, so both results
    // can be dereferenced.
    EXPECT_TRUE(BQUserInfoCenter::getPaybackArray()->arrayItems().empty());
    EXPECT_TRUE(BQUserInfoCenter::getReissueArray()->arrayItems().empty());
}

} // namespace
