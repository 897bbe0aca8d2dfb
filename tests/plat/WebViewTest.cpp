// The web view stand-in: the delegate's say before each load, the history of
// finished pages, scripts kept unrun, and the host's reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "SandboxRoot.h"
#include "TestCertificates.h"
#include "plat/MainLoop.h"
#include "plat/URLError.h"
#include "plat/URLSession.h"
#include "plat/ui/WebView.h"

namespace {

using plat::ui::WebView;
using plat::ui::WebViewNavigationType;

// Records each question as "<type>:<address>" and answers by `allow`.
struct Gate : plat::ui::WebViewDelegate {
    std::vector<std::string> asked;
    bool allow = true;
    int finished = 0;
    bool webViewShouldStartLoad(WebView&, const std::string& url, WebViewNavigationType type) override
    {
        asked.push_back(std::to_string(static_cast<int>(type)) + ":" + url);
        return allow;
    }
    void webViewDidFinishLoad(WebView&) override { ++finished; }
};

class WebViewStandIn : public ::testing::Test {
protected:
    void SetUp() override { web->setDelegate(gate); }
    // Asks for the address and lets the host finish it.
    void visit(const std::string& url)
    {
        web->loadRequest(url);
        ASSERT_TRUE(web->finishLoad());
    }

    std::shared_ptr<WebView> web = std::make_shared<WebView>();
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(WebViewStandIn, ARefusedLoadLeavesThePageAsItWas)
{
    visit("https://a.test/");
    gate->allow = false;
    web->loadRequest("https://b.test/");
    web->loadHTMLString("<p>x</p>", "");
    EXPECT_FALSE(web->followLink("https://c.test/"));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->requestURL(), "https://a.test/");
    EXPECT_EQ(web->loadCount(), 1);
    EXPECT_EQ(gate->asked, (std::vector<std::string>{"5:https://a.test/", "5:https://b.test/", "5:about:blank",
                                                     "0:https://c.test/"}));
    EXPECT_FALSE(web->startLoad()); // nothing under way for the host
}

TEST_F(WebViewStandIn, HtmlTextIsAskedForByItsBaseAddress)
{
    web->loadHTMLString("<p>x</p>", "/srv/page/");
    EXPECT_EQ(gate->asked.back(), "5:/srv/page/");
    EXPECT_EQ(web->baseURL(), "/srv/page/");
    EXPECT_TRUE(web->requestURL().empty());
}

TEST_F(WebViewStandIn, FinishedPagesMakeTheHistory)
{
    EXPECT_FALSE(web->canGoBack());
    visit("https://a.test/");
    visit("https://b.test/");
    web->loadRequest("https://broken.test/");
    ASSERT_TRUE(web->failLoad(plat::Error{"NSURLErrorDomain", -1003, {}}));
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());

    web->goBack();
    EXPECT_EQ(gate->asked.back(), "2:https://a.test/");
    EXPECT_EQ(web->requestURL(), "https://a.test/");
    EXPECT_TRUE(web->canGoBack()) << "the history moves only when the page is there";
    ASSERT_TRUE(web->finishLoad());
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());

    // Reloading the page keeps the history; a new page drops what lay ahead.
    web->reload();
    EXPECT_EQ(gate->asked.back(), "3:https://a.test/");
    ASSERT_TRUE(web->finishLoad());
    EXPECT_TRUE(web->canGoForward());
    ASSERT_TRUE(web->followLink("https://c.test/"));
    ASSERT_TRUE(web->finishLoad());
    EXPECT_FALSE(web->canGoForward());
    web->goBack();
    EXPECT_EQ(web->requestURL(), "https://a.test/");
}

TEST_F(WebViewStandIn, ABackStepTheDelegateRefusesStaysPut)
{
    visit("https://a.test/");
    visit("https://b.test/");
    gate->allow = false;
    web->goBack();
    EXPECT_EQ(web->requestURL(), "https://b.test/");
    EXPECT_FALSE(web->isLoading());
    EXPECT_TRUE(web->canGoBack());
}

TEST_F(WebViewStandIn, NothingToReloadOrStepToBeforeAPage)
{
    web->reload();
    web->goBack();
    web->goForward();
    EXPECT_TRUE(gate->asked.empty());
    EXPECT_EQ(web->loadCount(), 0);
}

TEST_F(WebViewStandIn, ScriptsAreKeptAndAnswerNothing)
{
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1 + 1"), "");
    EXPECT_EQ(web->evaluatedScripts(), std::vector<std::string>{"1 + 1"});
    EXPECT_TRUE(web->scrollView().bounces());
    web->scrollView().setBounces(false);
    EXPECT_FALSE(web->scrollView().bounces());
    EXPECT_FALSE(web->scalesPageToFit());
}

} // namespace

namespace {

using plat::URLRequest;

TEST_F(WebViewStandIn, ARequestsCachePolicyAndDeadlineAreKeptUntilTheNextLoad)
{
    URLRequest fresh;
    fresh.setURL(std::string("https://notice.test/"));
    fresh.setCachePolicy(URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
    fresh.setDeadlineInterval(60.0);
    web->loadRequest(fresh);
    EXPECT_EQ(web->requestURL(), "https://notice.test/");
    EXPECT_EQ(web->requestCachePolicy(), URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(web->requestDeadline(), 60.0);

    // Neither a refused load nor a request without an address changes them.
    gate->allow = false;
    web->loadRequest("https://other.test/");
    gate->allow = true;
    web->loadRequest(URLRequest());
    EXPECT_EQ(web->requestURL(), "https://notice.test/");
    EXPECT_EQ(web->requestCachePolicy(), URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(web->requestDeadline(), 60.0);
    EXPECT_EQ(web->loadCount(), 1);

    // A plain address may come from the cache again, under the default
    // deadline.
    web->loadRequest("https://other.test/");
    EXPECT_EQ(web->requestCachePolicy(), URLRequest::CachePolicy::UseProtocolCachePolicy);
    EXPECT_EQ(web->requestDeadline(), URLRequest::kDefaultDeadline);
}

// A view that fetches its pages: from the loopback server under the test
// authority, bounded, https only.
class WebViewFetching : public ::testing::Test {
protected:
    struct Ears : plat::ui::WebViewDelegate {
        int finished = 0;
        std::vector<int64_t> failures;
        void webViewDidFinishLoad(WebView&) override { ++finished; }
        void webViewDidFailLoadWithError(WebView&, const plat::Error& error) override
        {
            failures.push_back(error.code);
        }
    };

    void SetUp() override
    {
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        const std::string caFile = sandbox.path() + "/authority.pem";
        fwtest::SandboxRoot::write(caFile, authority.authorityPem());
        plat::URLSession::setTransportConfig({caFile});
        web->setDelegate(ears);
        web->setFetchesPages(true);
        web->setFrame(plat::Rect{{0, 0}, {200, 100}});
    }
    void TearDown() override
    {
        plat::URLSession::setTransportConfig({});
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
    }
    bool settle()
    {
        return plat::MainLoop::runUntil([&] { return ears->finished + ears->failures.size() > 0; }, 20.0);
    }

    fwtest::SandboxRoot sandbox;
    fw::test::TestCertificates authority;
    fw::test::LoopbackServer server{authority.issueForLoopback()};
    std::shared_ptr<WebView> web = std::make_shared<WebView>();
    std::shared_ptr<Ears> ears = std::make_shared<Ears>();
};

TEST_F(WebViewFetching, APageIsFetchedAndItsTextShownScrollable)
{
    server.route("/notice", [](const fw::test::ServerRequest&) {
        return fw::test::ServerResponse::text(200, "<h1>Notice</h1><p>Servers rest &amp; return.</p>" +
                                                       std::string(2000, 'x') + "<script>x()</script>");
    });
    web->loadRequest(server.url("/notice"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(ears->finished, 1);
    EXPECT_EQ(web->pageText().substr(0, 34), "Notice\n\nServers rest & return.\n\nxx");
    EXPECT_EQ(web->pageText().find("x()"), std::string::npos);
    web->layoutIfNeeded();
    web->layoutSubviews();
    const plat::ui::ScrollView& scroller = web->scrollView();
    ASSERT_EQ(scroller.superview(), web.get());
    ASSERT_EQ(scroller.subviews().size(), 1u);
    EXPECT_EQ(scroller.subviews().front()->texts(), std::vector<std::string>{web->pageText()});
    EXPECT_GT(scroller.contentSize().height, 100.0) << "the long page scrolls";
    EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewFetching, WhatIsNotAWholeSecurePageFailsItsLoad)
{
    server.route("/big", [](const fw::test::ServerRequest&) {
        return fw::test::ServerResponse::text(200, std::string(WebView::kMaxPageBytes + 1, 'b'));
    });
    server.route("/gone", [](const fw::test::ServerRequest&) { return fw::test::ServerResponse::text(404, "no"); });
    fw::test::LoopbackServer plain;
    plain.route("/page", [](const fw::test::ServerRequest&) { return fw::test::ServerResponse::text(200, "p"); });
    struct Case {
        std::string url;
        int64_t code;
    };
    for (const Case& c : std::vector<Case>{{server.url("/big"), -1103},
                                           {server.url("/gone"), plat::URLErrorBadServerResponse},
                                           {plain.url("/page"), plat::URLErrorUnsupportedURL}}) {
        ears->failures.clear();
        web->loadRequest(c.url);
        ASSERT_TRUE(settle()) << c.url;
        EXPECT_EQ(ears->failures, std::vector<int64_t>{c.code}) << c.url;
        EXPECT_TRUE(web->pageText().empty()) << c.url;
    }
    EXPECT_EQ(plain.requestCount(), 0u);
    EXPECT_EQ(ears->finished, 0);
}

// A page that inflates far past the bound is stopped by its transfer at the
// bound, not by the view after the transfer layer's own, much larger, one:
// with the main loop held (no delegate can cancel anything), the transfer
// still ends by itself, though the server holds back the rest of the page.
TEST_F(WebViewFetching, APageThatInflatesPastTheBoundStopsInItsTransfer)
{
    const std::string compressed = fw::test::compress(std::string(8 * WebView::kMaxPageBytes, 'z'));
    server.route("/bomb", [&](const fw::test::ServerRequest&) {
        fw::test::ServerResponse response = fw::test::ServerResponse::text(200, compressed);
        response.headers.emplace_back("Content-Encoding", "gzip");
        response.pauseGate = std::make_shared<fw::test::Gate>(); // opens when the server stops
        response.pauseAfterBodyBytes = compressed.size() / 2;    // about 4 MiB once inflated
        return response;
    });
    web->loadRequest(server.url("/bomb"));
    EXPECT_TRUE(plat::URLSession::waitForTransfers(20.0)) << "the transfer waited for more of the page";
    ASSERT_TRUE(settle());
    EXPECT_EQ(ears->failures, std::vector<int64_t>{plat::URLErrorDataLengthExceedsMaximum});
    EXPECT_TRUE(web->pageText().empty());
}

// The fetch ends at the request's deadline however the page trickles in:
// the server sends a few bytes and then nothing until it stops, and the
// wait for data is far longer than the deadline.
TEST_F(WebViewFetching, APageStillArrivingAtItsRequestsDeadlineFailsItsLoad)
{
    server.route("/slow", [](const fw::test::ServerRequest&) {
        fw::test::ServerResponse response = fw::test::ServerResponse::text(200, std::string(1000, 'p'));
        response.pauseGate = std::make_shared<fw::test::Gate>(); // opens when the server stops
        response.pauseAfterBodyBytes = 10;
        return response;
    });
    URLRequest request;
    request.setURL(server.url("/slow"));
    request.setDeadlineInterval(1.0);
    web->loadRequest(request);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ears->failures, std::vector<int64_t>{plat::URLErrorTimedOut});
    EXPECT_TRUE(web->pageText().empty());
}

// A view that goes while its page is still arriving cancels the fetch; the
// cancel's end is posted to the main loop, and whether or not it is ever
// delivered (here it is dropped with the loop's work), nothing of the fetch
// stays behind: the leak checker at exit would name its session and task.
TEST_F(WebViewFetching, AFetchStoppedByItsViewLeavesNothingBehind)
{
    server.route("/stalled", [](const fw::test::ServerRequest&) {
        fw::test::ServerResponse response = fw::test::ServerResponse::text(200, std::string(1000, 'p'));
        response.pauseGate = std::make_shared<fw::test::Gate>(); // opens when the server stops
        response.pauseAfterBodyBytes = 10;
        return response;
    });
    web->loadRequest(server.url("/stalled"));
    ASSERT_TRUE(web->isLoading());
    web.reset();
    ASSERT_TRUE(plat::URLSession::waitForTransfers(20.0));
    plat::MainLoop::reset(plat::MainLoop::Clock::Real);
}

TEST_F(WebViewFetching, HtmlTextShowsItsTextWhenItFinishes)
{
    web->loadHTMLString("<p>one</p>two", "");
    EXPECT_TRUE(web->pageText().empty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(web->pageText(), "one\n\ntwo");
}

} // namespace
