// The announcement window draws its notice page: fetched from the
// publisher's loopback server under the test authority, its text laid in
// the window's body and drawn there. A page that fails is named in one log
// line, by its scheme and host.
#include <optional>
#include <string>

#include "LoopbackServer.h"
#include "MemberCenter/BQWebMessageView.h"
#include "Network/BQAnswerLimits.h"
#include "Start/BQAnnouncement.h"
#include "StartUpFixture.h"
#include "plat/ui/ViewRenderer.h"
#include "plat/ui/WebView.h"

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

// Whatever fails (too large however it arrives, a status, an address that is
// not https), the window stays empty and one line names the page's scheme
// and host, never its path or query.
TEST_F(NoticePageTest, ANoticePageThatFailsIsNamedInOneLogLine)
{
    const size_t bound = plat::ui::WebView::kMaxPageBytes;
    PublisherReply bomb;
    bomb.response = fw::test::ServerResponse::text(200, std::string(8 * bound, 'z'));
    bomb.response.gzip = true;
    const std::string base = publisher->base();
    const struct {
        const char* name;
        std::string url;
        std::optional<PublisherReply> reply; // for /notice.html
        std::string line;
    } rows[] = {
        {"a page that inflates past the bound", base + "/notice.html?sid=s1", bomb,
         "the notice page from " + base + " failed: The resource exceeds the maximum size. (NSURLErrorDomain -1103)"},
        {"a page over the bound", base + "/notice.html?sid=s1", PublisherReply::raw(std::string(bound + 1, 'x'), 200),
         "the notice page from " + base + " failed: The resource exceeds the maximum size. (NSURLErrorDomain -1103)"},
        {"a missing page", base + "/notice.html?sid=s1", PublisherReply::raw("gone", 404),
         "the notice page from " + base + " failed: The server returned a bad response. (NSURLErrorDomain -1011)"},
        {"an http page", "http://127.0.0.1:9/notice.html?sid=s1", std::nullopt,
         "the notice page from http://127.0.0.1:9 failed: unsupported URL (NSURLErrorDomain -1002)"},
        {"a file", "file:///etc/notice.html?sid=s1", std::nullopt,
         "the notice page from file:// failed: unsupported URL (NSURLErrorDomain -1002)"},
        {"a script", "javascript:alert('sid=s1')", std::nullopt,
         "the notice page from javascript: failed: unsupported URL (NSURLErrorDomain -1002)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.reply) {
            publisher->script("/notice.html", *row.reply);
        }
        LogCapture log;
        auto window = cv::BQAnnouncement::showMessageViewAndMessageUrl(&driver->rootView(), row.url, {});
        ASSERT_TRUE(waitFor([&] { return log.lines.countContaining("BQAnnouncement: ") > 0; })) << log.all();
        EXPECT_EQ(log.lines.countContaining("BQAnnouncement: "), 1u) << log.all();
        EXPECT_EQ(log.lines.countContaining(row.line), 1u) << log.all();
        EXPECT_EQ(log.all().find("sid="), std::string::npos) << log.all();
        EXPECT_EQ(log.all().find("notice.html"), std::string::npos) << log.all();
        EXPECT_TRUE(window->messageWebview()->pageText().empty());
        window->closeView();
    }
}

// Both page windows fetch under the deadline of the SDK's calls, not the
// session's far longer default: a page that trickles in ends within a
// minute. (The web view's own test shows its fetch ending at the deadline.)
TEST_F(NoticePageTest, ThePageWindowsFetchUnderTheSDKsDeadline)
{
    EXPECT_EQ(cv::BQAnswerLimits::kPageSeconds, 60.0);
    publisher->script("/notice.html", PublisherReply::raw("<p>notice</p>", 200));
    publisher->script("/terms.html", PublisherReply::raw("<p>terms</p>", 200));
    auto announcement =
        cv::BQAnnouncement::showMessageViewAndMessageUrl(&driver->rootView(), publisher->base() + "/notice.html", {});
    auto terms = cv::BQWebMessageView::init();
    terms->showMessageViewTitleAndMessageUrl(&driver->rootView(), "terms", publisher->base() + "/terms.html");
    for (const auto* web : {announcement->messageWebview().get(), terms->webView().get()}) {
        EXPECT_EQ(web->requestDeadline(), cv::BQAnswerLimits::kPageSeconds);
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        EXPECT_FALSE(web->pageText().empty());
    }
    announcement->closeView();
    terms->closeView();
}

// The member centre's page window says so too.
TEST_F(NoticePageTest, AWebPageWindowNamesAPageItDoesNotShow)
{
    const std::string base = publisher->base();
    publisher->script("/terms.html", PublisherReply::raw("gone", 404));
    const struct {
        const char* name;
        std::string url;
        std::string line;
    } rows[] = {
        {"a missing page", base + "/terms.html?sid=s1",
         "BQWebMessageView: the page from " + base +
             " failed: The server returned a bad response. (NSURLErrorDomain -1011)"},
        {"an http page", "http://127.0.0.1:9/terms.html?sid=s1",
         "BQWebMessageView: the page's address (http://127.0.0.1:9) is not https; nothing is loaded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        auto window = cv::BQWebMessageView::init();
        window->showMessageViewTitleAndMessageUrl(&driver->rootView(), "terms", row.url);
        ASSERT_TRUE(waitFor([&] { return log.lines.countContaining("BQWebMessageView: ") > 0; })) << log.all();
        EXPECT_EQ(log.lines.countContaining("BQWebMessageView: "), 1u) << log.all();
        EXPECT_EQ(log.lines.countContaining(row.line), 1u) << log.all();
        EXPECT_EQ(log.all().find("sid="), std::string::npos) << log.all();
        window->closeView();
    }
}

} // namespace
} // namespace cvtest
