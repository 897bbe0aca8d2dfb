// The web view stand-in: the delegate's say before each load, the history of
// finished pages, scripts kept unrun, and the host's reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

TEST_F(WebViewStandIn, ARequestsCachePolicyIsKeptForTheHostUntilTheNextLoad)
{
    URLRequest fresh;
    fresh.setURL(std::string("https://notice.test/"));
    fresh.setCachePolicy(URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
    web->loadRequest(fresh);
    EXPECT_EQ(web->requestURL(), "https://notice.test/");
    EXPECT_EQ(web->requestCachePolicy(), URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);

    // Neither a refused load nor a request without an address changes it.
    gate->allow = false;
    web->loadRequest("https://other.test/");
    gate->allow = true;
    web->loadRequest(URLRequest());
    EXPECT_EQ(web->requestURL(), "https://notice.test/");
    EXPECT_EQ(web->requestCachePolicy(), URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(web->loadCount(), 1);

    // A plain address may come from the cache again.
    web->loadRequest("https://other.test/");
    EXPECT_EQ(web->requestCachePolicy(), URLRequest::CachePolicy::UseProtocolCachePolicy);
}

} // namespace
