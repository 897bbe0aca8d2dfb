// The server picker against the publisher on loopback, opened through the
// facade: the group column and the grid for lists of every shape, where
// each button sits, what choosing an open, a closed or a recent server does,
// the touches that change nothing, a lost connection and the back button.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "LoginFixture.h"
#include "Manager/BQRealManager.h"
#include "ServerList/BQServerListView.h"
#include "Views/BQContactView.h"

using cv::BQRealManager;
using cv::BQServerButton;
using cv::BQServerListView;
using cv::BQSLContentView;
using cv::Value;
using cvtest::PublisherReply;

namespace {

// Builds one record as the publisher lists it, so server(2) is named "S2" with code "c2". Passing
// a null Value gives a record with no status key at all, which the closed-server test needs as a
// case of its own.
Value server(int number, Value status = Value(1))
{
    Value record =
        Value::dict({{"serverName", "S" + std::to_string(number)}, {"servercode", "c" + std::to_string(number)}});
    if (!status.isNull()) {
        record.set("status", status);
    }
    return record;
}

// Numbers run upwards from 1, so the last element carries the highest number and S10 sits at index
// 9. A count of 0 gives an empty array.
Value servers(int count)
{
    Value list = Value::array({});
    for (int i = 1; i <= count; ++i) {
        list.append(server(i));
    }
    return list;
}

class ServerListViewTest : public cvtest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The pictures are written at twice the sizes the tests expect on screen: 224 by 68 for a
        // server button laid out as 112 by 34, and 145 by 69 for a group button 72.5 wide.
        writeImage("back2.png", 24, 40);
        writeImage("top-blue.png", 698, 88);
        writeImage("bg-white.png", 698, 698);
        writeImage("server-list_normal.png", 145, 69);
        writeImage("server-list_select.png", 145, 69);
        for (const char* name : {"server-normal.png", "server-new.png", "server-hot.png"}) {
            writeImage(name, 224, 68);
        }
        // The signed-in user has to be in place before a picker opens: the tests expect "S1" both
        // in the request and in the record handed to the callback.
        cv::BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"sessionid", "S1"}, {"token", "T1"}, {"userid", "u1"}}));
        list = path(cv::BQRequest::serverListRequest());
    }

    // The views go first, then the loop runs until the last session has been released, and only
    // then is the manager destroyed. A session that something still holds on to fails the test
    // here.
    void TearDown() override
    {
        BQRealManager::shareInstance().removeAllFunctionView();
        EXPECT_TRUE(runUntilGone(request));
        BQRealManager::destroyInstance();
        LoginTest::TearDown();
    }

    // Opens the picker with the reply scripted and waits for the grid.
    void open(const Value& serverList, const Value& recent = Value::array({}))
    {
        // The reply is scripted before the picker opens, so it is ready when the request arrives.
        // Leaving out recent sends an empty array of recent servers.
        publisher->scriptJson(
            list, success({{"data", Value::dict({{"serverList", serverList}, {"nearestServerList", recent}})}}));
        openWith();
        // A filled group column is the sign that the reply was handled. It works for an empty
        // server list too, since that still yields the group "1-10", whereas waiting for server
        // buttons would not.
        ASSERT_TRUE(waitFor([&] { return !content()->groupButtons().empty(); }));
        driver->layout();
    }

    // Opens the picker without waiting for a reply, for tests whose request fails, stalls or is
    // refused. Each call replaces picker and request, so in a test that opens several windows
    // TearDown() follows only the last session.
    void openWith()
    {
        BQRealManager::shareInstance().serverListWithSuperView(
            &driver->rootView(), [this](const Value& record) { chosen.push_back(record); });
        picker = dynamic_cast<BQServerListView*>(BQRealManager::shareInstance().serverListView());
        ASSERT_NE(picker, nullptr);
        request = picker->session();
    }

    BQSLContentView* content() { return picker->contentView().get(); }

    // Names in the order of the grid's buttons, left to right and then down, so a comparison
    // checks the order as well as the contents.
    std::vector<std::string> gridNames()
    {
        std::vector<std::string> names;
        for (const auto& button : content()->serverButtons()) {
            names.push_back(button->serverName());
        }
        return names;
    }

    std::vector<std::string> gridKeys()
    {
        std::vector<std::string> keys;
        for (const auto& button : content()->serverButtons()) {
            keys.push_back(button->buttonType_Key());
        }
        return keys;
    }

    std::vector<std::string> groupTitles()
    {
        std::vector<std::string> titles;
        for (const auto& button : content()->groupButtons()) {
            titles.push_back(button->currentTitle());
        }
        return titles;
    }

    // A refused tap fails with the driver's own reason. The layout pass afterwards brings frames
    // up to date before the next check or tap. An ASSERT that fails here ends this helper, not the
    // test that called it.
    void tap(plat::ui::View* view)
    {
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(driver->tap(view)) << driver->lastRefusal();
        driver->layout();
    }

    // Closing has to show in three places: the manager no longer holds the picker, the mask behind
    // it has left the root view, and no picker is found in the view tree.
    bool windowsClosed()
    {
        return BQRealManager::shareInstance().serverListView() == nullptr &&
               driver->rootView().viewWithTag(cv::BQViewLayoutConstraint::kMaskTag) == nullptr &&
               driver->find<BQServerListView>() == nullptr;
    }

    std::string list;
    // Not owned and not reset when the window closes, so neither it nor content() should be used
    // after that until the next openWith().
    BQServerListView* picker = nullptr;
    // Held weakly so that the fixture does not keep the session alive itself, which would make the
    // wait in TearDown() fail.
    std::weak_ptr<cv::BQURLSession> request;
    // Gathers every record passed to the callback and is not cleared between windows, so an empty
    // check at the end of a loop pass covers the earlier passes as well.
    std::vector<Value> chosen;
};

// Groups are cut in tens from the start of the list and shown in reverse. With 25 servers the top
// group holds only S21 to S25, yet its title gives the full range, "21-30".
TEST_F(ServerListViewTest, TwentyFiveServersMakeThreeGroupsWithTheHighestOnTop)
{
    open(servers(25));
    EXPECT_EQ(publisher->calls(list).at(0).field("sessionid"), "S1");
    EXPECT_EQ(groupTitles(), (std::vector<std::string>{"21-30", "11-20", "1-10"}));
    const auto& groups = content()->groupButtons();
    for (size_t i = 0; i < groups.size(); ++i) {
        // Each button starts half a unit above its 35-unit slot, so the second is at 34.5 and the
        // third at 69.5 before conversion. The height is the sum of two parts converted
        // separately, as merging them could give another result if the conversion rounds.
        EXPECT_EQ(groups[i]->frame(),
                  (plat::Rect{{0, cvtest::onScreen(35.0 * i - 0.5)},
                              {cvtest::onScreen(72.5), cvtest::onScreen(34.5) + cvtest::onScreen(0.5)}}))
            << i;
    }
    EXPECT_EQ(content()->listsView()->contentSize().height, cvtest::onScreen(35) * 3);

    // First the recommended group: the last server, then the one before.
    EXPECT_EQ(content()->clickButtonTag(), BQSLContentView::kRecommendTag);
    EXPECT_TRUE(content()->recommendBtn()->isSelected());
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"S25", "S24"}));
    // The keys go by place in the recommended group: "new" for the last server of the list, "hot"
    // for the one before it. The same two servers are "normal" when their own group is shown
    // below.
    EXPECT_EQ(gridKeys(), (std::vector<std::string>{"new", "hot"}));

    tap(groups[0].get());
    EXPECT_TRUE(groups[0]->isSelected());
    EXPECT_FALSE(content()->recommendBtn()->isSelected());
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"S25", "S24", "S23", "S22", "S21"}));
    EXPECT_EQ(gridKeys(), std::vector<std::string>(5, "normal"));

    tap(groups[2].get());
    EXPECT_FALSE(groups[0]->isSelected());
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"S10", "S9", "S8", "S7", "S6", "S5", "S4", "S3", "S2", "S1"}));
    // Two columns, five rows.
    const auto& grid = content()->serverButtons();
    for (size_t d = 0; d < grid.size(); ++d) {
        // Columns start at 10 and 132, which is 10 + 112 + 10, and rows are 42 apart. Button 3,
        // for example, is in the right column of the second row, at 132 and 52 before conversion.
        EXPECT_EQ(grid[d]->frame(),
                  (plat::Rect{{cvtest::onScreen(d % 2 == 0 ? 10 : 132), cvtest::onScreen(42.0 * (d / 2) + 10)},
                              {cvtest::onScreen(112), cvtest::onScreen(34)}}))
            << d;
        // A tag is the server's index in the whole list, not its place in the grid: the first
        // button, S10, has tag 9 and the last, S1, has tag 0.
        EXPECT_EQ(grid[d]->tag(), 9 - static_cast<int>(d));
    }

    // Back to the recommended group.
    tap(content()->recommendBtn().get());
    EXPECT_FALSE(groups[2]->isSelected());
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"S25", "S24"}));
}

TEST_F(ServerListViewTest, TheWindowIsLaidOutAsDrawn)
{
    open(servers(3), Value::array({server(2), server(1)}));
    const plat::Rect window = picker->frame();
    EXPECT_EQ(content()->frame(), (plat::Rect{{cvtest::onScreen(10), cvtest::onScreen(60)},
                                              {window.size.width - cvtest::onScreen(20), cvtest::onScreen(225)}}));
    EXPECT_EQ(content()->categoryView()->frame(),
              (plat::Rect{{0, 0}, {cvtest::onScreen(72.5), cvtest::onScreen(225)}}));
    EXPECT_EQ(content()->recommendBtn()->frame(), (plat::Rect{{0, 0}, {cvtest::onScreen(72.5), cvtest::onScreen(35)}}));
    // The scrolling list takes what the recommended button leaves of the column: 225 - 35 = 190.
    EXPECT_EQ(content()->listsView()->frame(),
              (plat::Rect{{0, cvtest::onScreen(35)}, {cvtest::onScreen(72.5), cvtest::onScreen(190)}}));
    EXPECT_EQ(content()->serversView()->frame(),
              (plat::Rect{{cvtest::onScreen(72.5), 0},
                          {window.size.width - cvtest::onScreen(20) - cvtest::onScreen(72.5), cvtest::onScreen(225)}}));
    const auto* history = picker->historyView().get();
    EXPECT_EQ(history->frame(), (plat::Rect{{cvtest::onScreen(10), cvtest::onScreen(300)},
                                            {window.size.width - cvtest::onScreen(20), cvtest::onScreen(35)}}));
    EXPECT_EQ(history->historyLabel()->text(), cv::localized("History"));
    EXPECT_EQ(history->historyLabel()->frame().size.width, cvtest::onScreen(85));
    const auto& recent = history->serverButtons();
    ASSERT_EQ(recent.size(), 2u);
    for (size_t i = 0; i < recent.size(); ++i) {
        // Recent servers stand in one row, 10 apart, after the 85-wide label and a gap of 5:
        // before conversion the first is at 90 and the second at 212. The halved difference of
        // heights centres them in the 35-high strip.
        EXPECT_EQ(recent[i]->frame(), (plat::Rect{{cvtest::onScreen(85) + cvtest::onScreen(5) +
                                                       i * (cvtest::onScreen(10) + cvtest::onScreen(112)),
                                                   (cvtest::onScreen(35) - cvtest::onScreen(34)) / 2},
                                                  {cvtest::onScreen(112), cvtest::onScreen(34)}}))
            << i;
        EXPECT_EQ(recent[i]->buttonType_Key(), "normal");
    }
    EXPECT_EQ(content()->backgroundColor(), plat::ui::Color::rgb255(245, 243, 244));
    EXPECT_EQ(content()->recommendBtn()->backgroundColor(), plat::ui::Color::rgb255(254, 163, 53));
}

TEST_F(ServerListViewTest, SmallListsFillTheRecommendedGroupAsFarAsTheyGo)
{
    struct Case {
        int count;
        std::vector<std::string> names;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {0, {}, {}},
        {1, {"S1"}, {"new"}},
        {2, {"S2", "S1"}, {"new", "hot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        open(servers(c.count));
        // Even with no servers there is one group, and it keeps the full title "1-10".
        EXPECT_EQ(groupTitles(), std::vector<std::string>{"1-10"});
        EXPECT_EQ(gridNames(), c.names);
        EXPECT_EQ(gridKeys(), c.keys);
        tap(content()->groupButtons()[0].get());
        std::vector<std::string> all;
        for (int i = c.count; i >= 1; --i) {
            all.push_back("S" + std::to_string(i));
        }
        EXPECT_EQ(gridNames(), all);
        // The window is closed before the next pass, so each count is tried on a newly opened
        // picker.
        BQRealManager::shareInstance().removeAllFunctionView();
    }
}

TEST_F(ServerListViewTest, TouchingTheGroupShownChangesNothing)
{
    open(servers(12));
    // Copying the shared pointers keeps the old buttons alive, so a rebuilt button cannot turn up
    // at the same address. Comparing the vectors then compares identity, not looks.
    const std::vector<std::shared_ptr<BQServerButton>> recommended = content()->serverButtons();
    tap(content()->recommendBtn().get());
    EXPECT_EQ(content()->serverButtons(), recommended); // not rebuilt
    EXPECT_TRUE(content()->recommendBtn()->isSelected());

    plat::ui::Button* top = content()->groupButtons()[0].get();
    tap(top);
    const std::vector<std::shared_ptr<BQServerButton>> shown = content()->serverButtons();
    tap(top);
    EXPECT_EQ(content()->serverButtons(), shown);
    EXPECT_TRUE(top->isSelected());
    EXPECT_EQ(content()->clickButtonTag(), 1);
}

TEST_F(ServerListViewTest, ChoosingAnOpenServerStoresItTellsTheGameAndCloses)
{
    open(servers(3), Value::array({server(1)}));
    // The recommended order is S3, S2, so index 1 is S2 and the code expected below is "c2".
    tap(content()->serverButtons()[1].get()); // S2, the second recommended
    ASSERT_EQ(chosen.size(), 1u);
    // The callback gets the user record with the chosen server nested inside it, which is why
    // sessionid is found beside the server entry.
    const Value* stored = chosen[0].find("BrisqaServerInfo");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored->findString("servercode"), "c2");
    EXPECT_EQ(*chosen[0].findString("sessionid"), "S1");
    EXPECT_EQ(cv::BQUserInfoCenter::getCurrentServerCode(), std::optional<std::string>("c2"));
    EXPECT_EQ(activities, std::vector<std::string>{"17"});
    EXPECT_TRUE(windowsClosed());
}

// Choosing from the history row stores the server and closes the window just as the grid does, but
// leaves no activity behind.
TEST_F(ServerListViewTest, ChoosingARecentServerRecordsNoActivity)
{
    open(servers(3), Value::array({server(1)}));
    tap(picker->historyView()->serverButtons()[0].get());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(cv::BQUserInfoCenter::getCurrentServerCode(), std::optional<std::string>("c1"));
    EXPECT_TRUE(activities.empty());
    EXPECT_TRUE(windowsClosed());
}

TEST_F(ServerListViewTest, AClosedServerShowsItsNoticeAndCannotBeChosen)
{
    struct Case {
        std::string name;
        Value record;
        bool history;
        std::string alert; // empty: nothing at all
    };
    // Status 0 counts as closed both as a number and as the string "0", so the cases below mix the
    // two forms.
    Value noticed = server(1, Value(0));
    noticed.set("repairNoticeContext", "back at noon");
    Value emptyNotice = server(1, Value("0"));
    emptyNotice.set("repairNoticeContext", "");
    const std::vector<Case> cases = {
        {"notice", noticed, false, "back at noon"},
        {"empty notice", emptyNotice, false, cv::localized("servermaintenance")},
        {"no notice", server(1, Value(0)), false, cv::localized("servermaintenance")},
        {"recent with notice", noticed, true, cv::localized("servermaintenance")},
        {"no status", server(1, Value()), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same record goes into both lists, so the history flag alone decides which of the two
        // buttons is tapped. A recent server shows the general maintenance text even when its
        // record has a notice.
        open(Value::array({c.record}), Value::array({c.record}));
        BQServerButton* button =
            c.history ? picker->historyView()->serverButtons()[0].get() : content()->serverButtons()[0].get();
        // The mask covers the button in all five cases, including the record without a status,
        // which is closed too but raises no alert when tapped.
        EXPECT_FALSE(button->maskView()->isHidden());
        EXPECT_EQ(button->maskView()->text(), cv::localized("maintaining"));
        tap(button);
        if (c.alert.empty()) {
            EXPECT_EQ(alert(), nullptr);
        } else {
            ASSERT_NE(alert(), nullptr);
            EXPECT_EQ(alert()->titleLabel()->text(), c.alert);
            // The alert is dismissed and given time to go, so that the next case does not find
            // this one's.
            ASSERT_TRUE(driver->tap(alert()->confirmlbutton().get()));
            driver->advance(1);
        }
        EXPECT_TRUE(chosen.empty());
        EXPECT_TRUE(activities.empty());
        EXPECT_FALSE(windowsClosed());
        BQRealManager::shareInstance().removeAllFunctionView();
    }
}

TEST_F(ServerListViewTest, OpenServersShowNoMask)
{
    open(Value::array({server(1, Value(2)), server(2, Value("1"))}));
    for (const auto& button : content()->serverButtons()) {
        // Despite its name, isMaintenance() is true here for servers that are open: status 2 and
        // the string "1" both give true and a hidden mask.
        EXPECT_TRUE(button->isMaintenance());
        EXPECT_TRUE(button->maskView()->isHidden());
    }
}

TEST_F(ServerListViewTest, ALostConnectionOffersARetryAndARefusalLeavesTheWindowEmpty)
{
    for (int i = 0; i < 2; ++i) {
        publisher->script(list, PublisherReply::hangUp());
    }
    // open() would not do here, as it waits for groups that a lost connection does not bring.
    openWith();
    cv::BQContactView* prompt = nullptr;
    ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<cv::BQContactView>()) != nullptr; }));
    EXPECT_TRUE(content()->groupButtons().empty());

    // The good reply has to be scripted before the retry is triggered. It has no
    // nearestServerList, so the picker must also cope with that key being absent.
    publisher->scriptJson(list, success({{"data", Value::dict({{"serverList", servers(4)}})}}));
    prompt->retryButtonAction();
    ASSERT_TRUE(waitFor([&] { return !content()->groupButtons().empty(); }));
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"S4", "S3"}));

    BQRealManager::shareInstance().removeAllFunctionView();
    // Three replies in turn: a refusal without data, data that is a string, and a server list
    // whose items are not records. The last two still count as successes and give one empty group.
    for (const Value& reply :
         {Value::dict({{"code", "2011"}, {"message", "gone"}}), success({{"data", Value("not a dictionary")}}),
          success({{"data", Value::dict({{"serverList", Value::array({Value("x"), Value(3)})}})}})}) {
        SCOPED_TRACE(reply.description());
        publisher->scriptJson(list, reply);
        // Clears what the earlier requests logged, so that the wait for "record" below can be met
        // only by this reply.
        events.clear();
        openWith();
        if (reply.find("data")) {
            // Whatever the data holds, only records make servers.
            ASSERT_TRUE(waitFor([&] { return !content()->groupButtons().empty(); }));
            EXPECT_EQ(groupTitles(), std::vector<std::string>{"1-10"});
        } else {
            // A refusal leaves its failure record and nothing on screen.
            ASSERT_TRUE(waitFor([&] { return std::count(events.begin(), events.end(), "record") > 0; }));
            EXPECT_TRUE(content()->groupButtons().empty());
        }
        EXPECT_TRUE(content()->serverButtons().empty());
        BQRealManager::shareInstance().removeAllFunctionView();
    }
}

TEST_F(ServerListViewTest, BackCancelsTheRequestAndClosesWithoutCallingBack)
{
    // The stalled reply keeps the request open, so the back button is pressed while it is still
    // under way.
    publisher->script(list, PublisherReply::stall());
    openWith();
    // Shows that the session is alive before the tap. Without this check, waiting for it to go
    // would also succeed if there had been none.
    ASSERT_TRUE(request.lock());
    tap(picker->backButton().get());
    EXPECT_TRUE(windowsClosed());
    EXPECT_TRUE(runUntilGone(request));
    EXPECT_TRUE(chosen.empty());
}

} // namespace
