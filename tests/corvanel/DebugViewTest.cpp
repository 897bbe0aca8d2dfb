// The integration debug window: what each entry point's row shows, what
// opening the window records, and rows opening and closing on taps.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "CorvanelUiTest.h"
#include "Debug/BQDebugHandle.h"
#include "Debug/BQDebugView.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Manager/CorvanelManager.h"

using cv::BQDebugHandle;
using cv::BQDebugView;
using cv::BQDebugViewCell;
using cv::Value;
using plat::ui::IndexPath;

namespace {

// The callback does nothing because the tests only need a listener to be present, not to be
// called.
struct Relogin : cv::CorvanelDelegate {
    void corvanelNeedRelogin() override {}
};

class DebugViewTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        useKeysAsTexts();
        writeBundleImage("bg-white.png", 698, 698);
        writeBundleImage("top-blue.png", 698, 88);
        writeBundleImage("back2.png", 24, 40);
        // The three pictures a row's icon can show. Their names are what icon() reads back, so
        // they must match the names expected in the tests.
        for (const char* name : {"point-safe.png", "pointer-danger.png", "pointer-warn.png"}) {
            writeBundleImage(name, 36, 36);
        }
    }
    void TearDown() override
    {
        // The manager is a shared instance that outlives a test, so it is destroyed here to keep a
        // delegate set by one test from reaching the next.
        cv::CorvanelManager::destroyInstance();
        CorvanelUiTest::TearDown();
    }

    // Puts a new window on the screen in the order it needs: created, added to its superview,
    // filled with subviews, then laid out so that frames can be read.
    std::shared_ptr<BQDebugView> open()
    {
        auto view = BQDebugView::create();
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*view, nullptr);
        view->initSubViews();
        driver.layout();
        return view;
    }

    // The row number is the name's position in apiArray(). A name that is not listed gives the
    // array's size, one past the last row.
    static int rowOf(const std::string& name)
    {
        const auto& names = BQDebugHandle::apiArray();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    // The row's cell as the window makes it.
    static std::shared_ptr<BQDebugViewCell> row(BQDebugView& view, const std::string& name)
    {
        // Asks the window directly as the table's data source, so the row need not be scrolled
        // into view. The tap test instead takes cells from the table, because there the laid-out
        // height matters.
        return std::dynamic_pointer_cast<BQDebugViewCell>(
            view.tableViewCellForRowAtIndexPath(*view.tableView(), IndexPath{0, rowOf(name)}));
    }

    static std::string icon(const BQDebugViewCell& cell)
    {
        const auto& image = cell.iconView()->image();
        return image ? image->name() : "<none>";
    }
};

TEST_F(DebugViewTest, TheFourteenEntryPointsAreListedInOrderWithWhatTheyAre)
{
    const std::vector<std::string> expected = {
        "BQ_UserInfo_Debug", "BQ_Start",         "BQ_CheckServer",  "BQ_NewRoleName",  "BQ_SaveRoleName",
        "BQ_store",          "BQ_logout",        "BQ_Attribution1", "BQ_Attribution2", "BQ_AttributionEvent",
        "BQ_DeviceToken",    "BQ_handleOpenURL", "BQ_openURL",      "BQ_openURL2"};
    EXPECT_EQ(BQDebugHandle::apiArray(), expected);
    auto view = open();
    EXPECT_EQ(view->tableView()->numberOfRowsInSection(0), 14);
    EXPECT_EQ(row(*view, "BQ_Start")->titleLabel()->text(), "BQ_Start \nSKD初始化接口");
    EXPECT_EQ(row(*view, "BQ_openURL")->titleLabel()->text(), "BQ_openURL");
    // The three URL entry points have no description, which is why the title of BQ_openURL above
    // is the bare name while BQ_Start's has a second line. Both spellings are searched because
    // find is case-sensitive and BQ_handleOpenURL has a capital O.
    for (const std::string& name : expected) {
        EXPECT_EQ(BQDebugHandle::getDetailWithName(name).has_value(),
                  name.find("OpenURL") == std::string::npos && name.find("openURL") == std::string::npos)
            << name;
    }
    // A name outside the list is answered quietly: it has no description and does not count as
    // required.
    EXPECT_EQ(BQDebugHandle::getDetailWithName("BQ_unknown"), std::nullopt);
    EXPECT_FALSE(BQDebugHandle::isApiRequiredWithName("BQ_unknown"));
}

TEST_F(DebugViewTest, EachRowShowsItsCallsOrThatItWasNeverCalled)
{
    // One call with info and one without, so the row must show both forms. Each call takes a line
    // ending in " \n", the last one included, and the call without info gets a fixed text in its
    // place.
    BQDebugHandle::apiRuningWithName("BQ_SaveRoleName", std::string("Name: A - Level: 1 - ID: 9"));
    BQDebugHandle::apiRuningWithName("BQ_SaveRoleName", std::nullopt);
    auto view = open();

    auto saved = row(*view, "BQ_SaveRoleName");
    EXPECT_EQ(saved->finish(), BQDebugViewCell::kFinished);
    EXPECT_EQ(icon(*saved), "point-safe.png");
    EXPECT_EQ(saved->infoLabel()->text(), "Name: A - Level: 1 - ID: 9 \n沒有參數 \n");
    // The expected times come from the stored history and not from the clock, so a second passing
    // between the calls and this check does not matter.
    const Value history = *BQDebugHandle::getDebugData().find("BQ_SaveRoleName");
    EXPECT_EQ(saved->timeLabel()->text(), *history.arrayItems()[0].findString("time") + " \n" +
                                              *history.arrayItems()[1].findString("time") + " \n");

    struct Case {
        const char* name;
        int state;
        const char* picture;
    };
    // Two required and two optional entry points, none of them called. They share the same info
    // text and an empty time, and differ in state and icon.
    for (const Case& c : {Case{"BQ_Start", BQDebugViewCell::kMissingRequired, "pointer-danger.png"},
                          Case{"BQ_CheckServer", BQDebugViewCell::kMissingRequired, "pointer-danger.png"},
                          Case{"BQ_NewRoleName", BQDebugViewCell::kMissingOptional, "pointer-warn.png"},
                          Case{"BQ_openURL2", BQDebugViewCell::kMissingOptional, "pointer-warn.png"}}) {
        auto cell = row(*view, c.name);
        EXPECT_EQ(cell->finish(), c.state) << c.name;
        EXPECT_EQ(icon(*cell), c.picture) << c.name;
        EXPECT_EQ(cell->infoLabel()->text(), "該接口沒有調用！！！") << c.name;
        EXPECT_EQ(cell->timeLabel()->text(), "") << c.name;
    }
}

TEST_F(DebugViewTest, OpeningRecordsTheUserAndTheSignOutListenerOnlyWhenThereIsOne)
{
    // The session id and the token both contain "secret", so one search below shows that neither
    // reaches the row. No server code is given, which the row prints as "(null)".
    cv::BQUserInfoCenter::setCurrentUserInfo(
        Value::dict({{"showname", "Wren"}, {"userid", "77"}, {"sessionid", "S-secret"}, {"token", "T-secret"}}));
    auto view = open();
    auto user = row(*view, "BQ_UserInfo_Debug");
    EXPECT_EQ(user->infoLabel()->text(), "ShowName: Wren \nID: 77 \nServerCode: (null) \n");
    EXPECT_EQ(user->infoLabel()->text().find("secret"), std::string::npos);
    // Without a delegate, opening the window records nothing for BQ_logout, and as a required
    // entry point it shows as missing.
    EXPECT_EQ(row(*view, "BQ_logout")->finish(), BQDebugViewCell::kMissingRequired);

    // The game now listens: the next window notes it; a later one without a
    // listener keeps that note.
    Relogin relogin;
    // The manager is given the address of a local object, so the delegate is set back to nullptr
    // before the test ends.
    cv::CorvanelManager::shareInstance().setDelegate(&relogin);
    view->close();
    view = open();
    EXPECT_EQ(row(*view, "BQ_logout")->infoLabel()->text(), "沒有參數 \n");
    // Remembered so that the third opening can be checked to have neither added a call nor changed
    // the noted time.
    const std::string noted = *BQDebugHandle::getDebugData().find("BQ_logout")->arrayItems()[0].findString("time");
    cv::CorvanelManager::shareInstance().setDelegate(nullptr);
    view->close();
    view = open();
    EXPECT_EQ(BQDebugHandle::getDebugData().find("BQ_logout")->arrayItems().size(), 1u);
    EXPECT_EQ(*BQDebugHandle::getDebugData().find("BQ_logout")->arrayItems()[0].findString("time"), noted);
    // A position of 0 means the text starts with the name, so the user's details are still the
    // first thing in the row after three openings.
    EXPECT_EQ(row(*view, "BQ_UserInfo_Debug")->infoLabel()->text().find("ShowName: Wren"), 0u);
}

TEST_F(DebugViewTest, ATapOpensARowAndATapOnTheOpenRowClosesIt)
{
    BQDebugHandle::apiRuningWithName("BQ_Start", std::nullopt);
    auto view = open();
    plat::ui::TableView* table = view->tableView().get();
    EXPECT_EQ(view->selectedIndex(), -1);

    // Row 1 is BQ_Start, the second name in apiArray(); row 2, tapped later, is BQ_CheckServer.
    ASSERT_TRUE(driver.selectRow(table, IndexPath{0, 1}));
    EXPECT_EQ(view->selectedIndex(), 1);
    // The window keeps the open row in selectedIndex and clears the table's own selection, so the
    // open state must not be read from the table.
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    driver.layout();
    BQDebugViewCell* start = dynamic_cast<BQDebugViewCell*>(table->cellForRowAtIndexPath(IndexPath{0, 1}));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isExpanded());
    EXPECT_FALSE(start->scrollView()->isHidden());
    // The title's bottom constraint has priority 250 in an open row and 750 in a closed one. At
    // the lower value other constraints can outrank it, so the title no longer decides where the
    // row ends.
    EXPECT_EQ(start->titleBottomConstraint()->priority(), 250);
    // Opened, the row makes room for its calls.
    const double openHeight = start->frame().size.height;
    EXPECT_GT(openHeight, start->titleLabel()->frame().size.height + 8);

    // Tapping another row moves the open state there, since there is one selectedIndex. Tapping
    // that same row again sets it back to -1, which leaves no row open.
    ASSERT_TRUE(driver.selectRow(table, IndexPath{0, 2}));
    EXPECT_EQ(view->selectedIndex(), 2);
    ASSERT_TRUE(driver.selectRow(table, IndexPath{0, 2}));
    EXPECT_EQ(view->selectedIndex(), -1);
    // Scrolled to the top so that row 1 is on screen when its cell is looked up. The cell is
    // fetched afresh because the table may have made another one since the earlier lookup.
    table->setContentOffset(plat::Point{0, 0});
    driver.layout();
    start = dynamic_cast<BQDebugViewCell*>(table->cellForRowAtIndexPath(IndexPath{0, 1}));
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isExpanded());
    EXPECT_TRUE(start->scrollView()->isHidden());
    EXPECT_EQ(start->titleBottomConstraint()->priority(), 750);
    EXPECT_LT(start->frame().size.height, openHeight);
}

TEST_F(DebugViewTest, TheBackButtonTakesTheWindowAway)
{
    auto view = open();
    EXPECT_NE(driver.findByText("Debug"), nullptr);
    ASSERT_TRUE(driver.tap(view->backButton().get()));
    // The test still holds the window through its shared pointer, so its removal shows in the
    // missing superview and not in its destruction.
    EXPECT_EQ(view->superview(), nullptr);
}

} // namespace
