// The application shell's delegate over a real headless GL surface: the
// launch sequence and the wait for the publisher's start, every life-cycle
// event through the publisher first, the re-login, and the orientation rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "ShellTestSupport.h"
#include "app/GLViewImpl-ios.h"
#include "platform/GLView.h"
#include "platform/linux-host/SurfaceFormats.h"

namespace {

using plat::InterfaceOrientation;
using plat::SystemApplication;
using shelltest::LogLines;
using shelltest::RecordingFacade;
using shelltest::ShellSandbox;

// The game's delegate, with the screen-size hook recorded.
class RecordingAppDelegate : public AppDelegate {
public:
    void applicationScreenSizeChanged(int width, int height) override
    {
        // The override records the size and does not call the base class's hook, so nothing but
        // this list reacts. A call with 480 and 320 appends "480x320".
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> sizes;
};

// The game's scripts keep what the event bridge tells them.
const char* const kListeningGame = R"(
heard = {}
local bridge = ZQHandlerHelper:getInstance()
for _, name in ipairs({"LUASCRIPT", "LOGOUT"}) do
    bridge:addEventHandler(name, function(text) heard[#heard + 1] = name .. ":" .. text end)
end
fw.Director:getInstance():runWithScene(fw.Scene:create())
)";

// The fixture puts a recording publisher in front of the shell, so a test decides when the
// publisher's start completes and reads the calls the shell made to it. Launching and starting are
// separate helpers because the state between the two is tested as well.
class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and gtest then leaves out the test body, so without a
        // context neither the facade nor the script below is put in place.
        std::string why;
        if (!fw::test::glAvailable(&why)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        // The facade has to be in place before launch(), since the launch itself already calls the
        // publisher.
        PublisherFacade::setInstance(&facade);
        game.writeGameFile("src/main.lua", kListeningGame);
    }

    // Launches as the host does; the publisher holds its start.
    AppController* launch()
    {
        // The 480x320 screen is what the later checks on the view's width and on the rotation
        // sizes rely on.
        AppHost::Options options;
        options.screenSize = fw::Size(480.0f, 320.0f);
        return AppHost::start(options);
    }
    // Completes the launch by calling the publisher's stored start callback with a success value
    // and a null error. Tests that use it begin with the game running.
    AppController* launchAndStart()
    {
        AppController* controller = launch();
        // An ASSERT cannot be used in a function that returns a value, so the expectation is
        // followed by an if that keeps an unset callback from being called.
        EXPECT_TRUE(facade.start);
        if (facade.start) {
            facade.start(plat::Value::dict({{"code", "1000"}}), plat::Value());
        }
        // Drops the calls recorded during the launch, so a test's expected list starts with its
        // own first event.
        facade.calls.clear();
        return controller;
    }
    // Returns the lines the script has gathered since the last call and empties its table. Two
    // calls in a row therefore give the news and then an empty list.
    std::vector<std::string> heard()
    {
        lua_State* L = fw::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        std::vector<std::string> lines;
        lua_getglobal(L, "heard");
        // Lua arrays count from 1. Each pass pops the line it pushed, which brings the table back
        // to index -1 for the next length check.
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            // The text is copied into a std::string before the pop, because Lua guarantees the
            // pointer only while the value is on the stack. The handlers append concatenated
            // strings, so the pointer is not null for their entries.
            lines.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // The handlers look up the global heard each time they run, so they go on writing to the
        // new table without being registered again.
        fw::LuaEngine::getInstance()->executeString("heard = {}");
        return lines;
    }

    // Members are destroyed in reverse order: the delegate goes first, then the facade, and the
    // sandbox with the game's files last.
    ShellSandbox game;
    RecordingFacade facade;
    RecordingAppDelegate app;
};

// The test has two halves split by the call to facade.start: first the window, view and publisher
// calls exist but no game runs, then the same objects carry a running game.
TEST_F(AppControllerTest, TheLaunchBuildsTheScreenAndWaitsForThePublishersStart)
{
    AppController* controller = launch();
    ASSERT_NE(controller->glView(), nullptr);

    // The application's 8/8/8/8 colour, 24-bit depth and 8-bit stencil give
    // RGBA8 and depth format 35056.
    const fw::GLContextAttrs attrs = fw::GLView::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits,
                                attrs.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    EXPECT_EQ(fw::GLViewImpl::getPixelFormat(), fw::host::kColorFormatRGBA8);
    EXPECT_EQ(fw::GLViewImpl::getDepthFormat(), 35056u);
    EXPECT_EQ(controller->glView()->getPixelFormat(), fw::host::kColorFormatRGBA8);
    EXPECT_EQ(controller->glView()->getWidth(), 480);
    EXPECT_TRUE(controller->glView()->isMultipleTouchEnabled());

    plat::ui::Window* window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->rootViewController().get(), controller->navController());
    EXPECT_EQ(controller->viewController()->view()->window(), window);
    EXPECT_EQ(controller->navController()->topViewController(), controller->viewController());
    EXPECT_TRUE(controller->navController()->isNavigationBarHidden());
    EXPECT_TRUE(controller->viewController()->wantsFullScreenLayout());
    EXPECT_TRUE(plat::ScreenSettings::isStatusBarHidden());
    EXPECT_TRUE(plat::ScreenSettings::isIdleTimerDisabled());
    fw::GLView* glview = fw::Director::getInstance()->getOpenGLView();
    ASSERT_NE(glview, nullptr);
    EXPECT_EQ(glview->getEAGLView(), controller->glView());

    // The order is part of the check: the publisher hears of the launch before it is asked to
    // start, and the delegate is set before the first activation is reported.
    EXPECT_EQ(facade.calls,
              (std::vector<std::string>{"didFinishLaunching", "start(nil)", "setDelegate", "didBecomeActive"}));
    EXPECT_EQ(facade.delegate(), controller);
    // Nothing of the game runs before the publisher is ready.
    EXPECT_FALSE(app.launchRan());
    // The engine is looked up with peekInstance, which gives null here and an engine after the
    // start callback, so the engine comes into being between the two checks.
    EXPECT_EQ(fw::LuaEngine::peekInstance(), nullptr);
    EXPECT_FALSE(fw::host::FrameDriver::getInstance()->isMainLoopRunning());

    ASSERT_TRUE(facade.start);
    // The game is launched inside this call: the checks right after it pass without the main loop
    // being turned by the test.
    facade.start(plat::Value::dict({{"code", "1000"}, {"message", "finish load message"}}), plat::Value());
    EXPECT_TRUE(app.launchRan());
    EXPECT_TRUE(app.launched());
    EXPECT_TRUE(fw::host::FrameDriver::getInstance()->isMainLoopRunning());
    EXPECT_NE(fw::LuaEngine::peekInstance(), nullptr);
    EXPECT_TRUE(heard().empty());
}

TEST_F(AppControllerTest, ActivityReachesThePublisherFirstThenPausesAndResumes)
{
    launchAndStart();
    fw::Director* director = fw::Director::getInstance();
    // Pausing replaces the interval with 0.25 seconds, so the running value is saved here to prove
    // that resuming brings it back.
    const float interval = director->getAnimationInterval();
    auto* session = fw::experimental::AudioSessionStandIn::getInstance();

    SystemApplication::resignActive();
    EXPECT_EQ(facade.calls, std::vector<std::string>{"willResignActive"});
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    EXPECT_FALSE(session->isApplicationActive());
    EXPECT_FALSE(fw::host::FrameDriver::getInstance()->isAppActive());

    SystemApplication::becomeActive();
    // The list is not cleared between the two events, so it holds the earlier resignation too and
    // shows the order of both.
    EXPECT_EQ(facade.calls, (std::vector<std::string>{"willResignActive", "didBecomeActive"}));
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    EXPECT_TRUE(session->isApplicationActive());
    EXPECT_TRUE(fw::host::FrameDriver::getInstance()->isAppActive());
}

TEST_F(AppControllerTest, BackgroundAndForegroundStopAndRestartTheFramesAndTellTheScripts)
{
    launchAndStart();
    fw::Director* director = fw::Director::getInstance();
    SystemApplication::enterBackground();
    EXPECT_FALSE(director->isValid());
    // heard() empties the script's table, so the later check sees the foreground message alone,
    // while facade.calls keeps both events to the end.
    EXPECT_EQ(heard(), std::vector<std::string>{"LUASCRIPT:applicationDidEnterBackground"});
    SystemApplication::enterForeground();
    EXPECT_TRUE(director->isValid());
    EXPECT_EQ(heard(), std::vector<std::string>{"LUASCRIPT:applicationWillEnterForeground"});
    EXPECT_EQ(facade.calls, (std::vector<std::string>{"didEnterBackground", "willEnterForeground"}));
}

TEST_F(AppControllerTest, UrlsTerminationAndPushTokensArePassedOnAndAMemoryWarningIsNot)
{
    AppController* controller = launchAndStart();
    EXPECT_TRUE(SystemApplication::openURL(
        "fb123://open", plat::Value::dict({{plat::kOpenURLOptionsSourceApplicationKey, "com.example.browser"},
                                           {plat::kOpenURLOptionsAnnotationKey, "note"}})));
    EXPECT_TRUE(SystemApplication::openURL("line://back"));
    // This one is called on the controller itself, and it is recorded like the others although its
    // answer is false.
    EXPECT_FALSE(controller->handleOpenURL("game://x"));
    SystemApplication::registerForRemoteNotifications({1, 2, 3, 4});
    SystemApplication::failToRegisterForRemoteNotifications("no network");
    SystemApplication::terminate();
    EXPECT_EQ(facade.calls,
              (std::vector<std::string>{"openURL:sourceApplication: fb123://open com.example.browser note",
                                        "openURL:sourceApplication: line://back  <null>", "handleOpenURL: game://x",
                                        "token 4", "no token no network", "willTerminate"}));

    // Clearing first makes the empty list below mean that the warning was not passed on, and the
    // two log lines show that it was still handled by the shell.
    facade.calls.clear();
    LogLines log;
    SystemApplication::receiveMemoryWarning();
    EXPECT_TRUE(facade.calls.empty());
    EXPECT_EQ(LogLines::count("purgeCachedData beg"), 1);
    EXPECT_EQ(LogLines::count("purgeCachedData end"), 1);
}

TEST_F(AppControllerTest, ARequestedReloginSignsOutAtOnceAndInAgainOneSecondLater)
{
    // The virtual clock is chosen before the launch and moves only by advance(), so the one-second
    // delay can be tested to the millisecond without waiting.
    plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
    AppController* controller = launchAndStart();
    ASSERT_EQ(facade.delegate(), controller);
    // The scripts have entered: the edition's adapter hears the sign-out.
    IPlatform::getInstance()->onEnter();

    facade.delegate()->corvanelNeedRelogin();
    EXPECT_EQ(facade.calls, std::vector<std::string>{"logout"});
    EXPECT_EQ(heard(), std::vector<std::string>{"LOGOUT:"});
    // At 0.999 seconds the sign-in must still be pending. The next step of 0.001 reaches the full
    // second and lets it run.
    plat::MainLoop::advance(0.999);
    EXPECT_EQ(facade.calls, std::vector<std::string>{"logout"});
    plat::MainLoop::advance(0.001);
    EXPECT_EQ(facade.calls, (std::vector<std::string>{"logout", "login"}));
}

TEST_F(AppControllerTest, TheLandscapeFlagDecidesTheOrientations)
{
    struct Case {
        const char* config; // null: no config.json (landscape)
        bool landscape;
    };
    // The null case has to stay first: it needs a folder without config.json, and nothing removes
    // the file once a later case has written it. The last case shows that the text "false" does
    // not count as the boolean, so the game stays in landscape.
    const Case cases[] = {
        {nullptr, true},
        {R"({"init_cfg": {"isLandscape": false}})", false},
        {R"({"init_cfg": {"isLandscape": "false"}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no config.json");
        // The reader is dropped so that each case is answered from its own configuration and not
        // from values read for the case before.
        LaunchConfigReader::destroyInstance();
        if (c.config) {
            game.writeGameFile("config.json", c.config);
        }
        RootViewController controller;
        for (int value = 1; value <= 4; ++value) {
            // Values 1 and 2 are the portrait orientations, 3 and 4 the landscape ones. With
            // isLandscape false, value 1 gives false == false and is accepted, while value 3 gives
            // true == false and is refused.
            const bool landscapeValue = value >= 3;
            EXPECT_EQ(controller.shouldAutorotateToInterfaceOrientation(static_cast<InterfaceOrientation>(value)),
                      landscapeValue == c.landscape)
                << value;
        }
        // The mask has one bit per orientation value: 24 is 8 + 16, bits 3 and 4, for both
        // landscapes. The portrait mask 2 is bit 1 alone, so upside-down is absent here although
        // the older per-value question accepts it.
        EXPECT_EQ(controller.supportedInterfaceOrientations(), c.landscape ? 24u : 2u);
        EXPECT_EQ(controller.shouldAutorotate(), c.landscape);
        EXPECT_TRUE(controller.prefersStatusBarHidden());
    }
}

// With no config.json the game is in landscape, so both landscape turns are accepted and each
// reports the size, even though it has not changed. The refused upside-down turn adds no third
// entry.
TEST_F(AppControllerTest, TurningTheDeviceTellsTheApplicationTheViewsSize)
{
    launchAndStart();
    EXPECT_TRUE(SystemApplication::rotateInterface(InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(SystemApplication::rotateInterface(InterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(SystemApplication::rotateInterface(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_EQ(app.sizes, (std::vector<std::string>{"480x320", "480x320"}));
}

TEST_F(AppControllerTest, TheStandInPublisherStartsTheGameAtOnce)
{
    // Removing the recording facade makes shareInstance() fall back to the built-in one. launch()
    // is then enough, with no start callback for the test to call.
    PublisherFacade::setInstance(nullptr);
    AppController* controller = launch();
    EXPECT_TRUE(app.launched());
    EXPECT_EQ(PublisherFacade::shareInstance()->delegate(), controller);
    EXPECT_TRUE(fw::host::FrameDriver::getInstance()->isMainLoopRunning());
}

} // namespace
