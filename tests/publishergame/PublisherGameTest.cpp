// A game through the publisher's SDK, end to end in one process: the
// program's own start-up (the host's launch, the shell's delegate, the SDK's
// start, the application's launch) on a game folder that carries the
// publisher's settings, against the publisher and the studio on loopback,
// trusted through the transport's authority. The SDK's screens are read
// back from the GL frame; the player's taps go in where the window's mouse
// puts them (the surface's touch entry point); what the game's script heard
// is read from its own table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "CountingAllocator.h"
#include "FakePublisher.h"
#include "Log/BQLogHandle.h"
#include "Login/BQLoginView.h"
#include "Login/BQSwitchLoginView.h"
#include "LoopbackRecords.h"
#include "Manager/BQRealManager.h"
#include "Manager/CorvanelManager.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "ShellTestSupport.h"
#include "Start/BQStartView.h"
#include "Store/BQProItemStoreHandle.h"
#include "Store/BQStoreHandle.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "plat/DeviceDirectories.h"
#include "plat/MainLoop.h"
#include "plat/PaymentQueue.h"
#include "plat/ui/Window.h"
#include "platform/Image.h"
#include "sdk/CorvanelFacade.h"
#include "sdk/PublisherSettings.h"

namespace {

using shelltest::LogLines;
using shelltest::ShellSandbox;
namespace fs = std::filesystem;

constexpr int kWidth = 960;
constexpr int kHeight = 640;
// The game's own picture under the SDK's screens.
constexpr uint32_t kGameColour = 0x005000u;
// How long the loopback servers may take, in real seconds: a bound on a
// wait that ends as soon as the answer came, never a timing check.
constexpr double kPatience = 20.0;

const char* const kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>GameCode</key><string>demo</string>
<key>SDKVersion</key><string>3.0</string>
<key>SDKArea</key><string>TW</string>
<key>Platform</key><string>ios</string>
<key>Comefrom</key><string>1</string>
<key>WithoutServer</key><true/>
<key>FireBase</key><false/>
</dict></plist>
)";

const char* const kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.demo</string>
<key>CFBundleDisplayName</key><string>Demo</string>
<key>CFBundleShortVersionString</key><string>1.0.0</string>
</dict></plist>
)";

const char* const kProducts = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>productIdentifier</key><string>demo.gem.small</string>
<key>price</key><string>0.99</string>
<key>priceLocaleIdentifier</key><string>en_US@currency=USD</string></dict>
</array></plist>
)";

// The game: a green screen that keeps every event the SDK's road sends it
// (the answers to its calls come back as events named after the call), and
// asks for the sign-in as it starts.
const char* const kGame = R"(
heard = {}
function hear(name)
    return function(text) heard[#heard + 1] = name .. " " .. text end
end
local scene = fw.Scene:create()
scene:addChild(fw.LayerColor:create({r = 0, g = 80, b = 0, a = 255}, 960, 640))
fw.Director:getInstance():runWithScene(scene)
local bridge = ZQHandlerHelper:getInstance()
for _, name in ipairs({"LOGIN", "LOGOUT"}) do
    bridge:addEventHandler(name, hear(name))
end
platform = IPlatform:getInstance()
platform:onEnter()
platform:login()
)";

// The first view of the class in the key window, depth first.
template <class T>
T* findInKeyWindow(const std::function<bool(const T&)>& match = {})
{
    std::function<T*(plat::ui::View&)> walk = [&](plat::ui::View& view) -> T* {
        if (auto* found = dynamic_cast<T*>(&view); found && !view.isHidden() && (!match || match(*found))) {
            return found;
        }
        for (const auto& sub : view.subviews()) {
            if (T* found = walk(*sub)) {
                return found;
            }
        }
        return nullptr;
    };
    plat::ui::Window* key = plat::ui::Window::keyWindow();
    return key ? walk(*key) : nullptr;
}

class PublisherGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!fw::test::glAvailable(&why)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        const fs::path bundle = fs::path(plat::DeviceDirectories::getResourceRoot()) / "CorvanelResources.bundle";
        fs::create_directories(bundle);
        fs::copy(fs::path(CV_SHIPPED_BUNDLE), bundle,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        game.writeGameFile(PublisherSettings::kConfigFile, kConfig);
        game.writeGameFile(PublisherSettings::kInfoFile, kInfo);
        game.writeGameFile(AppHost::kStoreProductsFile, kProducts);
        game.writeGameFile("src/main.lua", kGame);
        publisher = std::make_unique<cvtest::FakePublisher>();
        cvtest::serveLoopbackRecords(*publisher);
        ASSERT_TRUE(cvtest::copyLanguageTable(plat::DeviceDirectories::getResourceRoot()));
        // The studio is the game folder's to name; here it is the loopback.
        game.writeGameFile("ykConf.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                           "<key>ykAppID</key><string>demo-app</string>"
                                           "<key>StudioAPIBase</key><string>" +
                                               publisher->base() + "</string></dict></plist>\n");
        // The publisher checks what the store signed.
        publisher->checkReceipts();
        plat::StoreSimulator::setReceiptKey(cvtest::FakePublisher::kReceiptKey);
    }

    void TearDown() override
    {
        // The SDK's log uploads still under way end first: a session in
        // flight keeps itself.
        plat::MainLoop::runUntil([] { return cv::BQLogHandle::uploadsRunning() == 0; }, kPatience);
        AppHost::stop();
        publisher.reset();
        cv::CorvanelManager::destroyInstance();
        cv::BQRealManager::destroyInstance();
        cv::BQStoreHandle::destroyInstance();
        cv::BQProItemStoreHandle::destroyInstance();
        cv::BQLogHandle::reset();
        plat::StoreSimulator::reset();
    }

    // The program's start-up, until the game's script ran.
    void launch()
    {
        AppHost::Options options;
        options.screenSize = fw::Size(static_cast<float>(kWidth), static_cast<float>(kHeight));
        controller = AppHost::start(options);
        ASSERT_NE(controller->glView(), nullptr);
        ASSERT_NE(dynamic_cast<CorvanelFacade*>(PublisherFacade::shareInstance()), nullptr);
        ASSERT_TRUE(plat::MainLoop::runUntil([&] { return app.launchRan(); }, kPatience));
        ASSERT_TRUE(app.launched());
        // The start screen leaves a moment after the start is done; until
        // then it covers the game.
        ASSERT_TRUE(plat::MainLoop::runUntil([] { return findInKeyWindow<cv::BQStartView>() == nullptr; }, kPatience));
    }

    // One frame of the engine, shown as the host shows it.
    void frame()
    {
        controller->glView()->makeCurrent();
        fw::Director::getInstance()->drawScene();
    }

    // The last frame's pixels, top row first, as 0xRRGGBB.
    std::vector<uint32_t> readFrame()
    {
        fw::host::FramePixels frame;
        std::vector<uint32_t> pixels;
        if (!controller->glView()->surface().readPixels(frame)) {
            ADD_FAILURE() << "the frame could not be read back";
            return pixels;
        }
        EXPECT_EQ(frame.width, kWidth);
        EXPECT_EQ(frame.height, kHeight);
        pixels.resize(static_cast<size_t>(frame.width) * frame.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const unsigned char* p = &frame.rgba[i * 4];
            pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
        return pixels;
    }

    // The view's frame in pixels of the surface: {x0, y0, x1, y1}.
    struct Box {
        int x0, y0, x1, y1;
        int midX() const { return (x0 + x1) / 2; }
        int midY() const { return (y0 + y1) / 2; }
    };
    Box boxOf(const plat::ui::View& view)
    {
        const plat::ui::Window* key = plat::ui::Window::keyWindow();
        const double scale = kWidth / key->frame().size.width;
        const plat::Rect bounds = view.bounds();
        const plat::Point a = view.convertToWindow(bounds.origin);
        const plat::Point b = view.convertToWindow(
            plat::Point{bounds.origin.x + bounds.size.width, bounds.origin.y + bounds.size.height});
        return Box{static_cast<int>(a.x * scale), static_cast<int>(a.y * scale), static_cast<int>(b.x * scale),
                   static_cast<int>(b.y * scale)};
    }

    static int area(const Box& box) { return (box.x1 - box.x0) * (box.y1 - box.y0); }
    // The pixels in the box (inside the surface) that pass the test.
    static int count(const std::vector<uint32_t>& pixels, const Box& box, bool (*test)(uint32_t))
    {
        int n = 0;
        for (int y = std::max(box.y0, 0); y < std::min(box.y1, kHeight); ++y) {
            for (int x = std::max(box.x0, 0); x < std::min(box.x1, kWidth); ++x) {
                n += test(pixels[static_cast<size_t>(y) * kWidth + x]) ? 1 : 0;
            }
        }
        return n;
    }
    static int red(uint32_t p) { return static_cast<int>(p >> 16); }
    static int green(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
    static int blue(uint32_t p) { return static_cast<int>(p & 0xff); }
    // The SDK's colours: its orange buttons, its white panels.
    static bool isOrange(uint32_t p) { return red(p) > 200 && green(p) > 90 && green(p) < 180 && blue(p) < 80; }
    static bool isWhite(uint32_t p) { return red(p) > 235 && green(p) > 235 && blue(p) > 235; }
    static bool isGame(uint32_t p) { return p == kGameColour; }
    static bool isDimmedGame(uint32_t p) { return red(p) < 8 && blue(p) < 8 && green(p) > 20 && green(p) < 0x50; }
    static bool isMidGrey(uint32_t p)
    {
        return std::abs(red(p) - green(p)) < 12 && std::abs(green(p) - blue(p)) < 12 && red(p) > 100 && red(p) < 160;
    }

    // A finger down and up at a pixel, through the surface as the window's
    // mouse gives it.
    void tap(int x, int y)
    {
        fw::host::TouchPoint point{11, static_cast<float>(x), static_cast<float>(y)};
        auto& surface = controller->glView()->surface();
        surface.deliverTouches(fw::host::TouchPhase::Began, &point, 1);
        surface.deliverTouches(fw::host::TouchPhase::Ended, &point, 1);
    }

    // What the game's script heard so far, in order.
    std::vector<std::string> heard()
    {
        lua_State* L = fw::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        std::vector<std::string> lines;
        lua_getglobal(L, "heard");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            lines.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return lines;
    }
    // Runs the main loop (and a frame now and then) until the script heard
    // a line starting with the text; that line.
    std::string waitToHear(const std::string& start)
    {
        std::string line;
        plat::MainLoop::runUntil(
            [&] {
                for (const std::string& l : heard()) {
                    if (l.compare(0, start.size(), start) == 0) {
                        line = l;
                        return true;
                    }
                }
                return false;
            },
            kPatience);
        return line;
    }
    // Keeps the last frame as a PNG when FW_KEEP_FRAMES names a folder, to
    // look at what a failing check saw.
    void keepFrame(const std::string& name)
    {
        const char* folder = std::getenv("FW_KEEP_FRAMES");
        if (!folder) {
            return;
        }
        fw::host::FramePixels frame;
        if (controller->glView()->surface().readPixels(frame)) {
            fw::Image* image = new fw::Image();
            image->initWithRawData(frame.rgba.data(), static_cast<ssize_t>(frame.rgba.size()), frame.width,
                                   frame.height, 8, false);
            image->saveToFile(std::string(folder) + "/" + name + ".png", true);
            image->release();
        }
    }
    std::string calledPaths()
    {
        std::string text;
        for (const auto& call : publisher->calls()) {
            text += call.path + " " + call.body.substr(0, 200) + "\n";
        }
        return text;
    }
    static std::string logText()
    {
        std::string text;
        for (const std::string& line : LogLines::lines()) {
            text += line + "\n";
        }
        return text;
    }
    void script(const std::string& code) { fw::LuaEngine::getInstance()->executeString(code.c_str()); }

    ShellSandbox game;
    LogLines log;
    AppDelegate app;
    std::unique_ptr<cvtest::FakePublisher> publisher;
    AppController* controller = nullptr;
};

TEST_F(PublisherGameTest, SignInPurchaseMemberCentreAndServerCheckThroughTheScreens)
{
    launch();
    if (HasFatalFailure()) {
        return;
    }
    // The script asked for the sign-in: the screen is drawn over the game.
    ASSERT_TRUE(plat::MainLoop::runUntil([] { return findInKeyWindow<cv::BQLoginView>() != nullptr; }, kPatience))
        << logText();
    frame();
    cv::BQLoginView& signIn = *findInKeyWindow<cv::BQLoginView>();
    const Box guestBox = boxOf(*signIn.buttonsView()->visitorButton());
    const Box screenBox = boxOf(signIn);
    std::vector<uint32_t> pixels = readFrame();
    keepFrame("sign-in");
    ASSERT_FALSE(pixels.empty());
    ASSERT_GT(area(guestBox), 100);
    // The guest button's round orange picture, on the screen's white panel.
    EXPECT_GT(count(pixels, guestBox, isOrange), area(guestBox) / 2) << "the guest button is not drawn";
    EXPECT_GT(count(pixels, screenBox, isWhite), area(screenBox) / 3) << "the sign-in panel is not drawn";
    EXPECT_EQ(count(pixels, screenBox, isGame), 0);

    // While the screen is up and unchanged, a frame allocates nothing, the
    // screen is neither drawn nor uploaded again, and only its detail (not
    // the dimming around the panel or the panel's paper) is sampled.
    frame();
    const fw::PlatformViewOverlay& overlay = controller->glView()->getPlatformViews();
    const uint64_t pictures = overlay.pictureCount();
    const uint64_t uploads = overlay.uploadCount();
    fw::test::startCountingAllocations();
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(fw::test::stopCountingAllocations(), 0);
    EXPECT_TRUE(overlay.isShowing());
    EXPECT_EQ(overlay.pictureCount(), pictures);
    EXPECT_EQ(overlay.uploadCount(), uploads);
    EXPECT_LT(overlay.sampledPixels(), static_cast<uint64_t>(kWidth) * kHeight / 2);

    // The player taps the guest button; the publisher signs the device in,
    // the studio checks the session and the script hears LOGIN with the
    // studio's token of that account.
    tap(guestBox.midX(), guestBox.midY());
    const std::string login = waitToHear("LOGIN ");
    ASSERT_FALSE(login.empty()) << ::testing::PrintToString(heard());
    ASSERT_EQ(publisher->calls("/user/tourLogin").size(), 1u);
    EXPECT_NE(login.find("\"token\":\"studio-1000"), std::string::npos) << login;
    EXPECT_NE(login.find("\"uid\":\"\""), std::string::npos) << login;
    EXPECT_TRUE(LogLines::anyContains("onLoginSuccess:{UserId = 1000")) << "the account's uid";
    frame();
    EXPECT_EQ(findInKeyWindow<cv::BQLoginView>(), nullptr) << "the sign-in screen closes";

    // One item bought: the studio's order, the publisher's server check and
    // order, the store's payment, the receipt checked by the publisher.
    script(R"(platform:recharge(cjson.encode({ProductID = "gem1", ServerID = 1, Price = 0.99, UserID = "u1",
                                              OrderID = "game-order-1"}), hear("RECHARGEEND")))");
    EXPECT_EQ(waitToHear("RECHARGEEND "), "RECHARGEEND SUCCESS") << ::testing::PrintToString(heard()) << "\n"
                                                                 << calledPaths() << logText();
    ASSERT_EQ(publisher->calls("/API/generateOrderId").size(), 1u);
    ASSERT_EQ(publisher->calls("/apple/pay").size(), 1u);
    EXPECT_TRUE(publisher->calls("/apple/pay")[0].receiptAccepted);

    // The member centre: its window is drawn over the game.
    script(R"(platform:invoke("OpenCVMemberCenter", "{}", hear("OpenCVMemberCenter")))");
    ASSERT_TRUE(
        plat::MainLoop::runUntil([] { return findInKeyWindow<cv::BQMemberCenterView>() != nullptr; }, kPatience));
    frame();
    pixels = readFrame();
    keepFrame("member-centre");
    const Box centre = boxOf(*findInKeyWindow<cv::BQMemberCenterView>());
    ASSERT_GT(area(centre), 100);
    EXPECT_GT(count(pixels, centre, isWhite), area(centre) / 3) << "the member centre is not drawn";
    // The game shows around it, under the SDK's dimming mask.
    EXPECT_EQ(count(pixels, Box{0, 0, kWidth, centre.y0}, isDimmedGame), kWidth * centre.y0);

    // A server the publisher has closed: its notice is drawn over the
    // member centre; once the player confirmed it, the script hears the
    // failure and the sign-out.
    script(R"(platform:invoke("ServerIDVerify", cjson.encode({ServerID = "closed-9"}), hear("ServerIDVerify")))");
    // The notice lays out its button once it is shown.
    ASSERT_TRUE(plat::MainLoop::runUntil(
        [] {
            cv::BQAlertView* shown = findInKeyWindow<cv::BQAlertView>();
            return shown && shown->confirmlbutton();
        },
        kPatience));
    cv::BQAlertView& notice = *findInKeyWindow<cv::BQAlertView>();
    frame();
    pixels = readFrame();
    keepFrame("server-closed");
    const Box confirm = boxOf(*notice.confirmlbutton());
    EXPECT_GT(count(pixels, confirm, isOrange), area(confirm) / 2) << "the notice's button is not drawn";
    EXPECT_EQ(heard().size(), 2u) << "no answer before the player confirmed: " << ::testing::PrintToString(heard());
    tap(confirm.midX(), confirm.midY());
    EXPECT_EQ(waitToHear("ServerIDVerify "), "ServerIDVerify {\"ret\":\"1\"}") << ::testing::PrintToString(heard());
    EXPECT_EQ(heard().back(), "LOGOUT ");
}

// The studio refuses the session the publisher gave: the SDK's prompt says
// so over the game and the script hears nothing; the prompt's button brings
// a sign-in screen back rather than leaving the bare game.
TEST_F(PublisherGameTest, ARefusedSignInCheckPromptsAndItsButtonBringsTheSignInBack)
{
    publisher->script("/API/verifySd.ashx", cvtest::PublisherReply::json(cv::Value::dict(
                                                {{"Code", 1}, {"Message", "This session is not known"}})));
    launch();
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(plat::MainLoop::runUntil([] { return findInKeyWindow<cv::BQLoginView>() != nullptr; }, kPatience));
    frame();
    const Box guestBox = boxOf(*findInKeyWindow<cv::BQLoginView>()->buttonsView()->visitorButton());
    tap(guestBox.midX(), guestBox.midY());
    ASSERT_TRUE(plat::MainLoop::runUntil(
        [] {
            cv::BQAlertView* shown = findInKeyWindow<cv::BQAlertView>();
            return shown && shown->confirmlbutton();
        },
        kPatience))
        << logText();
    cv::BQAlertView& prompt = *findInKeyWindow<cv::BQAlertView>();
    EXPECT_EQ(prompt.titleString(), cv::Text("This session is not known"));
    EXPECT_EQ(findInKeyWindow<cv::BQLoginView>(), nullptr);
    frame();
    const std::vector<uint32_t> pixels = readFrame();
    keepFrame("sign-in-refused");
    const Box confirm = boxOf(*prompt.confirmlbutton());
    EXPECT_GT(count(pixels, confirm, isOrange), area(confirm) / 2) << "the prompt's button is not drawn";
    EXPECT_TRUE(heard().empty()) << ::testing::PrintToString(heard());

    tap(confirm.midX(), confirm.midY());
    ASSERT_TRUE(plat::MainLoop::runUntil(
        [] {
            return findInKeyWindow<cv::BQSwitchLoginView>() != nullptr || findInKeyWindow<cv::BQLoginView>() != nullptr;
        },
        kPatience))
        << "no sign-in screen after the prompt";
    // The prompt fades out, then leaves.
    EXPECT_TRUE(plat::MainLoop::runUntil([] { return findInKeyWindow<cv::BQAlertView>() == nullptr; }, kPatience));
    frame();
    keepFrame("sign-in-again");
    EXPECT_TRUE(heard().empty()) << ::testing::PrintToString(heard());

    // The studio knows the session this time: the player gets in.
    cv::BQSwitchLoginView* again = findInKeyWindow<cv::BQSwitchLoginView>();
    ASSERT_NE(again, nullptr);
    const Box enter = boxOf(*again->gameButton());
    tap(enter.midX(), enter.midY());
    EXPECT_NE(waitToHear("LOGIN "), "") << ::testing::PrintToString(heard()) << calledPaths();
}

// No publisher to reach: the start screen says so with its failure prompt,
// drawn over the waiting game, and its try-again, tapped once the publisher
// answers, starts the game.
TEST_F(PublisherGameTest, AnUnreachablePublisherShowsThePromptWhoseRetryStartsTheGame)
{
    publisher->pointHostsAt(publisher->closedPortBase());
    AppHost::Options options;
    options.screenSize = fw::Size(static_cast<float>(kWidth), static_cast<float>(kHeight));
    controller = AppHost::start(options);
    ASSERT_NE(controller->glView(), nullptr);
    ASSERT_TRUE(plat::MainLoop::runUntil([] { return findInKeyWindow<cv::BQContactView>() != nullptr; }, kPatience));
    EXPECT_FALSE(app.launchRan());
    frame();
    const std::vector<uint32_t> pixels = readFrame();
    keepFrame("failure-prompt");
    ASSERT_FALSE(pixels.empty());
    cv::BQContactView& prompt = *findInKeyWindow<cv::BQContactView>();
    const Box retry = boxOf(*prompt.retryButton());
    const Box cancel = boxOf(*prompt.cancelButton());
    ASSERT_GT(area(retry), 100);
    EXPECT_GT(count(pixels, retry, isOrange), area(retry) / 2) << "the try-again button is not drawn";
    EXPECT_GT(count(pixels, cancel, isMidGrey), area(cancel) / 2) << "the cancel button is not drawn";

    // The publisher answers from now on.
    publisher->pointHostsAt(publisher->base());
    tap(retry.midX(), retry.midY());
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return app.launchRan(); }, kPatience));
    EXPECT_TRUE(app.launched());
    EXPECT_GE(publisher->calls("/mobile/get/config").size(), 1u);
}

} // namespace
