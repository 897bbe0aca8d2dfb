// The order inquiry against the publisher on loopback: the month asked for,
// the filter tabs, the month chooser's calendar steps, the detail rows'
// opening and moving, the amount and copy, failures, and the request
// handle's cancelling and its delegate held weakly.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Categories/BQHexColor.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "MemberCenterFixture.h"
#include "Store/BQOrderHandle.h"
#include "Store/BQOrderInquiryView.h"
#include "Views/BQAlertView.h"
#include "plat/Pasteboard.h"

using cv::BQOrderDetailCell;
using cv::BQOrderHandle;
using cv::BQOrderInquiryView;
using cv::BQOrderListCell;
using cv::BQQueryButtonView;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Replies are scripted and calls counted under this path, so a request sent anywhere else would
// miss the scripted answer and show up as a missing call.
constexpr const char* kOrders = "/data/getStoreList";

// The creation time is the same for each record, whatever month a test asks for, because the
// window shows what the reply holds and does not filter by date. The status is a Value since a
// record may carry it as a number or as text.
Value order(const std::string& id, const Value& status, const Value& price = Value(1.5))
{
    return Value::dict({{"cvOrderid", id}, {"createTime", 1700000000000LL}, {"price", price}, {"status", status}});
}

// Noon of a day in the time zone the test set.
std::time_t day(int year, int month, int mday)
{
    // std::tm counts years from 1900 and months from 0, so March 2016 is stored as 116 and 2. Noon
    // keeps a daylight saving shift from pushing the time into a neighbouring day, and the -1
    // leaves mktime to work out whether such a shift applies. mktime reads TZ, so a TimeZone has
    // to be set up before this is called.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = mday;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// The device's time zone for one test.
class TimeZone {
public:
    // Sets TZ for the whole process until the object goes out of scope, so it must be declared
    // ahead of any date the test computes.
    explicit TimeZone(const char* zone)
    {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv changes the variable.
        if (const char* old = std::getenv("TZ")) {
            _old = old;
        }
        setenv("TZ", zone, 1);
        // localtime_r is not required to reread TZ by itself, so the C library is told of the
        // change here and again after the old value is put back.
        tzset();
    }
    ~TimeZone()
    {
        if (_old) {
            setenv("TZ", _old->c_str(), 1);
        } else {
            // A variable that was not set is removed again rather than set to an empty text, which
            // would not mean the same as the system's own zone.
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set before the test.
    std::optional<std::string> _old;
};

// Writes down what a handle reports, in order. A success carries the tag that orders() put in the
// reply, which tells two otherwise equal answers apart; a reply without a tag must not reach it.
struct Recorder : cv::BQOrderHandleDelegate {
    void getDateSuccess(const Value& reply) override { heard.push_back("success " + reply.find("tag")->description()); }
    void getDateFail(const Value* reply, const plat::Error* error) override
    {
        // A reply takes precedence over an error, and "nothing" stands for a call where both are
        // null.
        heard.push_back(reply != nullptr ? "reply" : error != nullptr ? "error" : "nothing");
    }
    std::vector<std::string> heard;
};

// Gives each test the pictures the window draws with, plus helpers that open the window, tap its
// rows and read them back. The helpers read the list in two ways: shownIds() looks at the records
// behind it, rows() at the cells it builds from them.
class OrderInquiryTest : public cvtest::MemberCenterTest {
protected:
    void SetUp() override
    {
        MemberCenterTest::SetUp();
        // Each picture is a third as high as it is wide. The two state pictures differ on purpose:
        // order-right.png comes out 30 by 10 and order-wrong.png 32 by 10, so a test can tell from
        // the size which one a row shows.
        for (const auto& picture : std::vector<std::pair<std::string, int>>{{"oder-tab-0-w.png", 180},
                                                                            {"oder-tab-1-w.png", 180},
                                                                            {"oder-tab-2-w.png", 180},
                                                                            {"oder-tab-0-b.png", 180},
                                                                            {"oder-tab-1-b.png", 180},
                                                                            {"oder-tab-2-b.png", 180},
                                                                            {"order-btn.png", 120},
                                                                            {"order-m-bottom.png", 300},
                                                                            {"order-m-top.png", 300},
                                                                            {"order-cell-normal.png", 300},
                                                                            {"server-normal.png", 300},
                                                                            {"order-right.png", 30},
                                                                            {"order-wrong.png", 32}}) {
            plat::ui::Image image(picture.second, picture.second / 3);
            const std::string path = shippedBundle() + "/Images/" + picture.first;
            fwtest::SandboxRoot::write(path, "");
            ASSERT_TRUE(image.writePNG(path));
        }
    }

    void TearDown() override
    {
        // The pasteboard is shared by the whole process, so an order number copied in one test
        // would still be there in the next.
        plat::Pasteboard::generalPasteboard().clear();
        MemberCenterTest::TearDown();
    }

    // Builds a reply with the code "1000", which the window takes as success. The tag only serves
    // tests that need to know which of several replies was delivered.
    static PublisherReply orders(const Value& records, const char* tag = "")
    {
        return reply("1000", Value::dict({{"data", records}, {"tag", tag}}));
    }

    // The view joins the tree before its subviews are made, the same order in which the member
    // centre test below opens it. The first request is already on its way when this returns.
    std::shared_ptr<BQOrderInquiryView> open()
    {
        auto window = BQOrderInquiryView::create();
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, &driver->rootView());
        window->initSubViews();
        return window;
    }

    // Opened, and its first reply delivered.
    std::shared_ptr<BQOrderInquiryView> openWith(const Value& records)
    {
        // The answer has to be scripted before the window opens, since opening sends the request.
        publisher->script(kOrders, orders(records));
        auto window = open();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. The first wait ends as soon as the session or the overlay
        // is gone; the second insists on the overlay.
        EXPECT_TRUE(waitFor([&] { return !window->orderHandle()->dataSession() || loadingGone(); }));
        EXPECT_TRUE(waitFor([&] { return loadingGone(); }));
        driver->layout();
        return window;
    }

    // One overlay is shared by all requests, and it counts as gone either when it is out of the
    // view tree or when it is merely hidden.
    static bool loadingGone()
    {
        auto& loading = cv::BQLoading::sharedManager();
        return loading.superview() == nullptr || loading.isHidden();
    }

    // Reads the filtered records, not the cells, so an open detail row never appears here.
    static std::vector<std::string> shownIds(BQOrderInquiryView& window)
    {
        std::vector<std::string> ids;
        for (const Value& record : window.orderListView()->listAry().arrayItems()) {
            ids.push_back(record.find("cvOrderid")->description());
        }
        return ids;
    }

    // What each row shows: "id" for an order ("id+" open), "[id]" for a detail.
    std::vector<std::string> rows(BQOrderInquiryView& window)
    {
        auto& table = *window.orderListView()->listview();
        std::vector<std::string> out;
        const int count = table.numberOfRowsInSection(0);
        auto* list = window.orderListView().get();
        for (int r = 0; r < count; ++r) {
            // The list is asked to build each row's cell, so rows that are scrolled out of sight
            // are covered as well. A cell of neither kind adds nothing, and the shorter result
            // then fails the comparison.
            auto cell = list->tableViewCellForRowAtIndexPath(table, plat::ui::IndexPath{0, r});
            if (auto* detail = dynamic_cast<BQOrderDetailCell*>(cell.get())) {
                out.push_back("[" + detail->orderID() + "]");
            } else if (auto* row = dynamic_cast<BQOrderListCell*>(cell.get())) {
                out.push_back(row->orderId() + (row->isOpen() ? "+" : ""));
            }
        }
        return out;
    }

    // The caller must keep the returned pointer for as long as it uses the cell, also when it
    // works through a dynamic_cast of it.
    static std::shared_ptr<plat::ui::TableViewCell> cellAt(BQOrderInquiryView& window, int row)
    {
        return window.orderListView()->tableViewCellForRowAtIndexPath(*window.orderListView()->listview(),
                                                                      plat::ui::IndexPath{0, row});
    }

    // Goes through the table's own selection, as a finger would. Rows are counted as displayed,
    // with an open detail row included: with "a" open above "b" and "c", row 1 is the detail and
    // "c" is row 3.
    void tapRow(BQOrderInquiryView& window, int row)
    {
        window.orderListView()->listview()->selectRowByUser(plat::ui::IndexPath{0, row});
    }
};

// The month is fetched as one page with status "0", and the tabs then pick from it on the device.
// That "0" means no filter, unlike the state 0 a single order can have.
TEST_F(OrderInquiryTest, OpeningAsksForThisMonthWithAllOrdersSelected)
{
    auto window = openWith(Value::array({order("A", 1)}));
    const std::time_t now = std::time(nullptr);
    ASSERT_EQ(publisher->calls(kOrders).size(), 1u);
    const cvtest::PublisherCall call = publisher->calls(kOrders).front();
    EXPECT_TRUE(call.signatureAccepted);
    EXPECT_EQ(call.field("pageId"), "0");
    EXPECT_EQ(call.field("pageSize"), "10000");
    EXPECT_EQ(call.field("status"), "0");
    EXPECT_EQ(call.field("startTime"), BQOrderHandle::monthStartDate(now));
    EXPECT_EQ(call.field("endTime"), BQOrderHandle::monthEndDate(now));
    std::tm parts{};
    localtime_r(&now, &parts);
    // The month in the title has no leading zero, so January 2016 reads "2016/1".
    EXPECT_EQ(window->queryView()->showDateButton()->currentTitle(),
              std::to_string(parts.tm_year + 1900) + "/" + std::to_string(parts.tm_mon + 1));
    const auto& tabs = window->selectButtonView()->buttons();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_TRUE(tabs[0]->isSelected());
    EXPECT_FALSE(tabs[1]->isSelected());
    EXPECT_EQ(window->dataStatus(), "0");
    EXPECT_EQ(shownIds(*window), (std::vector<std::string>{"A"}));
    EXPECT_NE(std::find(activities.begin(), activities.end(), "13"), activities.end());
}

TEST_F(OrderInquiryTest, TabsFilterTheMonthOnTheDeviceInReplyOrder)
{
    // One order for each state from 0 to 5. State 2 is sent as text, so the filter has to treat it
    // like the numbers around it.
    auto window = openWith(Value::array(
        {order("s0", 0), order("s1", 1), order("s2", "2"), order("s3", 3), order("s4", 4), order("s5", 5)}));
    struct Case {
        int tab;
        std::vector<std::string> ids;
    };
    // The second tab takes states 1 and 4, the third 0, 2 and 3, and state 5 appears under the
    // first tab alone. The last two rows press the first tab twice, to show that pressing a
    // selected tab neither clears it nor changes the list.
    for (const Case& c : std::vector<Case>{{1, {"s1", "s4"}},
                                           {2, {"s0", "s2", "s3"}},
                                           {0, {"s0", "s1", "s2", "s3", "s4", "s5"}},
                                           {0, {"s0", "s1", "s2", "s3", "s4", "s5"}}}) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(driver->tap(window->selectButtonView()->buttons()[static_cast<size_t>(c.tab)].get()))
            << driver->lastRefusal();
        EXPECT_EQ(shownIds(*window), c.ids);
        EXPECT_TRUE(window->selectButtonView()->buttons()[static_cast<size_t>(c.tab)]->isSelected());
    }
    // Changing tabs, or pressing the selected one, asks for nothing.
    driver->runUntil([] { return false; }, 0.2);
    // The condition waited for just above never holds, so the loop runs its full 0.2 seconds and a
    // stray request would have time to arrive.
    EXPECT_EQ(publisher->calls(kOrders).size(), 1u);

    // State 5 is a failure in its picture and its words.
    tapRow(*window, 5);
    // The first tab is selected again after the loop, so row 5 is "s5" and the tap has put its
    // detail at row 6.
    auto rowCell = cellAt(*window, 5);
    auto* row = dynamic_cast<BQOrderListCell*>(rowCell.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->statusView()->image()->size(),
              cv::BQImageCenter::imagesNamedFromCustomBundle("order-wrong.png")->size());
    auto detailCell = cellAt(*window, 6);
    auto* detail = dynamic_cast<BQOrderDetailCell*>(detailCell.get());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->statusLabel()->text(), cv::BQLanguage::languageStringWithKey("fail"));
}

TEST_F(OrderInquiryTest, TheStateInWordsFollowsTheRecord)
{
    // The cell is used by itself, without a window or a reply. State 0 has words of its own here
    // although its tab lists it beside the failed ones, and an unknown state such as 9 falls back
    // to "fail".
    BQOrderDetailCell cell;
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{
             {"0", "initOrder"}, {"1", "success"}, {"4", "success"}, {"2", "fail"}, {"3", "fail"}, {"9", "fail"}}) {
        cell.setStatus(c.first);
        EXPECT_EQ(cell.statusLabel()->text(), cv::BQLanguage::languageStringWithKey(c.second)) << c.first;
    }
}

TEST_F(OrderInquiryTest, TheMonthChooserStepsByCalendarMonths)
{
    // Must come before the cases below, whose dates are computed in this zone.
    TimeZone zone("UTC");
    struct Case {
        std::time_t from;
        std::vector<int> taps;
        std::string label;
    };
    // Going back from 31 March must land in February. Lowering only the month number would give 31
    // February, which mktime turns into 2 March in 2016 and 3 March in 2017, so the label would
    // still say March. The step from January has to change the year too, and the rows without taps
    // check the label that setCurrDate alone produces.
    for (const Case& c : std::vector<Case>{{day(2016, 3, 15), {1, 1}, "2016/1"},
                                           {day(2016, 3, 31), {1}, "2016/2"},
                                           {day(2017, 3, 31), {1}, "2017/2"},
                                           {day(2016, 1, 10), {1}, "2015/12"},
                                           {day(2016, 12, 30), {}, "2016/12"},
                                           {day(2016, 12, 31), {}, "2016/12"}}) {
        SCOPED_TRACE(c.label);
        // Declared before the chooser because the completion refers to it and must not outlive it.
        std::vector<std::time_t> heard;
        auto chooser = BQQueryButtonView::initWithCompletion([&](std::time_t d) { heard.push_back(d); });
        chooser->setCurrDate(c.from);
        for (int tag : c.taps) {
            chooser->clickedButton(tag == 1 ? *chooser->lastMonthButton() : *chooser->nowMonthButton());
        }
        EXPECT_EQ(chooser->showDateButton()->currentTitle(), c.label);
        // Each tap reports exactly once, and setting the date from code reports nothing.
        EXPECT_EQ(heard.size(), c.taps.size());
        // Pressed after the count is checked, since this press may report as well. It leads back
        // to the present month from whatever date was set.
        chooser->clickedButton(*chooser->nowMonthButton());
        EXPECT_EQ(chooser->showDateButton()->currentTitle(), BQQueryButtonView::dateToNSString(std::time(nullptr)));
    }
}

TEST_F(OrderInquiryTest, AMonthRunsFromItsFirstToItsLastDay)
{
    // Tokyo is nine hours ahead of UTC. Midnight on 1 January there is still 31 December in UTC,
    // so a first day worked out in one zone and written in the other would come out wrong.
    TimeZone zone("Asia/Tokyo");
    struct Case {
        std::time_t date;
        const char* first;
        const char* last;
    };
    // February covers the leap year rule: 2016 and 2000 have 29 days, 2015 has 28, and 2100 has 28
    // because a century is a leap year only when 400 divides it.
    for (const Case& c : std::vector<Case>{{day(2016, 1, 31), "2016-01-01", "2016-01-31"},
                                           {day(2016, 4, 1), "2016-04-01", "2016-04-30"},
                                           {day(2016, 2, 10), "2016-02-01", "2016-02-29"},
                                           {day(2015, 2, 28), "2015-02-01", "2015-02-28"},
                                           {day(2000, 2, 1), "2000-02-01", "2000-02-29"},
                                           {day(2100, 2, 1), "2100-02-01", "2100-02-28"}}) {
        EXPECT_EQ(BQOrderHandle::monthStartDate(c.date), c.first);
        EXPECT_EQ(BQOrderHandle::monthEndDate(c.date), c.last);
    }
}

TEST_F(OrderInquiryTest, LastMonthAsksForThePreviousMonthAndThisMonthReturns)
{
    auto window = openWith(Value::array({order("now", 1)}));
    publisher->script(kOrders, orders(Value::array({order("before", 2)})));
    ASSERT_TRUE(driver->tap(window->queryView()->lastMonthButton().get())) << driver->lastRefusal();
    // Waiting for the call first makes sure that index 1 below exists; call 0 was the one sent on
    // opening.
    ASSERT_TRUE(waitForCalls(kOrders, 2));
    ASSERT_TRUE(waitFor([&] { return loadingGone(); }));
    const std::time_t before = BQQueryButtonView::previousMonth(std::time(nullptr));
    EXPECT_EQ(publisher->calls(kOrders)[1].field("startTime"), BQOrderHandle::monthStartDate(before));
    EXPECT_EQ(publisher->calls(kOrders)[1].field("endTime"), BQOrderHandle::monthEndDate(before));
    // The new month's records replace the old ones instead of being added to them.
    EXPECT_EQ(shownIds(*window), (std::vector<std::string>{"before"}));

    publisher->script(kOrders, orders(Value::array({order("now", 1)})));
    ASSERT_TRUE(driver->tap(window->queryView()->nowMonthButton().get())) << driver->lastRefusal();
    ASSERT_TRUE(waitForCalls(kOrders, 3));
    ASSERT_TRUE(waitFor([&] { return loadingGone(); }));
    EXPECT_EQ(publisher->calls(kOrders)[2].field("startTime"), BQOrderHandle::monthStartDate(std::time(nullptr)));
    EXPECT_EQ(shownIds(*window), (std::vector<std::string>{"now"}));
}

TEST_F(OrderInquiryTest, DetailRowsOpenCloseAndMoveUnderTheTappedOrder)
{
    auto window = openWith(Value::array({order("a", 1), order("b", 2), order("c", 4)}));
    struct Step {
        int tap;
        std::vector<std::string> rows;
    };
    // Each step starts from the rows the previous one left. With "a" open, row 1 is its detail and
    // a tap there changes nothing. With "b" open at row 1, "c" is row 3; tapping it closes "b", so
    // "c" moves up to row 2 with its detail at row 3. At most one detail is open at a time.
    for (const Step& s : std::vector<Step>{{0, {"a+", "[a]", "b", "c"}},
                                           {1, {"a+", "[a]", "b", "c"}},
                                           {0, {"a", "b", "c"}},
                                           {1, {"a", "b+", "[b]", "c"}},
                                           {3, {"a", "b", "c+", "[c]"}},
                                           {0, {"a+", "[a]", "b", "c"}},
                                           {3, {"a", "b", "c+", "[c]"}},
                                           {2, {"a", "b", "c"}}}) {
        SCOPED_TRACE(s.tap);
        tapRow(*window, s.tap);
        EXPECT_EQ(rows(*window), s.rows);
    }
    // A new filter starts closed.
    tapRow(*window, 0);
    ASSERT_TRUE(driver->tap(window->selectButtonView()->buttons()[1].get())) << driver->lastRefusal();
    // "a" was open before the tab changed and is still listed, yet it comes back closed.
    EXPECT_EQ(rows(*window), (std::vector<std::string>{"a", "c"}));
}

TEST_F(OrderInquiryTest, ATapChangesItsRowsInOneBatchWithoutReloading)
{
    auto window = openWith(Value::array({order("a", 1), order("b", 2), order("c", 4)}));
    plat::ui::TableView& table = *window->orderListView()->listview();
    // What the table shows on screen, in the notation of rows().
    auto onScreen = [&]() {
        // Unlike rows(), this reads the cells the table really has on display, so the layout must
        // be brought up to date first.
        driver->layout();
        std::vector<std::string> out;
        for (plat::ui::TableViewCell* cell : table.visibleCells()) {
            if (auto* detail = dynamic_cast<BQOrderDetailCell*>(cell)) {
                out.push_back("[" + detail->orderID() + "]");
            } else if (auto* row = dynamic_cast<BQOrderListCell*>(cell)) {
                out.push_back(row->orderId() + (row->isOpen() ? "+" : ""));
            }
        }
        return out;
    };
    // A deleted row is numbered as it stood before the batch, an inserted one as it stands
    // afterwards.
    struct Step {
        int tap;
        int deleted; // -1: none
        int inserted;
        std::vector<std::string> rows;
    };
    // In the second step "a" is open and "c" is row 3. Deleting the detail at row 1 moves "c" to
    // row 2, so the new detail goes in at row 3. The third step is the reverse: the detail at row
    // 3 goes and one comes in at row 1.
    for (const Step& s : std::vector<Step>{{0, -1, 1, {"a+", "[a]", "b", "c"}},
                                           {3, 1, 3, {"a", "b", "c+", "[c]"}},
                                           {0, 3, 1, {"a+", "[a]", "b", "c"}},
                                           {0, 1, -1, {"a", "b", "c"}}}) {
        SCOPED_TRACE(s.tap);
        // Taken before the tap, so that the same cell object can be looked for afterwards.
        plat::ui::TableViewCell* tapped = table.cellForRowAtIndexPath(plat::ui::IndexPath{0, s.tap});
        ASSERT_NE(tapped, nullptr);
        const int batches = table.rowBatchCount();
        const int reloads = table.reloadCount();
        tapRow(*window, s.tap);
        EXPECT_EQ(table.rowBatchCount(), batches + 1);
        std::vector<std::string> changes;
        // Deletions are expected ahead of insertions, and all of them slide with the same
        // animation.
        for (const auto& change : table.lastRowChanges()) {
            EXPECT_EQ(change.animation, plat::ui::TableViewRowAnimation::Top);
            changes.push_back((change.inserted ? "+" : "-") + std::to_string(change.path.row));
        }
        std::vector<std::string> expected;
        if (s.deleted >= 0) {
            expected.push_back("-" + std::to_string(s.deleted));
        }
        if (s.inserted >= 0) {
            expected.push_back("+" + std::to_string(s.inserted));
        }
        EXPECT_EQ(changes, expected);
        EXPECT_EQ(onScreen(), s.rows);
        EXPECT_EQ(table.reloadCount(), reloads);
        // The tapped order keeps its cell, in its new place.
        const std::vector<plat::ui::TableViewCell*> cells = table.visibleCells();
        EXPECT_NE(std::find(cells.begin(), cells.end(), tapped), cells.end());
        ASSERT_TRUE(tapped->indexPath());
        // An opened order sits directly above its detail, so its row is the inserted one less 1:
        // "c" tapped at row 3 ends at row 2. When a tap only closes, the order stays where it was.
        EXPECT_EQ(tapped->indexPath()->row, s.inserted >= 0 ? s.inserted - 1 : s.tap);
    }
    // The open detail row itself takes no tap: no batch.
    tapRow(*window, 0);
    const int batches = table.rowBatchCount();
    tapRow(*window, 1);
    EXPECT_EQ(table.rowBatchCount(), batches);
}

TEST_F(OrderInquiryTest, TheDetailShowsTheAmountInDollarsAndCopiesTheNumber)
{
    // One price is a number and the other text, and both must be shown with two decimals.
    auto window = openWith(Value::array({order("CV42", 1, Value(9.9)), order("CV43", 4, Value("12"))}));
    struct Case {
        int tap;
        int detailRow;
        const char* amount;
    };
    // After the first tap the detail of CV42 is row 1 and CV43 is row 2. Tapping row 2 closes
    // CV42, which moves CV43 to row 1 and puts its detail at row 2, the same index that was
    // tapped.
    for (const Case& c : std::vector<Case>{{0, 1, "9.90"}, {2, 2, "12.00"}}) {
        tapRow(*window, c.tap);
        auto cell = cellAt(*window, c.detailRow);
        auto* detail = dynamic_cast<BQOrderDetailCell*>(cell.get());
        ASSERT_NE(detail, nullptr);
        const plat::ui::Label& money = *detail->moneyLebel();
        EXPECT_EQ(money.text(), std::string(c.amount) + " USD");
        // A single run covers the amount and stops before " USD": 4 characters for "9.90" and 5
        // for "12.00".
        ASSERT_EQ(money.runs().size(), 1u);
        EXPECT_EQ(money.runs()[0].location, 0u);
        EXPECT_EQ(money.runs()[0].length, std::string(c.amount).size());
        EXPECT_EQ(money.runs()[0].color, cv::BQHexColor::cvStringTOColor(std::string("#f75546")));
        ASSERT_TRUE(money.runs()[0].font.has_value());
        EXPECT_TRUE(money.runs()[0].font->bold);
    }
    // The cells of the loop are out of scope by now, so the detail of CV43, still open at row 2,
    // is fetched again.
    auto cell = cellAt(*window, 2);
    auto* detail = dynamic_cast<BQOrderDetailCell*>(cell.get());
    ASSERT_NE(detail, nullptr);
    // The action is sent to the button directly, as this cell was requested from the list and need
    // not be the one on screen.
    detail->copyButton()->sendActionsForControlEvents(plat::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(plat::Pasteboard::generalPasteboard().string(),
              std::optional<std::string>(cv::BQLanguage::languageStringWithKey("orderid") + ":CV43"));
    const std::string copied = cv::BQLanguage::languageStringWithKey("copySuccess");
    EXPECT_NE(driver->find<cv::BQAlertView>([&](const cv::BQAlertView& a) { return a.titleString() == copied; }),
              nullptr);
}

TEST_F(OrderInquiryTest, AFailureAlertsAndKeepsTheMonthsRecords)
{
    auto window = openWith(Value::array({order("kept", 1), order("other", 2)}));
    // With the second tab selected only "kept" passes the filter, so finding just that order after
    // a failure shows that both the records and the chosen tab survived.
    ASSERT_TRUE(driver->tap(window->selectButtonView()->buttons()[1].get())) << driver->lastRefusal();
    struct Case {
        std::vector<PublisherReply> answers;
        std::string titleStart;
    };
    int calls = 1;
    // Only the first 10 bytes are compared, which leaves the rest of the alert's title free to
    // differ.
    const std::string connectFail = cv::BQLanguage::languageStringWithKey("serverConnectFail").substr(0, 10);
    for (const Case& c : std::vector<Case>{{{reply("5000")}, "said 5000"},
                                           {{PublisherReply::raw("<html>", 502)}, "serverWrong"},
                                           // A hang-up is sent once more, silently.
                                           {{PublisherReply::hangUp(), PublisherReply::hangUp()}, connectFail}}) {
        SCOPED_TRACE(c.titleStart);
        for (const PublisherReply& answer : c.answers) {
            publisher->script(kOrders, answer);
        }
        // Called directly instead of through the button, so each case asks for the same month
        // however many came before.
        window->clickedQueryButtonWithDate(BQQueryButtonView::previousMonth(std::time(nullptr)));
        ASSERT_TRUE(waitFor([&] { return loadingGone(); }));
        calls = static_cast<int>(publisher->calls(kOrders).size());
        auto* alert = driver->find<cv::BQAlertView>(
            [&](const cv::BQAlertView& a) { return a.titleString() && a.titleString()->rfind(c.titleStart, 0) == 0; });
        EXPECT_NE(alert, nullptr);
        EXPECT_EQ(shownIds(*window), (std::vector<std::string>{"kept"}));
        if (alert != nullptr) {
            // Removed so that the next case cannot find this alert and pass on it.
            alert->removeFromSuperview();
        }
    }
    // One call for opening, one each for the refused and the 502 answer, and two for the hang-up
    // with its repeat: 1 + 1 + 1 + 2 = 5.
    EXPECT_EQ(calls, 5);
}

TEST_F(OrderInquiryTest, ASecondRequestCancelsTheFirstWhichNeverReports)
{
    auto recorder = std::make_shared<Recorder>();
    BQOrderHandle handle;
    handle.setDelegate(recorder);
    // The answers are tied to the month asked for, so the order in which the two requests reach
    // the publisher cannot swap them.
    publisher->scriptWhere(kOrders, "startTime", "2016-01-01", orders(Value::array({}), "first"));
    publisher->scriptWhere(kOrders, "startTime", "2016-02-01", orders(Value::array({}), "second"));
    handle.getStoreOrderListData("0", "10000", "0", "2016-01-01", "2016-01-31");
    // Must be taken before the second request puts another session in its place. It is weak so
    // that the test does not keep the cancelled session alive.
    std::weak_ptr<cv::BQURLSession> first = handle.dataSession();
    handle.getStoreOrderListData("0", "10000", "0", "2016-02-01", "2016-02-29");
    // Cancelling the first request must not take away the overlay that the second one needs.
    EXPECT_FALSE(loadingGone());
    ASSERT_TRUE(waitFor([&] { return !recorder->heard.empty(); }));
    settle({first});
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"success second"}));
    EXPECT_TRUE(loadingGone());
}

TEST_F(OrderInquiryTest, ClosingEndsTheRequestSilentlyAndLiftsTheOverlay)
{
    // Each request is answered at once, but ended before the main loop
    // could deliver the answer.
    for (const char* how : {"handle", "back button", "window dropped", "delegate gone"}) {
        SCOPED_TRACE(how);
        publisher->script(kOrders, orders(Value::array({order("x", 1)}), "late"));
        auto recorder = std::make_shared<Recorder>();
        std::weak_ptr<cv::BQURLSession> session;
        // Two of the ways work on a bare handle with a recorder as its delegate, the other two on
        // a whole window.
        if (std::string(how) == "handle" || std::string(how) == "delegate gone") {
            auto handle = std::make_unique<BQOrderHandle>();
            handle->setDelegate(recorder);
            handle->getStoreOrderListData("0", "10000", "0", "2016-01-01", "2016-01-31");
            session = handle->dataSession();
            if (std::string(how) == "handle") {
                handle->closeHandle();
                // Closing lifts the overlay at once, without waiting for a turn of the loop.
                EXPECT_TRUE(loadingGone());
            } else {
                // The handle holds its delegate weakly, so this destroys the recorder while the
                // request is under way. The request may still finish, and it has to lift the
                // overlay with nobody left to tell.
                recorder.reset();
                ASSERT_TRUE(waitFor([&] { return loadingGone(); }));
            }
            handle.reset();
            settle({session});
            // The recorder is null in the "delegate gone" case, where there is nothing to check
            // beyond the overlay.
            if (recorder) {
                EXPECT_TRUE(recorder->heard.empty());
            }
            continue;
        }
        auto window = open();
        session = window->orderHandle()->dataSession();
        EXPECT_FALSE(loadingGone());
        if (std::string(how) == "back button") {
            window->close();
            EXPECT_EQ(window->orderHandle(), nullptr);
        } else {
            std::weak_ptr<BQOrderInquiryView> weakWindow = window;
            // The superview and this test both own the window, so both have to let go before it
            // can be destroyed.
            window->removeFromSuperview();
            window.reset();
            driver->advance(0); // a removed view lives until the loop's next turn
            EXPECT_TRUE(weakWindow.expired());
        }
        // The overlay is shared and outlives the window, so ending the request has to lift it or
        // it would stay over the whole screen.
        EXPECT_TRUE(loadingGone());
        settle({session});
        // After the back button the test still owns the window, and its empty records show that
        // the late answer was not taken in. A dropped window is null here.
        if (window) {
            EXPECT_TRUE(window->dataAry().arrayItems().empty());
        }
    }
}

TEST_F(OrderInquiryTest, TheMemberCentreOpensTheInquiryOverItself)
{
    publisher->script(kOrders, orders(Value::array({})));
    auto parent = std::make_shared<plat::ui::View>();
    driver->rootView().addSubview(parent);
    auto window = cv::BQMemberCenterMakers::shared().orderInquiry();
    ASSERT_NE(window.view, nullptr);
    // The maker hands over the view and its setup step separately, and the caller attaches the
    // view before running the setup, as open() does.
    cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*window.view, parent.get());
    window.initSubViews();
    auto* inquiry = dynamic_cast<BQOrderInquiryView*>(window.view.get());
    ASSERT_NE(inquiry, nullptr);
    // The inquiry lies in the view it was given and does not move itself to the root.
    EXPECT_EQ(inquiry->superview(), parent.get());
    ASSERT_TRUE(waitForCalls(kOrders, 1));
    ASSERT_TRUE(waitFor([&] { return loadingGone(); }));
}

} // namespace
