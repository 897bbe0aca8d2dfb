// The application object: its frame loop (interval, activity, run) and its
// answers for language, platform, version and opening URLs.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/core/EventDispatcher.h"
#include "AppTestSupport.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "plat/DeviceDirectories.h"
#include "plat/ScreenSettings.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

// Checks the application object in two groups. The first draws on a real GL view: an after-draw
// listener counts frames while the tests tick the frame driver by hand, so refreshes can be
// compared with frames without waiting for a clock. The interval reaches the driver either from
// the application or through the director. The second group asks for language, platform, version
// and URL opening without a view. Those answers depend on process-wide settings, which its fixture
// resets after each test.
class FrameLoopTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so this one still runs. A
        // null app tells that the base skipped before director and eaglview were set, and going on
        // would use null pointers.
        if (!app) {
            return;
        }
        // Called while the frame is still being handled, so the stored flag tells which context
        // the drawing had, not what is current once tick returns.
        director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW, [this](EventCustom*) {
            ++frames;
            contextCurrentInFrames.push_back(eaglview->surface().isContextCurrent());
        });
    }

    // Refreshes the driver `count` times; answers the frames drawn.
    int refresh(int count)
    {
        // frames runs on for the whole test, so the answer is a difference and earlier frames do
        // not count.
        const int before = frames;
        for (int i = 0; i < count; ++i) {
            driver()->tick();
        }
        return frames - before;
    }

    int frames = 0;
    // One entry per drawn frame, in order; false means that the frame ran without the surface's
    // context.
    std::vector<bool> contextCurrentInFrames;
};

TEST_F(FrameLoopTest, AnimationIntervalGivesWholeRefreshesPerFrame)
{
    // The driver reckons with 60 refreshes a second: 1/30 s is 2 refreshes, and 0.25 s is 0.25 *
    // 60 = 15.
    const struct {
        float seconds;
        int refreshes;
    } cases[] = {{1.0f / 60.0f, 1}, {1.0f / 30.0f, 2}, {0.25f, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        app->setAnimationInterval(c.seconds);
        EXPECT_EQ(driver()->getInterval(), c.refreshes);
        EXPECT_TRUE(driver()->isMainLoopRunning());
        // For 0.25 s, 14 refreshes draw nothing, the 15th draws, and 45 more draw 3. The first
        // frame thus comes after a full interval, not at once.
        EXPECT_EQ(refresh(c.refreshes - 1), 0);
        EXPECT_EQ(refresh(1), 1);
        EXPECT_EQ(refresh(c.refreshes * 3), 3);
    }
}

TEST_F(FrameLoopTest, DirectorIntervalChangesRebuildTheLoopAtOnce)
{
    director->setAnimationInterval(1.0f / 30.0f);
    director->startAnimation();
    EXPECT_EQ(driver()->getInterval(), 2);
    // Leaves the count halfway, at 1 of 2, so the checks after the pause show that this refresh is
    // not carried over.
    EXPECT_EQ(refresh(1), 0);

    // Pausing sets 0.25 s: the loop restarts its count with 15 refreshes.
    director->pause();
    EXPECT_EQ(driver()->getInterval(), 15);
    EXPECT_EQ(refresh(14), 0);
    EXPECT_EQ(refresh(1), 1);

    // Brings back the 1/30 s from before the pause, so the pause must not lose it.
    director->resume();
    EXPECT_EQ(driver()->getInterval(), 2);
    EXPECT_EQ(refresh(2), 1);

    // A stopped director hands nothing over: the loop keeps its interval.
    director->stopAnimation();
    director->setAnimationInterval(1.0f / 60.0f);
    EXPECT_EQ(driver()->getInterval(), 2);
}

TEST_F(FrameLoopTest, InactiveAppGetsTicksButNoFrames)
{
    app->setAnimationInterval(1.0f / 60.0f);
    EXPECT_EQ(refresh(3), 3);

    // Losing focus in the window makes the application inactive.
    eaglview->surface().deliverActivation(false, false);
    EXPECT_FALSE(driver()->isAppActive());
    // The director's own total is checked next to the listener's count, so a frame drawn without
    // the after-draw event would show up too.
    const unsigned int drawn = director->getTotalFrames();
    EXPECT_EQ(refresh(10), 0);
    EXPECT_EQ(director->getTotalFrames(), drawn);

    eaglview->surface().deliverActivation(true, false);
    EXPECT_EQ(refresh(2), 2);

    // The same switch, thrown on the driver directly and not through the surface.
    driver()->appDidBecomeInactive();
    EXPECT_EQ(refresh(4), 0);
    driver()->appDidBecomeActive();
    EXPECT_EQ(refresh(1), 1);
}

TEST_F(FrameLoopTest, EachFrameRunsWithTheSurfaceContextCurrent)
{
    app->setAnimationInterval(1.0f / 60.0f);
    for (int i = 0; i < 3; ++i) {
        // Something else took the thread's context away between frames.
        eaglview->surface().renderer().context().releaseCurrent();
        // Ends the test if the context is still current, since the frame would then prove nothing
        // about making it current.
        ASSERT_FALSE(eaglview->surface().isContextCurrent());
        EXPECT_EQ(refresh(1), 1);
    }
    EXPECT_EQ(contextCurrentInFrames, std::vector<bool>(3, true));
}

TEST_F(FrameLoopTest, FramesOfTheLoopReachTheSurface)
{
    director->setClearColor(Color4F(1.0f, 0.5f, 0.0f, 1.0f));
    app->setAnimationInterval(1.0f / 30.0f);
    // 1/30 s takes 2 refreshes per frame. Without a drawn frame the pixels below would mean
    // nothing, hence the ASSERT.
    ASSERT_EQ(refresh(2), 1);
    host::FramePixels pixels;
    ASSERT_TRUE(eaglview->surface().readPixels(pixels));
    EXPECT_EQ(pixels.width, 480);
    EXPECT_EQ(pixels.height, 320);
    // Looks at the first, the middle and the last pixel. The subtraction below moves an offset
    // back to the red byte of its pixel. With 480 * 320 * 4 = 614400 bytes the offsets are 0,
    // 307200 and 614396.
    for (size_t at : {size_t{0}, pixels.rgba.size() / 2, pixels.rgba.size() - 4}) {
        at -= at % 4;
        EXPECT_EQ(pixels.rgba[at], 255);
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
        EXPECT_NEAR(pixels.rgba[at + 1], 128, 1);
        EXPECT_EQ(pixels.rgba[at + 2], 0);
    }
}

TEST_F(FrameLoopTest, RunLaunchesAndStartsTheLoopOnlyOnTrue)
{
    // Starts from a new, idle driver, so a loop found running later was started by run.
    host::FrameDriver::destroy();
    app->launchAnswer = false;
    // run answers 0 whether or not the launch was accepted, and returns to the caller, which
    // leaves the ticks to the test. The difference shows in the loop, not in the result.
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(app->launches, 1);
    EXPECT_FALSE(driver()->isMainLoopRunning());
    EXPECT_EQ(refresh(5), 0);

    app->launchAnswer = true;
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(app->launches, 2);
    EXPECT_TRUE(driver()->isMainLoopRunning());
    EXPECT_EQ(refresh(1), 1);
}

TEST_F(FrameLoopTest, RunLeavesTheLoopAsARefusingLaunchLeftIt)
{
    host::FrameDriver::destroy();
    // The launch handler sets the interval (which starts the loop) and then
    // answers false: run does not stop what the handler started.
    app->onLaunch = [this]() { director->setAnimationInterval(1.0f / 30.0f); };
    app->launchAnswer = false;
    // A stopped director would keep the new interval to itself, and the handler would then hand
    // nothing to the driver.
    director->startAnimation();
    EXPECT_EQ(app->run(), 0);
    EXPECT_TRUE(driver()->isMainLoopRunning());
    EXPECT_EQ(driver()->getInterval(), 2);
}

TEST_F(FrameLoopTest, PurgingTheDirectorEndsTheViewAndStopsTheLoop)
{
    app->setAnimationInterval(1.0f / 60.0f);
    // This does not purge on the spot but leaves it to the next pass of the main loop, which is
    // why a refresh has to follow.
    director->end();
    EXPECT_EQ(refresh(1), 0); // the purge runs instead of a frame
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Asks for the instance again, because the member still points to the purged director.
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    // The driver was destroyed by the view's end: a new one starts idle.
    EXPECT_FALSE(driver()->isMainLoopRunning());
    // The fixture's teardown would purge again; give it a fresh view.
    director = Director::getInstance();
    glview = GLViewImpl::createWithRect("again", Rect(0, 0, 64, 64));
    ASSERT_NE(glview, nullptr);
    // TearDown calls makeCurrent through this pointer, so it must follow glview to the new view.
    eaglview = static_cast<FWEAGLView*>(glview->getEAGLView());
    director->setOpenGLView(glview);
}

// ---- Answers that need no GL ----

class ApplicationAnswers : public ::testing::Test {
protected:
    // The machine's own locale would decide the answers, so the four variables are stored and
    // unset. The flag beside the value tells an empty variable from an unset one, as both are
    // stored with an empty string.
    void SetUp() override
    {
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::string(value) : std::string(), value != nullptr);
            unsetenv(name);
        }
    }
    // Puts the environment back and resets the static settings of the application and the screen.
    // The URL opener must not outlive its test, because the one set in the openURL test refers to
    // a local vector.
    void TearDown() override
    {
        for (const auto& [name, value, present] : saved) {
            if (present) {
                setenv(name.c_str(), value.c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        Application::setPreferredLanguageOverride("");
        Application::setURLOpener(nullptr);
        plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Unspecified);
    }

    // Listed from strongest to weakest, as the precedence test expects them to be read. A further
    // variable read by the application would have to be added here, or the machine's value would
    // leak into the tests.
    static constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::tuple<std::string, std::string, bool>> saved;
    TestApp app;
};

TEST_F(ApplicationAnswers, LanguageComesFromTheFirstPreferredLocale)
{
    // The code is the two-letter part before the region, encoding or modifier: "de_DE@euro" gives
    // "de". A code may be reported without a language of its own: "sv" is kept and answers
    // ENGLISH. "fil_PH" with three letters and "1a_XX" with a digit give an empty code and fall
    // back to ENGLISH as well.
    const struct {
        const char* locale;
        const char* code;
        LanguageType language;
    } cases[] = {
        {"fr_CA.UTF-8", "fr", LanguageType::FRENCH},
        {"fr-CA", "fr", LanguageType::FRENCH},
        {"zh_CN", "zh", LanguageType::CHINESE},
        {"zh-Hans", "zh", LanguageType::CHINESE},
        {"sv", "sv", LanguageType::ENGLISH},
        {"de_DE@euro", "de", LanguageType::GERMAN},
        {"bg_BG.UTF-8", "bg", LanguageType::BULGARIAN},
        {"nb_NO", "nb", LanguageType::NORWEGIAN},
        {"en_US.UTF-8", "en", LanguageType::ENGLISH},
        {"", "", LanguageType::ENGLISH},
        {"C", "", LanguageType::ENGLISH},
        {"POSIX", "", LanguageType::ENGLISH},
        {"fil_PH", "", LanguageType::ENGLISH},
        {"1a_XX", "", LanguageType::ENGLISH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // LANG alone is enough here, because SetUp unset the three variables that come before it.
        setenv("LANG", c.locale, 1);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code);
        EXPECT_EQ(app.getCurrentLanguage(), c.language);
    }
}

TEST_F(ApplicationAnswers, LocaleVariablesAreReadInPrecedenceOrderWithAnOverrideFirst)
{
    // The variables are added from weakest to strongest while the earlier ones stay set, so each
    // changed answer shows that the new one takes precedence.
    setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ru");
    setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ko");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ja");
    // This variable holds a list separated by colons, and its first entry, pt_BR, decides.
    setenv("LANGUAGE", "pt_BR:en", 1);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "pt");
    setenv("LANGUAGE", "", 1); // empty counts as unset
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ja");

    // LC_ALL still says Japanese at this point, so the override is seen to win over the
    // environment.
    Application::setPreferredLanguageOverride("it-IT");
    EXPECT_STREQ(app.getCurrentLanguageCode(), "it");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ITALIAN);
}

TEST_F(ApplicationAnswers, TargetPlatformFollowsTheIdiom)
{
    EXPECT_EQ(app.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPHONE);
    plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
    // Compared as a plain number, so renumbering the enum fails here even if the names still
    // match.
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 4);
    plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Pad);
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 5);
}

TEST_F(ApplicationAnswers, VersionComesFromTheInfoPlistOfTheResourceRoot)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("fw-app-version-" + std::to_string(getpid()));
    fs::create_directories(root);
    const std::string previousRoot = plat::DeviceDirectories::getResourceRoot();
    plat::DeviceDirectories::setResourceRoot(root.string());
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // the purge. The purge makes the next getVersion look at the disk again and not at what was
    // remembered, such as the missing file of the first check.
    const auto writePlist = [&](const std::string& body) {
        std::ofstream(root / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body
            << "</dict></plist>\n";
        FileUtils::getInstance()->purgeCachedEntries();
    };

    EXPECT_EQ(app.getVersion(), ""); // no Info.plist
    writePlist("<key>CFBundleShortVersionString</key><string>2.4.1</string>");
    EXPECT_EQ(app.getVersion(), "2.4.1");
    // Each write replaces the whole file, so the short version string is gone, and CFBundleVersion
    // does not take its place.
    writePlist("<key>CFBundleVersion</key><string>77</string>");
    EXPECT_EQ(app.getVersion(), "");
    // The key is right but the value is an integer, and the version is taken from a string.
    writePlist("<key>CFBundleShortVersionString</key><integer>3</integer>");
    EXPECT_EQ(app.getVersion(), "");
    std::ofstream(root / "Info.plist") << "not a property list";
    FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(app.getVersion(), "");

    // The checks above are EXPECTs, which do not leave the test, so these steps run after a failed
    // one too. FileUtils is destroyed so that later tests do not meet entries cached for the
    // temporary root.
    plat::DeviceDirectories::setResourceRoot(previousRoot);
    FileUtils::destroyInstance();
    fs::remove_all(root);
}

TEST_F(ApplicationAnswers, OpenURLRecordsEveryURLAndOpensOnlyWebOnes)
{
    std::vector<std::string> opened;
    // Takes the place of the real opener, so nothing is launched. It answers true, which openURL
    // passes on for the URLs it accepts.
    Application::setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/page?q=1&r=2", true},
        {"HTTP://example.org", true},
        {"http://example.org/$(reboot);`id`", true}, // handed over as one argument, never run
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"-http://example.org", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const size_t before = opened.size();
        EXPECT_EQ(app.openURL(c.url), c.opens);
        // Refused URLs are recorded as well, the empty one included; the size of the vector tells
        // whether the opener was reached.
        EXPECT_EQ(Application::getLastOpenedURL(), c.url);
        EXPECT_EQ(opened.size(), before + (c.opens ? 1u : 0u));
        if (c.opens) {
            EXPECT_EQ(opened.back(), c.url);
        }
    }
}

TEST_F(ApplicationAnswers, TheApplicationIsTheOneConstructed)
{
    EXPECT_EQ(Application::getInstance(), &app);
    {
        // The newest object takes over as the instance. Its end leaves null and does not hand back
        // to the fixture's app, although that one is still alive.
        TestApp second;
        EXPECT_EQ(Application::getInstance(), &second);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

} // namespace
} // namespace fw::test
