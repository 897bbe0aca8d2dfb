// The announcement window draws its notice page: fetched from the
// publisher's loopback server under the test authority, its text laid in
// the window's body and drawn there.
#include <string>

#include "Start/BQAnnouncement.h"
#include "StartUpFixture.h"
#include "plat/ui/ViewRenderer.h"

namespace cvtest {
namespace {

class NoticePageTest : public StartUpTest {};

TEST_F(NoticePageTest, TheAnnouncementShowsTheNoticePagesText)
{
    publisher->script("/notice.html",
                      PublisherReply::raw("<html><head><title>t</title><script>alert(1)</script></head>"
                                          "<body><h2>Maintenance</h2><p>Servers rest at 02:00 &amp; return at "
                                          "04:00.</p></body></html>",
                                          200));
    auto window =
        cv::BQAnnouncement::showMessageViewAndMessageUrl(&driver->rootView(), publisher->base() + "/notice.html", {});
    const auto& web = window->messageWebview();
    ASSERT_TRUE(waitFor([&] { return !web->pageText().empty(); })) << "the page never arrived";
    EXPECT_EQ(web->pageText(), "Maintenance\n\nServers rest at 02:00 & return at 04:00.");
    driver->runUntil([] { return false; }, 0.3); // the window's fade
    driver->layout();
    // The text is in the window's view tree, inside the page's frame.
    auto* shown = driver->find<plat::ui::Label>(
        [](const plat::ui::Label& label) { return label.text().find("Servers rest at 02:00") != std::string::npos; });
    ASSERT_NE(shown, nullptr);
    const plat::Rect body = web->frameInWindow();
    const plat::Rect text = shown->frameInWindow();
    EXPECT_GE(text.origin.y, body.origin.y);
    EXPECT_LE(text.origin.y + text.size.height, body.origin.y + body.size.height);

    // Drawn: dark text pixels in the body's first lines, none further down.
    plat::ui::ViewRenderer renderer;
    renderer.update(&driver->window(), 1.0);
    ASSERT_TRUE(renderer.hasPicture());
    const auto& pixels = renderer.premultipliedPixels();
    const int width = renderer.pixelWidth();
    auto darkIn = [&](double top, double bottom) {
        int dark = 0;
        for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
            for (int x = static_cast<int>(body.origin.x); x < static_cast<int>(body.origin.x + body.size.width); ++x) {
                const size_t at = (static_cast<size_t>(y) * width + x) * 4;
                dark += pixels[at] < 128 && pixels[at + 1] < 128 && pixels[at + 2] < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_GT(darkIn(body.origin.y, body.origin.y + 60), 50);
    EXPECT_EQ(darkIn(body.origin.y + body.size.height - 40, body.origin.y + body.size.height - 1), 0);
    window->closeView();
}

} // namespace
} // namespace cvtest
