// The facade the game talks to: which sign-in window opens, roles and events
// and where they are reported, the forced sign-out, purchases, the review
// prompt, LINE, the launch fan-out and the application's events; and one
// walk from start to a forced sign-out and back in.
#include <algorithm>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Debug/BQDebugHandle.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Share/CVFacebookInvite.h"
#include "StartUpFixture.h"
#include "Views/BQAlertView.h"
#include "plat/DeviceDirectories.h"

using cv::BQRealManager;
using cv::BQUserInfoCenter;
using cv::Value;
using plat::OutsideCall;
using plat::OutsideClient;
using plat::OutsideClients;

namespace {

class FacadeTest : public cvtest::StartUpTest {
protected:
    void SetUp() override
    {
        cvtest::StartUpTest::SetUp();
        // Failed pings of the activation work are not what these tests watch.
        cv::BQURLSession::setErrorLogSink(nullptr);
        // Reports go into the same list as the services and window notes, so that their order
        // among each other can be checked.
        cv::BQLogHandle::setActivitySink(
            [this](const cv::BQLogMessage& record) { events.push_back("activity " + *record.actionType); });
    }

    // Window makers that leave a tagged view and note what was made; the
    // blocks they were given are kept for the test to call.
    void installWindows()
    {
        BQRealManager::WindowMakers makers;
        // The returned block notes "built" when the manager runs it, apart from the note that the
        // window was made. It captures the kind by value, because it runs after the maker has
        // returned.
        auto make = [this](const std::string& kind) {
            auto view = std::make_shared<plat::ui::View>();
            made.push_back(kind);
            return BQRealManager::Window{view, [this, kind] { events.push_back("built " + kind); }};
        };
        makers.freeLogin = [this, make](BQRealManager::ResultBlock block) {
            loginBlock = std::move(block);
            return make("free");
        };
        // The Facebook flag shows up in the name, so one comparison checks both which window was
        // chosen and the flag it was given.
        makers.login = [this, make](bool facebook, BQRealManager::ResultBlock block) {
            loginBlock = std::move(block);
            return make(facebook ? "login+fb" : "login");
        };
        makers.switchLogin = [this, make](bool facebook, BQRealManager::ResultBlock block) {
            loginBlock = std::move(block);
            return make(facebook ? "switch+fb" : "switch");
        };
        BQRealManager::shareInstance().setWindowMakers(makers);
    }

    void installServices()
    {
        BQRealManager::Services services;
        services.addListen = [this] { events.push_back("store listen"); };
        services.removeListen = [this] { events.push_back("store unlisten"); };
        services.repayback = [this] { events.push_back("repayback"); };
        services.reissueRequestAction = [this] { events.push_back("reissue"); };
        services.buyItem = [this](const std::string& item, BQRealManager::ResultBlock block) {
            events.push_back("buy " + item);
            purchaseBlock = std::move(block);
        };
        BQRealManager::shareInstance().setServices(services);
    }

    // Joins call and name, as in "logEvent saverole"; a call without a name gives the call alone,
    // with no space behind it.
    static std::vector<std::string> names(OutsideClient client)
    {
        std::vector<std::string> out;
        for (const OutsideCall& call : OutsideClients::calls(client)) {
            out.push_back(call.call + (call.name.empty() ? "" : " " + call.name));
        }
        return out;
    }

    // Kinds of window in the order they were made, whether or not they were then built.
    std::vector<std::string> made;
    // The block from the most recent sign-in window; a later window overwrites it.
    BQRealManager::ResultBlock loginBlock;
    BQRealManager::ResultBlock purchaseBlock;
};

// Notes in the callback itself whether the user's record still exists, so a plain "relogin" proves
// it was cleared before the game was told. It holds the list by reference and must not outlive it.
class Relogin : public cv::CorvanelDelegate {
public:
    explicit Relogin(std::vector<std::string>& events) : _events(events) {}
    void corvanelNeedRelogin() override
    {
        _events.push_back(BQUserInfoCenter::getCurrentUserInfo() ? "relogin (record kept)" : "relogin");
    }

private:
    std::vector<std::string>& _events;
};

// A current user leads to the free sign-in even when accounts are saved. Without one, saved
// accounts lead to the switch window and none to the login window, and the stored isShowFb is
// passed on to either.
TEST_F(FacadeTest, SignInOpensTheWindowThatFitsTheStoredAccountsAndOnlyOne)
{
    struct Case {
        bool current;
        bool saved;
        bool facebook;
        std::string window;
    };
    installWindows();
    for (const Case& c : std::vector<Case>{{true, true, false, "free"},
                                           {false, false, true, "login+fb"},
                                           {false, true, false, "switch"},
                                           {false, true, true, "switch+fb"}}) {
        // Both the current user and the saved list are cleared, so that a row starts with just
        // what it sets itself.
        BQUserInfoCenter::cleanCurrentUserInfo();
        defaults().remove("BrisqaUserListInfo");
        if (c.current) {
            BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"sessionid", "s"}, {"showname", "a"}}));
        }
        if (c.saved) {
            BQUserInfoCenter::addToUserListInfo(Value::dict({{"showname", "a"}}));
        }
        defaults().set(cv::BQStartHandle::kConfigInfoKey, Value::dict({{"isShowFb", c.facebook}}));
        // Set to true so that the check below sees the sign-in reset it.
        cv::BQPublicFunction::set_store_ing(true);
        made.clear();
        events.clear();
        int firstCalls = 0;
        int secondCalls = 0;
        facade().corvanelLoginWithSuperViewAndCompletion(&driver->rootView(),
                                                         [&](const Value*, const plat::Error*) { ++firstCalls; });
        // Called while the first window is still open: no second window is made and this
        // completion is dropped, as the zero count further down shows.
        facade().corvanelLoginWithSuperViewAndCompletion(&driver->rootView(),
                                                         [&](const Value*, const plat::Error*) { ++secondCalls; });
        EXPECT_EQ(made, std::vector<std::string>{c.window});
        EXPECT_EQ(events, std::vector<std::string>{"built " + c.window});
        EXPECT_FALSE(cv::BQPublicFunction::get_store_ing());
        // Over a dark mask on the given view.
        EXPECT_NE(driver->rootView().viewWithTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);

        const Value record = Value::dict({{"sessionid", "s2"}});
        loginBlock(&record, nullptr);
        EXPECT_EQ(firstCalls, 1);
        EXPECT_EQ(secondCalls, 0);
        // Closes the window before the next row, which would otherwise find one open and make
        // none.
        BQRealManager::shareInstance().removeAllFunctionView();
        EXPECT_EQ(driver->rootView().viewWithTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);
    }
}

TEST_F(FacadeTest, CustomerServiceOpensOnceAndItsCloseButtonClosesEverythingThenCompletes)
{
    installWindows();
    BQUserInfoCenter::cleanCurrentUserInfo();
    defaults().remove("BrisqaUserListInfo");
    // A sign-in window is opened first so that closing customer service has another window to take
    // down.
    facade().corvanelLoginWithSuperViewAndCompletion(nullptr, nullptr);
    int closed = 0;
    // Checks inside the completion that the sign-in window has already gone, which pins the order:
    // close first, then tell the game.
    facade().corvanelCsWithSuperView(nullptr, [&] {
        EXPECT_EQ(BQRealManager::shareInstance().loginView(), nullptr);
        ++closed;
    });
    cv::BQServiceView* service = BQRealManager::shareInstance().serviceView();
    ASSERT_NE(service, nullptr);
    // The second call must leave the first window as it is and drop its own completion, which
    // would fail the test if it ran.
    facade().corvanelCsWithSuperView(nullptr, [&] { ADD_FAILURE() << "a second window's completion"; });
    EXPECT_EQ(BQRealManager::shareInstance().serviceView(), service);
    EXPECT_EQ(driver->findAll<cv::BQServiceView>().size(), 1u);

    // The close button sits in the window's top right corner.
    driver->layout();
    const plat::Rect window = service->frameInWindow();
    const plat::Rect corner = service->cornerButton()->frameInWindow();
    EXPECT_EQ(corner.origin.x + corner.size.width, window.origin.x + window.size.width);
    EXPECT_EQ(corner.origin.y, window.origin.y);
    plat::ui::Button* back = service->cornerButton().get();
    ASSERT_TRUE(driver->tap(back)) << driver->lastRefusal();
    // The completion and the manager's pointer are checked right after the tap; the view tree is
    // checked only after a further 0.1 seconds.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(BQRealManager::shareInstance().serviceView(), nullptr);
    driver->advance(0.1);
    EXPECT_TRUE(driver->findAll<cv::BQServiceView>().empty());
    EXPECT_EQ(driver->rootView().viewWithTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);
}

// Unlike sign-in and customer service, where the open window stays, a second call here takes the
// first picker away and shows a new one.
TEST_F(FacadeTest, AServerListCallReplacesThePickerOnScreen)
{
    // Shared pointers keep the first picker alive after its removal, so that its superview can
    // still be asked for.
    std::vector<std::shared_ptr<plat::ui::View>> pickers;
    BQRealManager::WindowMakers makers;
    makers.serverList = [&](BQRealManager::ServerBlock) {
        pickers.push_back(std::make_shared<plat::ui::View>());
        return BQRealManager::Window{pickers.back(), nullptr};
    };
    BQRealManager::shareInstance().setWindowMakers(makers);
    facade().corvanelServerListWithSuperViewAndCompletion(&driver->rootView(), nullptr);
    facade().corvanelServerListWithSuperViewAndCompletion(&driver->rootView(), nullptr);
    ASSERT_EQ(pickers.size(), 2u);
    EXPECT_EQ(pickers[0]->superview(), nullptr);
    EXPECT_EQ(pickers[1]->superview(), &driver->rootView());
    EXPECT_EQ(BQRealManager::shareInstance().serverListView(), pickers[1].get());
}

TEST_F(FacadeTest, SavingARoleStoresWhatIsGivenAndReportsWhenAllThreeArePresent)
{
    installServices();
    // Saving a role reports and calls repayback in all three rows, but reissue needs both a
    // session id and a server code; an empty text counts as missing for either.
    struct Case {
        const char* what;
        bool session;
        bool server;
        std::vector<std::string> events;
    };
    for (const Case& c :
         std::vector<Case>{{"signed in on a server", true, true, {"activity 23", "repayback", "reissue"}},
                           {"no session", false, true, {"activity 23", "repayback"}},
                           {"no server code", true, false, {"activity 23", "repayback"}}}) {
        BQUserInfoCenter::cleanCurrentUserInfo();
        BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"sessionid", c.session ? "s" : ""}, {"showname", "n"}}));
        BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", c.server ? "7" : ""}}));
        // Stored beforehand, because the save below gives an empty level. That must leave "12" in
        // place, while the report still carries the empty level it was given.
        BQUserInfoCenter::setCurrentUserRoleLevel(std::string("12"));
        events.clear();
        OutsideClients::reset();
        EXPECT_TRUE(facade().corvanelSaveRoleNameAndRoleIdAndRoleLevel(std::string("Hero"), std::string("r1"),
                                                                       std::string("")));
        // Repayback and reissue come after the report, so the order is compared along with the
        // contents.
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleName(), std::optional<std::string>("Hero"));
        EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleID(), std::optional<std::string>("r1"));
        EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleLevel(), std::optional<std::string>("12"));
        const auto social = OutsideClients::calls(OutsideClient::SocialNetwork);
        ASSERT_EQ(social.size(), 1u) << c.what;
        EXPECT_EQ(social[0].name, "saverole");
        EXPECT_EQ(social[0].values, Value::dict({{"rolename", "Hero"}, {"roleid", "r1"}, {"rolelevel", ""}}));
        EXPECT_EQ(names(OutsideClient::AppAnalytics), std::vector<std::string>{"logEvent saverole"});
    }
    const Value history = cv::BQDebugHandle::getDebugData();
    // The two spaces after "Level:" stand around the empty level.
    EXPECT_EQ(*history.find("BQ_SaveRoleName")->arrayItems().back().findString("info"),
              "Name: Hero - Level:  - ID: r1");

    // A missing argument stores the others and reports nothing.
    events.clear();
    OutsideClients::reset();
    // A missing id is not the same as an empty text: the empty level above still reported, whereas
    // nullopt stops the reports and the store work. The name and level given here are stored all
    // the same.
    EXPECT_TRUE(
        facade().corvanelSaveRoleNameAndRoleIdAndRoleLevel(std::string("Other"), std::nullopt, std::string("3")));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(OutsideClients::calls().empty());
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleName(), std::optional<std::string>("Other"));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleLevel(), std::optional<std::string>("3"));
}

// With an id, the new role is reported first and then goes through the same save as above with
// level "0". Its events are therefore activity 20 followed by the save's 23, repayback and
// reissue.
TEST_F(FacadeTest, ANewRoleReportsItselfThenSavesLevelZeroAndWithoutAnIdReportsNothing)
{
    installServices();
    EXPECT_TRUE(facade().corvanelNewRoleNameAndRoleId(std::string("Nova"), std::nullopt));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(OutsideClients::calls().empty());
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleName(), std::optional<std::string>("Nova"));
    // No id was given, so the one the fixture stored stays in place while the name changes.
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleID(), std::optional<std::string>(kRole));

    EXPECT_TRUE(facade().corvanelNewRoleNameAndRoleId(std::string("Nova"), std::string("r9")));
    EXPECT_EQ(events, (std::vector<std::string>{"activity 20", "activity 23", "repayback", "reissue"}));
    EXPECT_EQ(names(OutsideClient::Attribution), std::vector<std::string>{"trackEvent create_role"});
    EXPECT_EQ(names(OutsideClient::SocialNetwork),
              (std::vector<std::string>{"logEvent createRole", "logEvent saverole"}));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserRoleLevel(), std::optional<std::string>("0"));
}

TEST_F(FacadeTest, EventsGoToEveryClientUnderTheirAfKeyName)
{
    // With this switch off, the event goes to two clients, and the app analytics is not among
    // them.
    configure(Value::dict({{"FireBase", false}}));
    // The af_key is appended to the name with an underscore, and the number 7 and the text "7"
    // give the same result. Without parameters the name stays as it is.
    struct Case {
        std::optional<Value> parameters;
        std::string sent;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, "af_level_achieved"},
                                           {Value::dict({{"af_key", 7}}), "af_level_achieved_7"},
                                           {Value::dict({{"af_key", "7"}, {"x", 1}}), "af_level_achieved_7"}}) {
        OutsideClients::reset();
        events.clear();
        facade().corvanelLogEventWithNameParameters("af_level_achieved", c.parameters);
        // Missing parameters reach the clients as an empty dictionary; given ones arrive whole,
        // with af_key still among them.
        const Value values = c.parameters.value_or(Value(Value::Dict()));
        const auto calls = OutsideClients::calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].client, OutsideClient::SocialNetwork);
        EXPECT_EQ(calls[1].client, OutsideClient::Attribution);
        for (const OutsideCall& call : calls) {
            EXPECT_EQ(call.name, c.sent);
            EXPECT_EQ(call.values, values);
        }
        EXPECT_EQ(events, std::vector<std::string>{"activity " + c.sent});
    }
}

// Without a delegate the notice changes nothing and the record stays. With one, the sign-out is
// reported and the record cleared before the delegate hears of it.
TEST_F(FacadeTest, TheForcedSignOutNeedsADelegate)
{
    facade().setDelegate(nullptr);
    plat::NotificationCenter::defaultCenter().post(cv::BQURLSession::kLogoutNotification);
    EXPECT_TRUE(BQUserInfoCenter::getCurrentUserInfo().has_value());
    // The fixture itself heard the notice, nothing else happened.
    EXPECT_EQ(std::count(events.begin(), events.end(), "activity 21"), 0);

    Relogin relogin(events);
    facade().setDelegate(&relogin);
    // Drops the notes from the first notice, so the comparison below sees the second alone.
    events.clear();
    plat::NotificationCenter::defaultCenter().post(cv::BQURLSession::kLogoutNotification);
    // The first entry is the fixture's own note of the notice; the facade's work begins with
    // activity 21.
    EXPECT_EQ(events, (std::vector<std::string>{"logout", "activity 21", "relogin"}));
    EXPECT_FALSE(BQUserInfoCenter::getCurrentUserInfo().has_value());
}

TEST_F(FacadeTest, APurchaseErrorOtherThan2001IsShownInAnAlert)
{
    installServices();
    struct Case {
        int64_t code;
        bool alert;
    };
    // Both errors reach the completion and stop the store listening; they differ only in the
    // alert, which 2001 does not raise.
    for (const Case& c : std::vector<Case>{{2001, false}, {2000, true}}) {
        events.clear();
        int calls = 0;
        std::optional<int64_t> heard;
        facade().corvanelStoreWithProItemidAndValidationAndCompletion("gem100", std::string("v-1"),
                                                                      [&](const Value*, const plat::Error* error) {
                                                                          ++calls;
                                                                          // -1 stands for a completion without an error, so it
                                                                          // cannot be mistaken for one that was not called.
                                                                          heard = error ? error->code : -1;
                                                                      });
        EXPECT_EQ(cv::BQParameters::getValidation(), std::optional<std::string>("v-1"));
        plat::Error error{"the store said no", c.code, Value()};
        purchaseBlock(nullptr, &error);
        // The store listener is removed when the purchase ends, here by calling the kept block
        // with an error.
        EXPECT_EQ(events, (std::vector<std::string>{"buy gem100", "store unlisten"}));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(heard, c.code);
        // Gives the alert time to appear; without this a missing alert would prove nothing for
        // 2001.
        driver->advance(0.3);
        const auto texts = driver->alerts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "the store said no"), c.alert ? 1 : 0) << c.code;
        // Removes the alerts by hand, so that none is left to count in another row or to cover the
        // screen.
        for (auto* alert : driver->findAll<cv::BQAlertView>()) {
            alert->removeFromSuperview();
        }
        driver->advance(0.1);
    }
}

TEST_F(FacadeTest, TheReviewPromptNeedsTheRemoteSwitchAndTheSystem)
{
    struct Case {
        bool commentOn;
        bool available;
        bool requested;
    };
    // Each of the first two rows lacks one of the two conditions, which shows that neither is
    // enough alone.
    for (const Case& c : std::vector<Case>{{false, true, false}, {true, false, false}, {true, true, true}}) {
        OutsideClients::reset();
        OutsideClients::setReviewAvailable(c.available);
        defaults().set(cv::BQStartHandle::kConfigInfoKey, Value::dict({{"commentOn", c.commentOn}}));
        facade().corvanelAPPScore();
        EXPECT_EQ(OutsideClients::calls(OutsideClient::StoreReview).size(), c.requested ? 1u : 0u);
    }
}

TEST_F(FacadeTest, LineShareOpensLineWithTheEscapedTextElseItsStorePage)
{
    // The line scheme is not yet registered as handled, so the call answers false and opens the
    // store page.
    EXPECT_FALSE(facade().LineShareWithContentMessage("hi there&more"));
    EXPECT_EQ(plat::SystemApplication::openedExternalURLs(),
              std::vector<std::string>{"https://apps.apple.com/app/line/id443904275"});
    plat::SystemApplication::setSchemeHandled("line", true);
    EXPECT_TRUE(facade().LineShareWithContentMessage("hi there&more \xE4\xB8\xAD"));
    // The "&" becomes %26, the space %20, and the last character is escaped byte by byte, giving
    // three groups for its three UTF-8 bytes.
    EXPECT_EQ(plat::SystemApplication::openedExternalURLs().back(), "line://msg/text/hi%20there%26more%20%E4%B8%AD");
}

// Services, system requests, outside clients and reports all write to one list, so a single
// comparison pins their order across the four.
TEST_F(FacadeTest, LaunchFansOutInOrder)
{
    installServices();
    configure(
        Value::dict({{"AppsFlyerDevKey", "dev-secret"},
                     {"AppStoreID", "123"},
                     {"ACTConversionReporter", Value::dict({{"conversionId", "c1"}, {"label", "L"}, {"value", "1"}})},
                     {"Chartboost", Value::dict({{"appId", "a1"}, {"appSignature", "sig"}})}}));
    // Joins request and argument with a space, which is why a request with an empty argument ends
    // in one in the expected list.
    plat::SystemApplication::setRequestObserver([this](const std::string& request, const std::string& argument) {
        events.push_back(request + " " + argument);
    });
    OutsideClients::setObserver([this](const OutsideCall& call) { events.push_back("client " + call.call); });
    // The launch's own log system: its folder is there once it started.
    cv::BQLogHandle::setActivitySink([this](const cv::BQLogMessage& record) {
        // The marker is added only if the log folder exists when activity 1 is reported. It stands
        // before that entry in the list, so the log system must start before the report.
        if (cv::BQLogHandle::checkLogDirectory() && *record.actionType == "1") {
            events.push_back("log system");
        }
        events.push_back("activity " + *record.actionType);
    });
    // Set beforehand so that the check after the launch sees it reset.
    cv::BQPublicFunction::set_store_ing(true);
    EXPECT_TRUE(facade().didFinishLaunchingWithOptions(Value::dict({})));
    // The whole list is compared, so an added, missing or moved step fails. A new launch step has
    // to be entered here at its place.
    EXPECT_EQ(events,
              (std::vector<std::string>{"store listen", "activity 31", "client start", "notificationTypes 7",
                                        "remoteNotifications ", "client configure", "client report", "client start",
                                        "excludeFromBackup " + plat::DeviceDirectories::getDocumentsDirectory(),
                                        "excludeFromBackup " + plat::DeviceDirectories::getLibraryDirectory(),
                                        "excludeFromBackup " + plat::DeviceDirectories::getTemporaryDirectory(),
                                        "log system", "activity 1", "client didFinishLaunching"}));
    EXPECT_FALSE(cv::BQPublicFunction::get_store_ing());
    // The developer key never reaches the debug history.
    const Value history = cv::BQDebugHandle::getDebugData();
    EXPECT_EQ(history.find("BQ_Attribution1")->description().find("dev-secret"), std::string::npos);

    // A second launch configures the app analytics no more; a push launch
    // logs its event.
    OutsideClients::reset();
    facade().didFinishLaunchingWithOptions(
        Value::dict({{"UIApplicationLaunchOptionsRemoteNotificationKey", Value::dict({})}}));
    EXPECT_EQ(names(OutsideClient::AppAnalytics),
              std::vector<std::string>{"logEvent af_opened_from_push_notification"});
}

TEST_F(FacadeTest, TheApplicationEventsStoreTheTokenAndTheUrlFormsAnswerYes)
{
    // Two lower-case hex digits a byte, keeping the leading zero: 0a, ff and 10 give "0aff10".
    facade().didRegisterForRemoteNotificationsWithDeviceToken({0x0a, 0xff, 0x10});
    EXPECT_EQ(cv::BQParameters::getDeviceToken(), std::optional<std::string>("0aff10"));
    facade().didFailToRegisterForRemoteNotificationsWithError("no push here");
    // The failure's text takes the token's place, so a stored value is not always a token.
    EXPECT_EQ(cv::BQParameters::getDeviceToken(), std::optional<std::string>("no push here"));

    EXPECT_TRUE(facade().handleOpenURL("fb123://authorize?x=1"));
    EXPECT_TRUE(facade().openURLSourceApplicationAnnotation("https://game.example/invite?c=1", std::nullopt, Value()));
    EXPECT_TRUE(facade().openURLOptions("line3rdp://host2/path", Value::dict({})));
    const Value history = cv::BQDebugHandle::getDebugData();
    EXPECT_EQ(*history.find("BQ_handleOpenURL")->arrayItems().back().findString("info"), "authorize");
    EXPECT_EQ(*history.find("BQ_openURL")->arrayItems().back().findString("info"), "game.example");
    EXPECT_EQ(*history.find("BQ_openURL2")->arrayItems().back().findString("info"), "host2");
    // The history keeps the token in angle brackets, unlike the stored form, and the later failure
    // added no entry under this key.
    EXPECT_EQ(*history.find("BQ_DeviceToken")->arrayItems().back().findString("info"), "<0aff10>");
}

// Goes through one session in order, with each stage relying on what the last one left: the start,
// a sign-in, the forced sign-out and a second sign-in.
TEST_F(FacadeTest, StartSignInForcedSignOutAndSignInAgain)
{
    installWindows();
    installServices();
    Relogin relogin(events);
    facade().setDelegate(&relogin);
    scriptConfig(Value::dict({}));
    Started started;
    start(started);
    ASSERT_TRUE(waitFor([&] { return started.calls > 0; }));
    // The start's end ran the activation work once.
    EXPECT_EQ(plat::SystemApplication::applicationIconBadgeNumber(), 0);
    // Counted by its own entry, because the start leaves other events in the list too.
    EXPECT_EQ(std::count(events.begin(), events.end(), "activity 32"), 1);
    driver->advance(1.1);

    // Signed in before: the automatic sign-in answers.
    int signIns = 0;
    // Does what a game's completion would: it stores the record and closes the windows. The later
    // stages depend on both.
    facade().corvanelLoginWithSuperViewAndCompletion(nullptr, [&](const Value* record, const plat::Error*) {
        ++signIns;
        BQUserInfoCenter::setCurrentUserInfo(*record);
        BQRealManager::shareInstance().removeAllFunctionView();
    });
    EXPECT_EQ(made, std::vector<std::string>{"free"});
    const Value record =
        Value::dict({{"sessionid", "fresh"}, {"token", "t"}, {"userid", "u"}, {"showname", kShowName}});
    loginBlock(&record, nullptr);
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(BQRealManager::shareInstance().freeLoginView(), nullptr);

    // The server ends the session: the game is told to sign in again, and
    // the next sign-in offers the saved accounts.
    events.clear();
    plat::NotificationCenter::defaultCenter().post(cv::BQURLSession::kLogoutNotification);
    EXPECT_EQ(events, (std::vector<std::string>{"logout", "activity 21", "relogin"}));
    facade().corvanelLoginWithSuperViewAndCompletion(nullptr, [&](const Value*, const plat::Error*) { ++signIns; });
    // The forced sign-out cleared the current user but not the saved accounts, so the choice moves
    // from the free sign-in to the switch window.
    EXPECT_EQ(made, (std::vector<std::string>{"free", "switch"}));
    loginBlock(&record, nullptr);
    EXPECT_EQ(signIns, 2);
    // The start's completion must not run again during the sign-out or the second sign-in.
    EXPECT_EQ(started.calls, 1);
}

// Collects the codes in order, so a single comparison shows both which addresses delivered one and
// which did not.
struct InviteWatcher : cv::CorvanelFBInviteDelegate {
    std::vector<std::string> codes;
    void facebookInvite(const std::string& promoCode) override { codes.push_back(promoCode); }
};

// The two openURL forms pass a promo_code on, wherever it stands in the query, while handleOpenURL
// does not, so "OLD" is missing from the result. The code is unescaped on the way: "SPRING%2021"
// arrives as "SPRING 21". "EARLY", opened before there was a delegate, is not delivered later.
TEST_F(FacadeTest, InvitePromotionCodesInOpenedAddressesReachTheInviteDelegate)
{
    // Without a delegate the code goes nowhere.
    EXPECT_TRUE(facade().openURLOptions("fb1://authorize?promo_code=EARLY", Value::dict({})));
    InviteWatcher watcher;
    // The shared instance is given a plain pointer to a local object, so it must be destroyed
    // before the watcher goes out of scope, as the end of the test does.
    cv::CVFacebookInvite::shareInstance().setDelegate(&watcher);
    EXPECT_TRUE(facade().openURLOptions("fb1://authorize?promo_code=SPRING%2021", Value::dict({})));
    EXPECT_TRUE(
        facade().openURLSourceApplicationAnnotation("fb1://authorize?x=1&promo_code=B", std::string("app"), Value()));
    // An address without a code must not call the delegate with an empty one.
    EXPECT_TRUE(facade().openURLOptions("fb1://authorize?x=1", Value::dict({})));
    EXPECT_TRUE(facade().handleOpenURL("fb1://authorize?promo_code=OLD"));
    cv::CVFacebookInvite::destroyInstance();
    EXPECT_EQ(watcher.codes, (std::vector<std::string>{"SPRING 21", "B"}));
}

} // namespace
