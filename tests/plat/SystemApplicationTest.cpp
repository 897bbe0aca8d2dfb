// The shared application's stand-in: events reach the delegate and then the
// observers, the state follows them, and the interface turns only as the key
// window's root controller allows, and then the screen and the window turn
// with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plat/DeviceInfo.h"
#include "plat/ScreenSettings.h"
#include "plat/SystemApplication.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace {

using plat::ApplicationNotification;
using plat::ApplicationState;
using plat::InterfaceOrientation;
using plat::SystemApplication;

// Writes a word for each call, with its argument if that matters, into a list it shares with the
// fixture's observer. Since both write to one list, the order of its entries shows who was told
// first.
class RecordingDelegate : public plat::ApplicationDelegate {
public:
    explicit RecordingDelegate(std::vector<std::string>* heard) : _heard(heard) {}
    bool didFinishLaunchingWithOptions(const plat::Value& options) override
    {
        // findString gives null when the options hold no string under "key"; the entry then reads
        // "launch -".
        const std::string* key = options.findString("key");
        _heard->push_back("launch " + (key ? *key : std::string("-")));
        // False here and true from openURLWithOptions are the reverse of what SystemApplication
        // answers without a delegate, so a test can tell whose answer came back.
        return false;
    }
    bool openURLWithOptions(const std::string& url, const plat::Value&) override
    {
        _heard->push_back("open " + url);
        return true;
    }
    void willResignActive() override { _heard->push_back("resign"); }
    void didBecomeActive() override { _heard->push_back("active"); }
    void didEnterBackground() override { _heard->push_back("background"); }
    void willEnterForeground() override { _heard->push_back("foreground"); }
    void willTerminate() override { _heard->push_back("terminate"); }
    void didReceiveMemoryWarning() override { _heard->push_back("memory"); }
    void didRegisterForRemoteNotificationsWithDeviceToken(const plat::Value::Bytes& token) override
    {
        // Just the number of bytes is kept: a token of {1, 2, 3} becomes "token 3".
        _heard->push_back("token " + std::to_string(token.size()));
    }
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) override
    {
        _heard->push_back("no token " + error);
    }

private:
    // Not owned: the list has to outlive the delegate.
    std::vector<std::string>* _heard;
};

// The application is global state, so each test starts and ends with a reset. The delegate and the
// observer both write to heard, the delegate in words and the observer as "notice" and the
// notification's number.
class SystemApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SystemApplication::reset();
        SystemApplication::setDelegate(&delegate);
        // The fixture's address is the key the observer is registered under. The lambda uses the
        // fixture through this, so it must not be called once the test's fixture is gone.
        SystemApplication::addObserver(this, [this](ApplicationNotification n) {
            heard.push_back("notice " + std::to_string(static_cast<int>(n)));
        });
    }
    void TearDown() override
    {
        // All three hold state outside the fixture: a rotation test leaves behind a screen size
        // and a system version such as "5.1", which would change how the next test's rotations are
        // decided.
        SystemApplication::reset();
        plat::ScreenSettings::reset();
        plat::DeviceInfo::reset();
    }

    std::vector<std::string> heard;
    // Declared after heard, whose address it takes, so it is built later and destroyed earlier
    // than the list it points to.
    RecordingDelegate delegate{&heard};
};

TEST_F(SystemApplicationTest, EachEventReachesTheDelegateBeforeTheNotice)
{
    // The false is the delegate's own answer passed on. Launching ends in Inactive; it takes
    // becomeActive to reach Active.
    EXPECT_FALSE(SystemApplication::launch(plat::Value::dict({{"key", "value"}})));
    EXPECT_EQ(SystemApplication::state(), ApplicationState::Inactive);
    struct Step {
        // A plain function pointer is enough, as the events in the table are static functions
        // without arguments.
        void (*deliver)();
        const char* delegateHears;
        ApplicationNotification notice;
        ApplicationState after;
    };
    // The steps run in this order on one application, each from the state the last one left. That
    // is why the memory warning and the termination expect Inactive: they leave the state as
    // enterForeground set it.
    const Step steps[] = {
        {SystemApplication::becomeActive, "active", ApplicationNotification::DidBecomeActive, ApplicationState::Active},
        {SystemApplication::resignActive, "resign", ApplicationNotification::WillResignActive,
         ApplicationState::Inactive},
        {SystemApplication::enterBackground, "background", ApplicationNotification::DidEnterBackground,
         ApplicationState::Background},
        {SystemApplication::enterForeground, "foreground", ApplicationNotification::WillEnterForeground,
         ApplicationState::Inactive},
        {SystemApplication::receiveMemoryWarning, "memory", ApplicationNotification::DidReceiveMemoryWarning,
         ApplicationState::Inactive},
        {SystemApplication::terminate, "terminate", ApplicationNotification::WillTerminate, ApplicationState::Inactive},
    };
    // Compared before the loop, which clears the list at each step.
    const std::vector<std::string> launch = {"launch value", "notice 0"};
    ASSERT_EQ(heard, launch);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.delegateHears);
        heard.clear();
        step.deliver();
        // The whole list is compared, so a swapped order, a missing entry or a second notice would
        // each fail.
        EXPECT_EQ(heard, (std::vector<std::string>{step.delegateHears,
                                                   "notice " + std::to_string(static_cast<int>(step.notice))}));
        EXPECT_EQ(SystemApplication::state(), step.after);
    }
}

TEST_F(SystemApplicationTest, UrlsAndPushTokensGoToTheDelegateOnly)
{
    // SetUp's observer would add a "notice" entry to the same list, so the exact comparison below
    // also shows that none of these three calls sent a notice.
    EXPECT_TRUE(SystemApplication::openURL("game://open"));
    SystemApplication::registerForRemoteNotifications({1, 2, 3});
    SystemApplication::failToRegisterForRemoteNotifications("denied");
    EXPECT_EQ(heard, (std::vector<std::string>{"open game://open", "token 3", "no token denied"}));

    // With nobody to ask, an address counts as not handled and a launch as successful, the
    // opposite of what RecordingDelegate answers.
    SystemApplication::setDelegate(nullptr);
    EXPECT_FALSE(SystemApplication::openURL("game://open"));
    EXPECT_TRUE(SystemApplication::launch());
}

TEST_F(SystemApplicationTest, AnObserverMayLeaveWhileItIsTold)
{
    int told = 0;
    int key = 0;
    // The observer removes itself from within its own call, so the walk over the observers has to
    // bear losing the entry it is at. The second becomeActive then finds it gone and told stays 1.
    // SetUp's observer has another key and stays.
    SystemApplication::addObserver(&key, [&](ApplicationNotification) {
        ++told;
        SystemApplication::removeObserver(&key);
    });
    SystemApplication::becomeActive();
    SystemApplication::becomeActive();
    EXPECT_EQ(told, 1);
}

// A root controller with fixed answers, which records where it turned from.
class FixedController : public plat::ui::ViewController {
public:
    bool autorotate = true;
    unsigned supported = plat::OrientationMask::kAll;
    std::vector<InterfaceOrientation> turnedFrom;
    bool shouldAutorotate() override { return autorotate; }
    unsigned supportedInterfaceOrientations() override { return supported; }
    // Pays no heed to the two fields above, so a case can set them to contradict this answer and
    // show which of the questions was asked.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) override
    {
        return o == InterfaceOrientation::LandscapeLeft;
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override { turnedFrom.push_back(from); }
};

TEST_F(SystemApplicationTest, TheInterfaceTurnsAsTheKeyWindowsRootControllerAllows)
{
    struct Case {
        const char* what;
        const char* systemVersion;
        bool autorotate;
        unsigned supported;
        InterfaceOrientation to;
        bool turns;
    };
    // The "5.1" cases set the newer answers against the result: autorotate false and a mask of 0
    // still turn to LandscapeLeft, while true and kAll do not turn to LandscapeRight. So on the
    // old system the per-orientation question alone decides. On "13.0" both autorotate and the
    // mask must agree.
    const Case cases[] = {
        {"supported landscape", "13.0", true, plat::OrientationMask::kLandscape, InterfaceOrientation::LandscapeRight,
         true},
        {"unsupported upside down", "13.0", true, plat::OrientationMask::kLandscape,
         InterfaceOrientation::PortraitUpsideDown, false},
        {"no autorotation", "13.0", false, plat::OrientationMask::kAll, InterfaceOrientation::LandscapeLeft, false},
        {"unknown orientation", "13.0", true, plat::OrientationMask::kAll, InterfaceOrientation::Unknown, false},
        {"to where it is", "13.0", true, plat::OrientationMask::kAll, InterfaceOrientation::Portrait, false},
        {"old system asks per orientation: yes", "5.1", false, 0, InterfaceOrientation::LandscapeLeft, true},
        {"old system asks per orientation: no", "5.1", true, plat::OrientationMask::kAll,
         InterfaceOrientation::LandscapeRight, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DeviceInfo::setSystemVersion(std::string(c.systemVersion));
        // A case that turned leaves the screen at 480 by 320. The checks below take an upright 320
        // by 480 screen and Portrait as the start of each case, and SystemApplication itself is
        // not reset within the loop.
        plat::ScreenSettings::reset();
        plat::ScreenSettings::setBounds(plat::Size{320, 480});
        auto root = std::make_shared<FixedController>();
        root->autorotate = c.autorotate;
        root->supported = c.supported;
        auto window = std::make_shared<plat::ui::Window>();
        // The controller sits inside a navigation controller, so both the questions and the news
        // of the turn have to be passed on to reach it.
        window->setRootViewController(std::make_shared<plat::ui::NavigationController>(root));
        // The window becomes the one that rotateInterface asks. It is held by this iteration's
        // pointer, and the check after the loop relies on its being gone once that pointer is.
        window->makeKeyAndVisible();
        EXPECT_EQ(SystemApplication::rotateInterface(c.to), c.turns);
        if (c.turns) {
            EXPECT_EQ(SystemApplication::interfaceOrientation(), c.to);
            // One entry means the controller was told once, and Portrait that it was given the
            // orientation left behind, not the new one.
            EXPECT_EQ(root->turnedFrom, std::vector<InterfaceOrientation>{InterfaceOrientation::Portrait});
            // Every case that turns lies on its side.
            EXPECT_EQ(plat::ScreenSettings::getBounds().size, (plat::Size{480, 320}));
            // The window was given no frame here; its size follows the screen's, with the sides
            // swapped from 320 by 480.
            EXPECT_EQ(window->bounds().size, (plat::Size{480, 320}));
        } else {
            // A refused turn leaves no trace: the orientation, the controller's record and the
            // screen stay as they were.
            EXPECT_EQ(SystemApplication::interfaceOrientation(), InterfaceOrientation::Portrait);
            EXPECT_TRUE(root->turnedFrom.empty());
            EXPECT_EQ(plat::ScreenSettings::getBounds().size, (plat::Size{320, 480}));
        }
    }
    // Without a key window nothing turns.
    EXPECT_EQ(plat::ui::Window::keyWindow(), nullptr);
    // LandscapeLeft did turn in a case above under the same system version, so what is lacking
    // here is the window.
    EXPECT_FALSE(SystemApplication::rotateInterface(InterfaceOrientation::LandscapeLeft));
}

TEST(InterfaceOrientations, ValuesAndTheirMasks)
{
    // Each orientation has one bit of its own: Portrait gives 2, and the two landscapes together 8
    // + 16 = 24.
    EXPECT_EQ(plat::orientationMaskOf(InterfaceOrientation::Portrait), 2u);
    EXPECT_EQ(plat::orientationMaskOf(InterfaceOrientation::LandscapeRight) |
                  plat::orientationMaskOf(InterfaceOrientation::LandscapeLeft),
              24u);
    // Unknown and a number outside the named orientations have no bit at all, so they match no set
    // of supported orientations, not even kAll.
    EXPECT_EQ(plat::orientationMaskOf(InterfaceOrientation::Unknown), 0u);
    EXPECT_EQ(plat::orientationMaskOf(static_cast<InterfaceOrientation>(5)), 0u);
}

} // namespace

namespace {

TEST_F(SystemApplicationTest, OutgoingAddressesOpenOnlyWhereSomeApplicationTakesTheirScheme)
{
    struct Case {
        const char* url;
        bool opens;
    };
    SystemApplication::setSchemeHandled("LINE", true);
    // "1line" does not pass for "line": the scheme is matched as a whole and not by its ending.
    // Text without a scheme, or no text, opens nothing.
    for (const Case& c : std::vector<Case>{{"https://store.example/app/1", true},
                                           {"HTTP://store.example", true},
                                           {"line://msg/text/hi", true},
                                           {"other://x", false},
                                           {"no scheme at all", false},
                                           {"1line://x", false},
                                           {"", false}}) {
        EXPECT_EQ(SystemApplication::canOpenExternalURL(c.url), c.opens) << c.url;
        EXPECT_EQ(SystemApplication::openExternalURL(c.url), c.opens) << c.url;
    }
    // Each address was first asked about and then opened, yet appears once, so asking leaves no
    // record. Refused addresses are missing, and the kept ones stand as they were written,
    // capitals included.
    EXPECT_EQ(SystemApplication::openedExternalURLs(),
              (std::vector<std::string>{"https://store.example/app/1", "HTTP://store.example", "line://msg/text/hi"}));
    // The lower-case name takes back what was registered as "LINE".
    SystemApplication::setSchemeHandled("line", false);
    EXPECT_FALSE(SystemApplication::openExternalURL("line://msg/text/hi"));
}

TEST_F(SystemApplicationTest, RequestsAreKeptAndHeardInOrderAndResetForgetsThem)
{
    // Hides the fixture's list of the same name, so the requests are kept apart from the
    // delegate's words and the notices.
    std::vector<std::string> heard;
    SystemApplication::setRequestObserver(
        [&](const std::string& request, const std::string& argument) { heard.push_back(request + " " + argument); });
    // excludeFromBackup needs a path that exists: this folder does, and the one below it does not.
    const std::string folder = ::testing::TempDir();
    SystemApplication::setApplicationIconBadgeNumber(3);
    SystemApplication::registerUserNotificationTypes(7);
    SystemApplication::requestRemoteNotifications();
    std::string error;
    EXPECT_TRUE(SystemApplication::excludeFromBackup(folder, &error));
    // The failure fills error, and the request is neither heard nor added to the excluded paths,
    // as the two lists checked below show.
    EXPECT_FALSE(SystemApplication::excludeFromBackup(folder + "/no-such-thing", &error));
    EXPECT_FALSE(error.empty());
    // A request without an argument still gets the blank that the observer puts between the two
    // parts, hence "remoteNotifications " with a blank at its end.
    EXPECT_EQ(heard, (std::vector<std::string>{"badge 3", "notificationTypes 7", "remoteNotifications ",
                                               "excludeFromBackup " + folder}));
    EXPECT_EQ(SystemApplication::applicationIconBadgeNumber(), 3);
    EXPECT_EQ(SystemApplication::userNotificationTypes(), 7u);
    EXPECT_EQ(SystemApplication::remoteNotificationRequests(), 1);
    EXPECT_EQ(SystemApplication::excludedFromBackup(), std::vector<std::string>{folder});

    // The reset drops the request observer along with the records: the badge set afterwards would
    // otherwise be heard as a fifth entry.
    SystemApplication::reset();
    SystemApplication::setApplicationIconBadgeNumber(0);
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_TRUE(SystemApplication::excludedFromBackup().empty());
    EXPECT_EQ(SystemApplication::remoteNotificationRequests(), 0);
}

} // namespace
