// The announcement window: its square and parts on phones and other
// devices, the page it loads, and its close block, heard once.
#include <string>
#include <vector>

#include "CorvanelUiTest.h"
#include "Foundation/BQPublicFunction.h"
#include "Start/BQAnnouncement.h"
#include "plat/MainLoop.h"
#include "plat/URLSession.h"

using cv::BQAnnouncement;
using cvtest::sameRect;
using plat::Rect;

namespace {

// The bundle pictures are written before any window is built because the title bar and close icon
// take their sizes from them, at half a point for each pixel.
class AnnouncementTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        writeBundleImage("top-blue.png", 698, 88);
        writeBundleImage("mem-close.png", 40, 40);
    }
    void TearDown() override
    {
        // The pages the windows began fetching end (cancelled with them)
        // while the test's sandbox is still there.
        plat::URLSession::waitForTransfers(10.0);
        // The main loop gets one turn after the transfers end and before the base class tears
        // down. Moving the base call up would let the last callbacks run without the fixture.
        plat::MainLoop::runOnce();
        CorvanelUiTest::TearDown();
    }
};

TEST_F(AnnouncementTest, TheWindowIsTheStandardSquareWithThePageUnderTheTitleBar)
{
    struct Case {
        plat::DeviceIdiom idiom;
        double side;
    };
    for (const Case& c :
         std::vector<Case>{{plat::DeviceIdiom::Phone, 375 * 0.93}, {plat::DeviceIdiom::Pad, 375 * 0.8}}) {
        // The idiom comes first, since both the proportion read next and the window's own layout
        // are taken under it.
        plat::ScreenSettings::setIdiom(c.idiom);
        const double scale = cv::BQPublicFunction::proportion();
        const double bar = 88 * 0.5 * scale;
        auto window = BQAnnouncement::showMessageViewAndMessageUrl(nullptr, "https://news.example/1", nullptr);
        ASSERT_EQ(window->superview(), &driver.rootView());
        const Rect frame = frameOf(*window);
        // On a phone the side is 348.75, so the window starts at (13.125, 159.125). On a pad it is
        // 300, starting at (37.5, 183.5).
        EXPECT_TRUE(sameRect(frame, Rect{{(375 - c.side) / 2, (667 - c.side) / 2}, {c.side, c.side}}));
        EXPECT_EQ(window->cornerRadius(), 10.0);
        EXPECT_TRUE(sameRect(frameOf(*window->titleBar()), Rect{frame.origin, {c.side, bar}}));
        // The close button is a square as high as the bar, flush with its right end. Its icon of
        // 20 * scale is centred by equal insets: (44 - 20) / 2 = 12, times the scale.
        EXPECT_TRUE(sameRect(frameOf(*window->closeButton()),
                             Rect{{frame.origin.x + c.side - bar, frame.origin.y}, {bar, bar}}));
        const double icon = 40 * 0.5 * scale;
        EXPECT_DOUBLE_EQ(window->closeButton()->imageEdgeInsets().top, (bar - icon) / 2);
        EXPECT_TRUE(sameRect(frameOf(*window->messageWebview()),
                             Rect{{frame.origin.x + 10, frame.origin.y + bar}, {c.side - 20, c.side - bar}}));
        EXPECT_EQ(window->messageWebview()->requestURL(), "https://news.example/1");
        window->removeFromSuperview();
        driver.advance(0.1);
    }
}

TEST_F(AnnouncementTest, ItFadesInAndClosingCallsTheBlockOnceWithYes)
{
    std::vector<bool> heard;
    auto window = BQAnnouncement::showMessageViewAndMessageUrl(&driver.rootView(), "https://news.example/1",
                                                               [&](bool closed) { heard.push_back(closed); });
    EXPECT_EQ(window->messageWebview()->loadCount(), 1);
    driver.advance(0.3);
    EXPECT_EQ(window->alpha(), 1.0);
    ASSERT_TRUE(driver.finishLoad(window->messageWebview().get()));
    // Once the page has loaded, the web view must be the front subview, and the close button must
    // still take a tap, as it lies above the page's area.
    EXPECT_EQ(window->subviews().back(), window->messageWebview());
    ASSERT_TRUE(driver.tap(window->closeButton().get())) << driver.lastRefusal();
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_EQ(window->superview(), nullptr);
    // Closing a second time is allowed and must not call the block again, so the list still holds
    // one entry.
    window->closeView();
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST_F(AnnouncementTest, ATextThatIsNoAddressLoadsNothing)
{
    // An address needs a scheme that starts with a letter: "news" has no scheme, ":nothing" has
    // nothing before the colon and "1http" starts with a digit. The window still opens and can be
    // closed; only the load is left out.
    for (const char* text : {"", "news", ":nothing", "1http://x"}) {
        auto window = BQAnnouncement::showMessageViewAndMessageUrl(&driver.rootView(), text, nullptr);
        EXPECT_EQ(window->messageWebview()->loadCount(), 0) << text;
        window->closeView();
    }
}

} // namespace
