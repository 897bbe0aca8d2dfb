// Purchases through the simulated store against the publisher on loopback:
// the store window's handle (list, order, product, payment, confirmation,
// each way a purchase can end) and the game's purchase of one item through
// the facade (resends first, its own errors, no alert for a cancel, the
// store flag). Receipts are checked by the publisher.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "FreshProcess.h"
#include "Log/BQLogHandle.h"
#include "Manager/CorvanelManager.h"
#include "StartUpFixture.h"
#include "Store/BQProItemStoreHandle.h"
#include "Store/BQStoreHandle.h"
#include "Views/BQAlertView.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/OutsideClients.h"
#include "plat/PaymentQueue.h"
#include "plat/TextCodec.h"
#include "plat/ui/ActivityIndicatorView.h"

using cv::BQProItemStoreHandle;
using cv::BQStoreHandle;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::FakePublisher;
using cvtest::PublisherReply;
using plat::StorePaymentQueue;
using plat::StoreSimulator;

using cvtest::kErrorLog;
using cvtest::kItem;
using cvtest::kList;
using cvtest::kMiss;
using cvtest::kOrder;
using cvtest::kPay;

namespace {

// Plays whole purchases by scripting the simulated store and the publisher first, starting a
// purchase, and turning the main loop until its end is heard. PurchaseFlowTest goes through the
// store window's handle and notes what the window hears in events and results; ItemPurchaseTest
// goes through the facade and keeps the game's answer in Heard. Both handles work on one payment
// queue and one set of pending records, so SetUp and TearDown reset them between tests. Replies
// made by code() carry a message built from the code, such as "said 1000", which an alert can be
// matched against.
PublisherReply code(const char* value, const Value& extra = Value::dict({}))
{
    return PublisherReply::coded(value, std::string("said ") + value, extra);
}

class PurchaseFlowTest : public cvtest::StartUpTest {
protected:
    void SetUp() override
    {
        StartUpTest::SetUp();
        StoreSimulator::reset();
        // The simulator signs with the key the publisher checks against; with another key
        // receiptAccepted could not come out true.
        StoreSimulator::setReceiptKey(FakePublisher::kReceiptKey);
        // Buying kItem asks the store for "gem"; "coin" is there as a product that must not be
        // picked.
        StoreSimulator::setProducts({{"gem", "0.99", "en_US@currency=USD"}, {"coin", "1.99", "en_US@currency=USD"}});
        publisher->checkReceipts();
        BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"userid", "u77"}}));
        // The outside call for a purchase goes into the same list as the window's codes, so a test
        // can compare which came first.
        plat::OutsideClients::setObserver([this](const plat::OutsideCall& call) {
            if (call.name == "purchase") {
                events.push_back("activity 14");
            }
        });
    }

    void TearDown() override
    {
        // The observer captures the fixture, so it is removed before anything else is taken down.
        plat::OutsideClients::setObserver(nullptr);
        // Uploads still running use the log handle, so they are waited out before it is reset
        // below.
        EXPECT_TRUE(waitFor([] { return cv::BQLogHandle::uploadsRunning() == 0; }));
        BQProItemStoreHandle::destroyInstance();
        BQStoreHandle::destroyInstance();
        cv::BQLogHandle::reset();
        StoreSimulator::reset();
        StartUpTest::TearDown();
    }

    // The store window's handle, reporting into events as "code N".
    BQStoreHandle& store()
    {
        // Bound to the driver's root view, which is where spinners() looks for the indicator.
        BQStoreHandle& handle = BQStoreHandle::sharedManagerWithView(&driver->rootView());
        return handle;
    }
    // Opens the window and uses up the first list reply, then clears what it reported, so that a
    // test's events begin with its own purchase.
    void listen()
    {
        publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
        store().startListenWithCompletion([this](const Value& result, int code) {
            events.push_back("code " + std::to_string(code));
            results.push_back(result);
        });
        ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
        events.clear();
        results.clear();
    }
    void scriptOrder() { publisher->script(kOrder, code("1000", Value::dict({{"cvOrderid", "CV1"}}))); }

    // Waits for at least count events. A surplus one does not fail here, so the tests compare the
    // whole list or its last entry afterwards.
    bool waitForEvents(size_t count)
    {
        return waitFor([&] { return events.size() >= count; });
    }
    size_t spinners() { return driver->findAll<plat::ui::ActivityIndicatorView>().size(); }

    // The step trail of the error logs uploaded, in order.
    std::vector<std::string> errorLogs() const
    {
        std::vector<std::string> out;
        for (const auto& call : publisher->calls(kErrorLog)) {
            std::string json;
            // The log travels as base64 inside a form field. A failed decode marks the test as
            // failed but still adds an entry, which keeps the indexes in step with the uploads.
            EXPECT_TRUE(plat::base64Decode(call.field("content"), &json));
            out.push_back(json);
        }
        return out;
    }

    // Holds window codes and "activity 14" together, while results gets an entry for window codes
    // only. After "activity 14", "code 2", "code 0" there are three events but two results, so the
    // indexes differ.
    std::vector<std::string> events;
    std::vector<Value> results;
};

TEST_F(PurchaseFlowTest, ARefusedItemSendsNoOrderButStillRecordsTheStart)
{
    struct Case {
        Value item;
        bool allowed;
        std::string event;
        std::string message;
    };
    listen();
    // The first item lacks a product id on a device that may pay; the second is complete but
    // payments are switched off. Each must be refused for its own reason.
    for (const Case& c :
         std::vector<Case>{{Value::dict({{"productId", ""}, {"amount", 1}}), true, "code 3", "noOrderId"},
                           {kItem, false, "code 5", "deviceNotSupport"}}) {
        events.clear();
        results.clear();
        StoreSimulator::setCanMakePayments(c.allowed);
        store().startBuyProduct(c.item);
        // Compared without a wait, because a refusal is reported before startBuyProduct returns.
        ASSERT_EQ(events, (std::vector<std::string>{c.event}));
        EXPECT_EQ(*results[0].findString("message"), c.message);
    }
    // Work that is already due gets a turn first, so an order sent slightly late would still be
    // caught.
    driver->advance(0);
    EXPECT_TRUE(publisher->calls(kOrder).empty());
    // The activity log keeps what its upload (refused here) did not deliver.
    ASSERT_TRUE(waitFor([] { return cv::BQLogHandle::uploadsRunning() == 0; }));
    const auto activities = cv::BQLogHandle::readLogFile(cv::BQLogHandle::kOstrelUserDaileLogFile);
    ASSERT_TRUE(activities);
    size_t starts = 0;
    for (const Value& record : activities->arrayItems()) {
        const std::string* type = record.findString("actionType");
        starts += type != nullptr && *type == "12" ? 1 : 0;
    }
    // One start for each refused item, so the record is written before the item is checked or
    // regardless of the outcome.
    EXPECT_EQ(starts, 2u);
}

TEST_F(PurchaseFlowTest, AStorePurchaseWalksFromTheListToItsConfirmedEnd)
{
    // The window opens: the list comes with the spinner, which goes again.
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
    // The suffix is added if the indicator is still up when the completion runs. A plain "code 0"
    // therefore proves that the spinner was removed before the window was told.
    store().startListenWithCompletion([this](const Value& result, int code) {
        events.push_back("code " + std::to_string(code) + (spinners() ? " spinning" : ""));
        results.push_back(result);
    });
    EXPECT_EQ(spinners(), 1u);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events, (std::vector<std::string>{"code 0"}));
    ASSERT_EQ(results[0].size(), 1u);

    // The player buys the item.
    scriptOrder();
    publisher->script(kPay, code("1000"));
    // A confirmed purchase loads the list again, so a second list reply has to be ready before
    // buying.
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
    events.clear();
    store().startBuyProduct(results[0].arrayItems()[0]);
    EXPECT_EQ(spinners(), 0u) << "a purchase shows the overlay, not the spinner";
    ASSERT_TRUE(waitForEvents(3));

    // Confirmed: the activity is recorded in the reply's handler, the window
    // hears of it afterwards, and the list comes again without the spinner.
    EXPECT_EQ(events, (std::vector<std::string>{"activity 14", "code 2", "code 0"}));
    EXPECT_EQ(StoreSimulator::productRequests(), (std::vector<std::set<std::string>>{{"gem"}}));
    ASSERT_EQ(StoreSimulator::payments().size(), 1u);
    // The payment carries a hash of the user id "u77" and not the id itself.
    EXPECT_EQ(StoreSimulator::payments()[0].applicationUsername,
              cv::BQPublicFunction::hashedValueForAccountName("u77").value());
    const auto order = publisher->calls(kOrder).at(0);
    EXPECT_EQ(order.field("itemid"), "42");
    EXPECT_EQ(order.field("payType"), "g7");
    const auto pay = publisher->calls(kPay).at(0);
    EXPECT_EQ(pay.field("cvOrderid"), "CV1");
    EXPECT_EQ(pay.field("sdkStatus"), "1");
    EXPECT_EQ(pay.field("priceLocale"), "en_US@currency=USD");
    EXPECT_EQ(pay.field("payPrice"), "0.99");
    EXPECT_TRUE(pay.receiptAccepted);
    // One call for opening the window and one for the reload after the confirmation.
    EXPECT_EQ(publisher->calls(kList).size(), 2u);
    // The record kept for a resend and the store's transaction must both be gone, or the same
    // purchase could be confirmed again later.
    EXPECT_TRUE(BQUserInfoCenter::getPaybackArray()->arrayItems().empty());
    EXPECT_TRUE(StorePaymentQueue::defaultQueue().transactions().empty());
    EXPECT_TRUE(cv::BQPublicFunction::get_store_ing());

    // The window opens again: a new trail and no order, the product kept.
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
    // A new completion replaces the first one; the "again" prefix shows which of them was called.
    store().startListenWithCompletion(
        [this](const Value&, int code) { events.push_back("again " + std::to_string(code)); });
    // Read before the list has arrived, so it is the opening itself that clears the trail and the
    // order number.
    EXPECT_FALSE(store().steps());
    EXPECT_FALSE(store().bqOrderNumber());
    EXPECT_EQ(store().productID(), std::optional<std::string>("gem"));
    EXPECT_TRUE(store().skproduct());
    // The events were not cleared: three from the purchase plus one from this opening make four.
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(events.back(), "again 0");
}

TEST_F(PurchaseFlowTest, TheServerMayAskForASecondConfirmationOnce)
{
    struct Case {
        std::string name;
        bool receipt;
        std::vector<PublisherReply> replies;
        std::string end;
        size_t confirmations;
        size_t kept; // pending records left
    };
    // Code 2502 asks for one more confirmation, and a second 2502 ends the purchase as "code 3".
    // Any answer drops the pending record, even a refusal; only the hang-up leaves it, since
    // nobody knows then whether the server took the payment.
    const std::vector<Case> cases = {
        {"confirmed the second time", true, {code("2502"), code("1000")}, "code 2", 2, 0},
        {"asked twice", true, {code("2502"), code("2502")}, "code 3", 2, 0},
        {"no receipt to send again", false, {code("2502")}, "code 3", 1, 0},
        {"the second one unanswered", true, {code("2502"), PublisherReply::hangUp()}, "code 3", 2, 1},
    };
    listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::DefaultsStore::standard().remove("ostrel_paybackinfo");
        // A receipt file left by the case before would give the case without a receipt something
        // to send again.
        std::remove(plat::DeviceDirectories::getAppStoreReceiptPath().c_str());
        StoreSimulator::setWritesReceipt(c.receipt);
        // The publisher's calls add up over all cases, so each case counts from here. With 2 calls
        // before and 4 after, it made 2.
        const size_t before = publisher->calls(kPay).size();
        events.clear();
        results.clear();
        scriptOrder();
        for (const auto& reply : c.replies) {
            publisher->script(kPay, reply);
        }
        // Only a confirmed purchase asks for this reply. The replies are all the same, so one left
        // unused does not disturb a later case.
        publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
        store().startBuyProduct(kItem);
        // A confirmed purchase ends when the list has come again.
        const std::string last = c.end == "code 2" ? "code 0" : c.end;
        ASSERT_TRUE(waitFor([&] { return std::find(events.begin(), events.end(), last) != events.end(); }));
        const auto pays = publisher->calls(kPay);
        ASSERT_EQ(pays.size() - before, c.confirmations);
        if (c.confirmations == 2) {
            EXPECT_EQ(pays.back().field("sdkStatus"), "1");
            // The second confirmation is for the same transaction, so it must repeat the store's
            // order id.
            EXPECT_EQ(pays.back().field("iosOrderid"), pays[before].field("iosOrderid"));
        }
        if (c.end == "code 3") {
            ASSERT_TRUE(results.back().findString("orderID"));
            EXPECT_EQ(*results.back().findString("orderID"), "CV1");
        }
        EXPECT_EQ(BQUserInfoCenter::getPaybackArray()->size(), c.kept);
        // The resend timer exists exactly when a record is still waiting.
        EXPECT_EQ(static_cast<bool>(store().timer()), c.kept > 0);
        driver->advance(0);
        // The transaction must be finished whatever the server said; one left in the queue would
        // run into the next case.
        EXPECT_TRUE(waitFor([] { return StorePaymentQueue::defaultQueue().transactions().empty(); }));
    }
}

TEST_F(PurchaseFlowTest, ProductsTheStoreDoesNotKnowEndWithTheOrderNumberAndATrail)
{
    struct Case {
        std::vector<plat::StoreProduct> products;
        bool requestFails;
        std::string event;
        std::string message;
        std::string trailEnd;
    };
    listen();
    // The first two endings include the closing quote, which pins them to the very end of the
    // trail. The failed request is matched only up to "::Error:", as the error's own text follows.
    const std::vector<Case> cases = {
        {{{"coin", "1.99", "x"}}, false, "code 3", "notMatchProductID", "::productNoFind | --> End\""},
        {{}, false, "code 3", "noPaymentList", "::productsListNull | --> End\""},
        {{{"gem", "0.99", "x"}}, true, "code 6", "appleProductInfoError", "::Error:"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        events.clear();
        results.clear();
        // Overrides the products from SetUp for one request only, so it is set again in every
        // pass.
        StoreSimulator::answerNextProductsRequest(c.products);
        if (c.requestFails) {
            StoreSimulator::failNextProductsRequest(plat::Error{"SKErrorDomain", 0, Value()});
        }
        // The order is made before the store is asked for the product, which is why the "code 3"
        // results can name an order number.
        scriptOrder();
        publisher->script(kErrorLog, code("1000"));
        store().startBuyProduct(kItem);
        ASSERT_TRUE(waitForEvents(1));
        EXPECT_EQ(events[0], c.event);
        EXPECT_EQ(*results[0].findString("message"), c.message);
        EXPECT_EQ(results[0].find("orderID") != nullptr, c.event == "code 3");
        // Each case uploads one error log, so log number i belongs to case i.
        ASSERT_TRUE(waitFor([&] { return publisher->calls(kErrorLog).size() > i; }));
        // The upload carries the trail, which ends at the failing step.
        EXPECT_NE(errorLogs()[i].find(c.trailEnd), std::string::npos) << errorLogs()[i];
        EXPECT_NE(errorLogs()[i].find("\"type\":\"2\""), std::string::npos);
    }
    EXPECT_TRUE(publisher->calls(kPay).empty());
}

TEST_F(PurchaseFlowTest, ACancelledPaymentIsConfirmedAsFailedAndOnlyAlerted)
{
    listen();
    StoreSimulator::scriptOutcome("gem", StoreSimulator::Outcome::Cancelled);
    scriptOrder();
    publisher->script(kPay, code("1000"));
    store().startBuyProduct(kItem);
    // The alert is the only sign of the end here, because the window's completion is not called.
    ASSERT_TRUE(waitFor([&] { return !driver->alerts().empty(); }));
    const auto pay = publisher->calls(kPay).at(0);
    // Status "2" reports a failed payment, where a completed one sends "1".
    EXPECT_EQ(pay.field("sdkStatus"), "2");
    // There is no store order id to send, and the field then holds this literal text instead of
    // being empty.
    EXPECT_EQ(pay.field("iosOrderid"), "(null)");
    EXPECT_TRUE(events.empty()) << "the window hears nothing";
    EXPECT_EQ(driver->alerts(), (std::vector<std::string>{"said 1000"}));
    EXPECT_TRUE(BQUserInfoCenter::getPaybackArray()->arrayItems().empty());
}

class ItemPurchaseTest : public PurchaseFlowTest {
protected:
    // The calls are counted because the game must hear of a purchase once; a result or an error
    // alone would not show a second call.
    struct Heard {
        int calls = 0;
        std::optional<Value> result;
        std::optional<plat::Error> error;
    };
    // The completion keeps a reference to heard, so the caller's object must outlive the purchase.
    void buy(const std::string& itemId, Heard& heard)
    {
        facade().corvanelStoreWithProItemidAndCompletion(itemId,
                                                         [&heard](const Value* result, const plat::Error* error) {
                                                             ++heard.calls;
                                                             if (result) {
                                                                 // Copied out of the pointer, as the tests read it
                                                                 // after the completion has returned.
                                                                 heard.result = *result;
                                                             }
                                                             if (error) {
                                                                 heard.error = *error;
                                                             }
                                                         });
    }
};

TEST_F(ItemPurchaseTest, PendingPaymentsGoFirstAndAnUnknownItemIsRefused)
{
    // Leaves one unconfirmed payment and, below it, one reissue record, so that both kinds of
    // resend have something to send.
    BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
        2, std::string("old"), std::nullopt, std::nullopt, std::nullopt, std::string("gem"), std::nullopt,
        std::nullopt);
    BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(std::string("gem"), 1, std::string("t0"));
    // An empty list makes "item-9" unknown. Nothing is scripted for the two resends, yet the list
    // request must still follow them.
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({})}})));
    cv::BQRealManager::setShowDebugMessage(true); // each request is written down as it is made
    // The publisher files its calls by path, which loses the order between paths; the debug log
    // keeps it.
    cvtest::LogCapture log;
    Heard heard;
    buy("item-9", heard);
    ASSERT_TRUE(waitFor([&] { return heard.calls > 0; }));
    std::vector<std::string> made;
    for (const std::string& line : log.lines.lines()) {
        for (const char* path : {kPay, kMiss, kList}) {
            // Position 0 admits only lines that begin with the request marker, and the "?" after
            // the path keeps other mentions of it from counting.
            if (line.find("BQRequest::sethttpUrlBodyString") == 0 &&
                line.find(std::string(path) + "?") != std::string::npos) {
                made.push_back(path);
            }
        }
    }
    EXPECT_EQ(made, (std::vector<std::string>{kPay, kMiss, kList})) << log.all();
    EXPECT_EQ(publisher->calls(kList)[0].field("proItemid"), "item-9");
    ASSERT_TRUE(heard.error);
    EXPECT_EQ(heard.error->code, BQProItemStoreHandle::kStoreErrorCode);
    EXPECT_EQ(heard.error->domain, "error proItemid");
    // The alert comes up a moment after the completion, so the clock is moved before the alerts
    // are read.
    driver->advance(0.3);
    EXPECT_EQ(driver->alerts(), (std::vector<std::string>{"error proItemid"}));
}

TEST_F(ItemPurchaseTest, AnItemIsBoughtWhileOnlyItsHandleObservesTheQueue)
{
    BQStoreHandle::shared().addListen(); // as at launch
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
    scriptOrder();
    publisher->script(kPay, code("1000", Value::dict({{"token", "T-secret"}, {"sessionid", "S-secret"}})));
    cv::BQRealManager::setShowDebugMessage(true);
    cvtest::LogCapture log;
    Heard heard;
    buy("item-1", heard);
    // Two observers would both handle the same transaction, so the store's handle must step aside
    // while the item handle is at work.
    EXPECT_EQ(StorePaymentQueue::defaultQueue().observerCount(), 1u) << "the item handle instead of the store's";
    ASSERT_TRUE(waitFor([&] { return heard.calls > 0; }));
    ASSERT_TRUE(heard.result);
    EXPECT_FALSE(heard.error);
    EXPECT_EQ(*heard.result->findString("code"), "1000");
    // The item handle has left the queue by the time the game is told, and the store's handle is
    // not back on it yet.
    EXPECT_EQ(StorePaymentQueue::defaultQueue().observerCount(), 0u);
    EXPECT_TRUE(driver->alerts().empty());
    EXPECT_EQ(publisher->calls(kPay).at(0).field("payPrice"), "0.99");
    // The debug lines show the requests and replies, never their secrets.
    const std::string lines = log.all();
    // Proves that debug lines were written at all; on an empty log the search for secrets below
    // would pass without showing anything.
    EXPECT_NE(lines.find("payback:secondTime:andAppleOrder:"), std::string::npos);
    for (const std::string& secret :
         {std::string("T-secret"), std::string("S-secret"), publisher->calls(kPay).at(0).field("sdkToken")}) {
        EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
    }

    // The store flag, set by the order, goes a second after the end.
    EXPECT_TRUE(cv::BQPublicFunction::get_store_ing());
    // At 0.9 seconds the flag still stands; at 0.9 + 0.2 = 1.1 it has gone.
    driver->advance(0.9);
    EXPECT_TRUE(cv::BQPublicFunction::get_store_ing());
    driver->advance(0.2);
    EXPECT_FALSE(cv::BQPublicFunction::get_store_ing());
}

TEST_F(ItemPurchaseTest, ACancelReachesTheGameAs2001WithoutAnAlert)
{
    StoreSimulator::scriptOutcome("gem", StoreSimulator::Outcome::Cancelled);
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
    scriptOrder();
    // The publisher refuses the confirmation too, and the game must still get the cancel's own
    // error and not one made from 3001.
    publisher->script(kPay, code("3001"));
    Heard heard;
    buy("item-1", heard);
    ASSERT_TRUE(waitFor([&] { return heard.calls > 0; }));
    ASSERT_TRUE(heard.error);
    EXPECT_EQ(heard.error->code, BQProItemStoreHandle::kPaymentFailedCode);
    EXPECT_EQ(heard.error->domain, "SKPaymentTransactionStateFailed");
    EXPECT_EQ(publisher->calls(kPay).at(0).field("sdkStatus"), "2");
    // The same wait after which the unknown item's alert is up, so an alert here would have shown.
    driver->advance(0.3);
    EXPECT_TRUE(driver->alerts().empty());
    // The refused confirmation must not lead to a second call.
    EXPECT_EQ(heard.calls, 1);
}

TEST_F(ItemPurchaseTest, AnUnansweredConfirmationIsSentAgainThirtySecondsLater)
{
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
    scriptOrder();
    publisher->script(kPay, PublisherReply::hangUp());
    Heard heard;
    buy("item-1", heard);
    ASSERT_TRUE(waitFor([&] { return heard.calls > 0; }));
    ASSERT_TRUE(heard.error);
    EXPECT_EQ(publisher->calls(kPay).size(), 1u) << "the live confirmation is sent once";
    // Kept in full before it was sent.
    const auto kept = BQUserInfoCenter::getPaybackArray();
    ASSERT_EQ(kept->size(), 1u);
    const Value& record = kept->arrayItems()[0];
    EXPECT_EQ(*record.findString("orderNum"), "CV1");
    EXPECT_EQ(*record.findString("payPrice"), "0.99");
    // The item's listed price is kept beside the price the store charged, 0.99; the two are
    // separate fields and need not agree.
    EXPECT_EQ(*record.findString("productPrice"), "30.00");
    EXPECT_FALSE(record.findString("token")->empty());

    // The answer is scripted before the clock moves, as the resend takes whatever is ready when it
    // fires.
    publisher->script(kPay, code("1000"));
    // 29 seconds must send nothing and the 30th must send, which pins the delay from both sides.
    driver->advance(29);
    EXPECT_EQ(publisher->calls(kPay).size(), 1u);
    driver->advance(1);
    ASSERT_TRUE(waitFor([] { return BQUserInfoCenter::getPaybackArray()->arrayItems().empty(); }));
    const auto again = publisher->calls(kPay).at(1);
    EXPECT_EQ(again.field("cvOrderid"), "CV1");
    // The resend is built from the kept record, so the price locale of the first attempt must have
    // survived in it.
    EXPECT_EQ(again.field("priceLocale"), "en_US@currency=USD");
    EXPECT_TRUE(again.receiptAccepted);
}

// The player quits while a failed confirmation waits for its resend: the
// store handle, made before anything else here as in the game, is the
// first static made, so the exit handlers reach it last.
class QuitWithResendPendingTest : public ItemPurchaseTest {
protected:
    void SetUp() override
    {
        // Moved below the base call, this could come after statics made there, and the order of
        // destruction at exit would change with it.
        BQStoreHandle::shared();
        ItemPurchaseTest::SetUp();
    }
};

// Picks the way a confirmation fails: valid JSON that is not an object, JSON cut short, or a page
// sent with status 200. Any other kind, such as "hangup" or an empty string, closes the connection
// without a reply.
PublisherReply failedConfirmation(const std::string& kind)
{
    if (kind == "array") {
        return PublisherReply::jsonText("[1000]");
    }
    if (kind == "broken") {
        return PublisherReply::jsonText("{\"code\":");
    }
    if (kind == "html") {
        return PublisherReply::raw("<html>busy</html>", 200);
    }
    return PublisherReply::hangUp();
}

// Disabled because it ends the whole process; the test below runs it in a process of its own.
TEST_F(QuitWithResendPendingTest, DISABLED_QuitBeforeTheResend)
{
    // Null when the variable is not set, which is turned into an empty string below and so means a
    // hang-up.
    const char* kind = std::getenv("CVTEST_CONFIRMATION");
    publisher->script(kList, code("1000", Value::dict({{"data", Value::array({kItem})}})));
    scriptOrder();
    publisher->script(kPay, failedConfirmation(kind ? kind : ""));
    // A second failing reply is ready, so another confirmation in this run would fail in the same
    // way.
    publisher->script(kPay, failedConfirmation(kind ? kind : ""));
    Heard heard;
    buy("item-1", heard);
    ASSERT_TRUE(waitFor([&] { return heard.calls > 0; }));
    ASSERT_TRUE(heard.error);
    // A running timer is the state under test: without it nothing would be pending when the
    // process exits.
    ASSERT_TRUE(BQStoreHandle::shared().timer());
    publisher.reset(); // the test's own servers; the SDK's state stays as the player left it
    std::exit(0);      // only the exit handlers run
}

TEST(QuitWithResendPending, TheProgramEndsCleanlyWhateverFailedTheConfirmation)
{
    for (const char* kind : {"array", "broken", "html", "hangup"}) {
        SCOPED_TRACE(kind);
        // The child ends with std::exit(0), so a status of 0 means it got that far and its exit
        // handlers ran through; a crash in one of them would give another status.
        EXPECT_EQ(fw::test::runInFreshProcess("QuitWithResendPendingTest.DISABLED_QuitBeforeTheResend",
                                              {std::string("CVTEST_CONFIRMATION=") + kind}),
                  0);
    }
}

} // namespace
