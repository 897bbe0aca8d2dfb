// The store window against the publisher on loopback and the simulated
// store, opened through the facade's manager: the item rows, the list's
// failure prompt, a confirmed purchase, a failed one leading to a new
// question, the other results' alert, and closing.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQHexColor.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Manager/BQRealManager.h"
#include "MemberCenterFixture.h"
#include "Service/BQNewQuestionView.h"
#include "Store/BQStoreHandle.h"
#include "Store/BQStoreView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "plat/PaymentQueue.h"
#include "plat/ui/ActivityIndicatorView.h"

using cv::BQProductCell;
using cv::BQRealManager;
using cv::BQStoreHandle;
using cv::BQStoreView;
using cv::Value;
using cvtest::FakePublisher;
using cvtest::PublisherReply;
using plat::StoreSimulator;

using cvtest::kList;
using cvtest::kOrder;
using cvtest::kPay;

namespace {

// The amount is a Value because the list may carry it as a number or as text, and the tests use
// both. The two description fields become the two lines of a row.
Value item(const std::string& productId, const Value& amount, const char* currency = "USD")
{
    return Value::dict({{"productId", productId},
                        {"gameItemId", "g7"},
                        {"id", 42},
                        {"currency", currency},
                        {"amount", amount},
                        {"description", "Gems"},
                        {"activeDescription", "a pile"}});
}

// Opens the window through the manager as a game would and records what its completion was told.
// The list, order and payment replies come from the publisher, the products and receipts from the
// simulator, so a purchase needs both set up.
class StoreViewTest : public cvtest::MemberCenterTest {
protected:
    void SetUp() override
    {
        MemberCenterTest::SetUp();
        StoreSimulator::reset();
        // The simulator gets the key that the publisher declares for receipts, and checkReceipts
        // turns the check on there. With different keys a purchase could not be confirmed.
        StoreSimulator::setReceiptKey(FakePublisher::kReceiptKey);
        // "gem" is the one product the simulated store knows. A test that buys must list that id;
        // "coin" appears in a test that shows rows without buying.
        StoreSimulator::setProducts({{"gem", "0.99", "en_US@currency=USD"}});
        publisher->checkReceipts();
        cv::BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"userid", "u77"}}));
        for (const auto& picture : std::vector<std::pair<const char*, int>>{
                 {"order-btn.png", 120}, {"line2.png", 300}, {"btn-blue.png", 200}}) {
            plat::ui::Image image(picture.second, 40);
            const std::string path = shippedBundle() + "/Images/" + picture.first;
            fwtest::SandboxRoot::write(path, "");
            ASSERT_TRUE(image.writePNG(path));
        }
    }

    void TearDown() override
    {
        // The window goes first: its completion holds this fixture and its superview belongs to
        // the driver, both of which must still exist. The handle and the simulator follow, and the
        // base fixture comes last.
        BQRealManager::shareInstance().removeAllFunctionView();
        BQStoreHandle::destroyInstance();
        StoreSimulator::reset();
        MemberCenterTest::TearDown();
    }

    // The items sit one level down, under "data" inside the reply's own data.
    static PublisherReply list(const Value& items) { return reply("1000", Value::dict({{"data", items}})); }

    BQStoreView* open()
    {
        BQRealManager::shareInstance().storeWithSuperView(
            &driver->rootView(), [this](const Value* result, const plat::Error* error) {
                // Each completion is kept as one short text: "1000" for a result without an error,
                // "-" when there is no result, with " error" added when one was given. Comparing
                // the vector thus checks count, order and content together.
                completions.push_back((result ? result->find("code")->description() : "-") + (error ? " error" : ""));
            });
        auto* window = dynamic_cast<BQStoreView*>(BQRealManager::shareInstance().storeView());
        // A failed cast is recorded here but does not end the calling test, so callers assert on
        // the returned pointer before using it.
        EXPECT_NE(window, nullptr);
        return window;
    }

    size_t spinners() { return driver->findAll<plat::ui::ActivityIndicatorView>().size(); }
    size_t rows(BQStoreView& window) { return window.listView()->productsAry().arrayItems().size(); }

    BQProductCell* cell(BQStoreView& window, int row)
    {
        // The layout comes first because the table is asked for a cell it has already made. The
        // result can be null, for a row that is not there or a cell of another type.
        driver->layout();
        return dynamic_cast<BQProductCell*>(window.listView()->productList()->cellForRowAtIndexPath({0, row}));
    }

    std::vector<std::string> completions;
};

TEST_F(StoreViewTest, AFailedListOffersARetryWithTheSpinnerOrLeavesTheWindowEmpty)
{
    // Cancel leaves one list call and no rows; retry makes a second call, whose single item gives
    // one row.
    struct Case {
        bool retry;
        size_t listCalls;
        size_t rowsAfter;
    };
    for (const Case& c : std::vector<Case>{{false, 1, 0}, {true, 2, 1}}) {
        SCOPED_TRACE(c.retry ? "retry" : "cancel");
        const size_t before = publisher->calls(kList).size();
        publisher->script(kList, reply("5000"));
        BQStoreView* window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(spinners(), 1u);
        ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQContactView>() != nullptr; }));
        auto* prompt = driver->find<cv::BQContactView>();
        // rfind with position 0 tests the beginning of the title alone: it must start with the
        // publisher's message, whatever text follows.
        EXPECT_EQ(prompt->viewTitle().value_or("").rfind("said 5000", 0), 0u);
        EXPECT_EQ(spinners(), 0u);
        if (c.retry) {
            // The good reply is queued before the retry, which sends its request at once. The
            // spinner must be back before any answer has come.
            publisher->script(kList, list(Value::array({item("gem", 5)})));
            prompt->retryButtonAction();
            EXPECT_EQ(spinners(), 1u);
            ASSERT_TRUE(waitFor([&] { return rows(*window) == c.rowsAfter; }));
        } else {
            prompt->cancelButtonAction();
            // The predicate is never true, so the loop simply runs for 0.2 seconds. An unwanted
            // second request would arrive in that time and spoil the count below.
            driver->runUntil([] { return false; }, 0.2);
        }
        EXPECT_EQ(publisher->calls(kList).size() - before, c.listCalls);
        EXPECT_EQ(rows(*window), c.rowsAfter);
        // Neither button closes the window or calls the completion; that is left to the close
        // button.
        EXPECT_EQ(BQRealManager::shareInstance().storeView(), window);
        EXPECT_TRUE(completions.empty());
        window->closeButtonAction();
        driver->advance(1);
    }
}

TEST_F(StoreViewTest, ItemRowsShowNameDescriptionAndADollarPrice)
{
    // The three items differ on purpose: a number with another currency, a text amount with one
    // decimal, and an item with neither currency nor second description. The price gets two
    // decimals and "USD" in each, even for the item marked TWD.
    publisher->script(kList, list(Value::array({item("gem", 5, "TWD"), item("coin", "12.5"),
                                                Value::dict({{"description", "Only a name"}, {"amount", 1}})})));
    BQStoreView* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return rows(*window) == 3; }));
    struct Case {
        int row;
        std::string price;
        std::string text;
    };
    const plat::ui::Color red = cv::BQHexColor::cvStringTOColor(std::string("#f75546"));
    for (const Case& c :
         std::vector<Case>{{0, "5.00", "Gems \na pile"}, {1, "12.50", "Gems \na pile"}, {2, "1.00", "Only a name"}}) {
        SCOPED_TRACE(c.row);
        BQProductCell* row = cell(*window, c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->buyButton()->currentTitle(), c.price + "  USD");
        const plat::ui::Label& title = row->buyButton()->titleLabel();
        EXPECT_EQ(title.text(), c.price + "  USD");
        ASSERT_FALSE(title.runs().empty());
        // The red run covers the price and stops before the two spaces and the currency: four
        // characters for "5.00", five for "12.50".
        EXPECT_EQ(title.runs()[0].length, c.price.size());
        EXPECT_EQ(title.runs()[0].color, red);
        EXPECT_EQ(row->descriLabel()->text(), c.text);
        // The tag is the row's index as text, not the product id, so it stays distinct even when
        // two items share an id.
        EXPECT_EQ(row->buyTag(), std::to_string(c.row));
        EXPECT_FALSE(row->logoView()->image().has_value());
    }
}

TEST_F(StoreViewTest, TheRowTextStylesTheNameAndTheDescription)
{
    const plat::ui::Font f1 = plat::ui::Font::system(13), f2 = plat::ui::Font::system(10);
    const plat::ui::Color c1 = plat::ui::Color::black(), c2 = plat::ui::Color::white();
    struct Case {
        std::string text1, text2, content;
        std::vector<std::pair<size_t, size_t>> runs;
    };
    // Runs are location and length. In "Gems \npile" the name takes 0 to 3, the space and line
    // break take 4 and 5, and the description starts at 6. When both texts are "ab", the second
    // run covers the rest of the six characters, from 2 with length 4. A second text that is empty
    // or not in the content gives no run.
    for (const Case& c : std::vector<Case>{{"Gems", "pile", "Gems \npile", {{0, 4}, {6, 4}}},
                                           {"Gems", "", "Gems", {{0, 4}}},
                                           {"ab", "ab", "ab \nab", {{0, 2}, {2, 4}}},
                                           {"ab", "zz", "ab \ncd", {{0, 2}}}}) {
        const auto runs = BQProductCell::changeFontSizeAndColorWithText1AndText2AndContent(c.text1, c.text2, c.content,
                                                                                           f1, f2, c1, c2);
        // This has to stop the test on a mismatch, since the loop below indexes both lists with
        // the same counter.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.content;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].location, c.runs[i].first);
            EXPECT_EQ(runs[i].length, c.runs[i].second);
            EXPECT_EQ(runs[i].font, i == 0 ? f1 : f2);
        }
    }
    // Neither a name nor a description leaves the text as it was.
    BQProductCell row;
    row.setName("");
    row.setDescri("");
    EXPECT_EQ(row.descriLabel()->text(), "");
}

TEST_F(StoreViewTest, AConfirmedPurchaseCompletesOnceAndReloadsWithoutTheSpinner)
{
    publisher->script(kList, list(Value::array({item("gem", 0.99)})));
    BQStoreView* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return rows(*window) == 1; }));
    publisher->script(kOrder, reply("1000", Value::dict({{"cvOrderid", "CV1"}})));
    publisher->script(kPay, reply("1000"));
    // The reload's list has two items where the first had one, so the row count alone tells when
    // the reload has arrived.
    publisher->script(kList, list(Value::array({item("gem", 0.99), item("gem", 1.99)})));
    // 99 marks that no sample has been taken yet; a real count would not be that high.
    size_t spinnersAtReload = 99;
    BQProductCell* row = cell(*window, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(driver->tap(row->buyButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] {
        // The spinners are counted at the first poll after the completion, since a later look
        // could miss one that came and went with the reload.
        if (!completions.empty() && spinnersAtReload == 99) {
            spinnersAtReload = spinners();
        }
        return rows(*window) == 2;
    }));
    // A little more time for a second completion or a repeated request to show before the counts
    // are compared.
    driver->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(completions, (std::vector<std::string>{"1000"}));
    EXPECT_EQ(spinnersAtReload, 0u);
    EXPECT_EQ(publisher->calls(kList).size(), 2u);
    EXPECT_EQ(publisher->calls(kPay).size(), 1u);
}

TEST_F(StoreViewTest, AFailedPurchasePromptLeadsToANewQuestionWithTheOrder)
{
    publisher->script(kList, list(Value::array({item("gem", 0.99)})));
    BQStoreView* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return rows(*window) == 1; }));
    // The store answers the next product request with an empty list, so the purchase fails after
    // the publisher has given its order number. That is why CV1 can appear in the question.
    StoreSimulator::answerNextProductsRequest({});
    publisher->script(kOrder, reply("1000", Value::dict({{"cvOrderid", "CV1"}})));
    ASSERT_TRUE(driver->tap(cell(*window, 0)->buyButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitFor([&] { return driver->find<cv::BQContactView>() != nullptr; }));
    auto* prompt = driver->find<cv::BQContactView>();
    const std::string why = cv::BQLanguage::languageStringWithKey("noPaymentList");
    EXPECT_EQ(prompt->viewTitle(), cv::Text(why));
    // Unlike the prompt for a failed list, this one offers no retry, so the purchase is not
    // repeated from here.
    EXPECT_EQ(prompt->retryButton(), nullptr) << "only a cancel button";
    prompt->serviceAction();
    auto* form = driver->find<cv::BQNewQuestionView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->superview(), window);
    EXPECT_EQ(form->qtitle(), cv::Text(cv::BQLanguage::languageStringWithKey("storeError")));
    // The question is filled in with the reason on the first line and the order number on the
    // second, so that support can find the order.
    EXPECT_EQ(form->qcontent(), cv::Text(why + "\nCV1"));
    EXPECT_TRUE(completions.empty());
}

TEST_F(StoreViewTest, OtherResultsAlertAndAFailureWithoutOrderSaysOnlyWhy)
{
    publisher->script(kList, list(Value::array({})));
    BQStoreView* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return publisher->calls(kList).size() == 1; }));
    // The results are handed to the window directly, without a purchase. Codes 5 and 6 lead to a
    // plain alert with the message, while 3 below leads to the contact prompt.
    for (int code : {5, 6}) {
        window->handleResult(Value::dict({{"message", "why " + std::to_string(code)}}), code);
        EXPECT_NE(driver->find<cv::BQAlertView>([&](const cv::BQAlertView& a) {
            return a.titleString() == cv::Text("why " + std::to_string(code));
        }),
                  nullptr);
    }
    window->handleResult(Value::dict({{"message", "no order"}}), 3);
    driver->find<cv::BQContactView>()->serviceAction();
    auto* form = driver->find<cv::BQNewQuestionView>();
    ASSERT_NE(form, nullptr);
    // Without an order number the content is the reason alone, with no trailing line break.
    EXPECT_EQ(form->qcontent(), cv::Text("no order"));
}

TEST_F(StoreViewTest, ClosingDuringTheListStopsItsResultAndResendsPendingConfirmations)
{
    // The flag is set by hand, as if a purchase were under way. Closing the window must clear it.
    cv::BQPublicFunction::set_store_ing(true);
    // A payment the publisher has not yet confirmed is stored before the window opens. Closing
    // must send it, and the order number CV9 in the call shows that it is this record.
    cv::BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
        1, std::string("CV9"), std::string("T9"), std::string("en_US@currency=USD"), std::string("0.99"),
        std::string("gem"), std::string("USD"), std::string("0.99"));
    publisher->script(kList, list(Value::array({item("gem", 1)})));
    publisher->script(kPay, reply("1000"));
    BQStoreView* window = open();
    ASSERT_NE(window, nullptr);
    std::weak_ptr<plat::ui::View> weakWindow = window->weak_from_this();
    // The loop has not run since the window opened, so the list's answer is still to come and
    // reaches a window that is already closed.
    window->closeButtonAction();
    EXPECT_FALSE(cv::BQPublicFunction::get_store_ing());
    EXPECT_EQ(BQRealManager::shareInstance().storeView(), nullptr);
    ASSERT_TRUE(waitForCalls(kPay, 1));
    EXPECT_EQ(publisher->calls(kPay)[0].field("cvOrderid"), "CV9");
    driver->runUntil([] { return false; }, 0.3);
    auto kept = weakWindow.lock();
    ASSERT_NE(kept, nullptr) << "the handle's result handler keeps the window";
    // The scripted list had one item, so zero rows show that the late answer was dropped even
    // though the window object still exists.
    EXPECT_EQ(rows(static_cast<BQStoreView&>(*kept)), 0u);
    EXPECT_EQ(driver->find<cv::BQContactView>(), nullptr);
    EXPECT_TRUE(completions.empty());
}

} // namespace
