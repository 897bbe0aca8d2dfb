// The web view widget over the headless web view: the JavaScript scheme and
// the should-start question, the base-address rule, showing and hiding, the
// native frame that follows the widget, operations before the native view
// exists, the load callbacks, and clones with native views of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NativeViewTestSupport.h"
#include "platform/FileUtils.h"
#include "ui/nativeviews/WebView.h"

namespace fw::test {
namespace {

using experimental::ui::WebView;

class WebViewTest : public NativeViewTest {
protected:
    // The view sits in the scene at the centre of the window, but its native side appears only
    // with a load, a script or the first placement. That is why the tests check page() for null
    // after the first such call.
    WebView* addWebView()
    {
        WebView* web = WebView::create();
        web->ignoreContentAdaptWithSize(false);
        web->setContentSize(Size(200.0f, 100.0f));
        web->setPosition(Vec2(kWidth / 2, kHeight / 2));
        scene->addChild(web);
        return web;
    }
};

// An address of the registered scheme is a message to the program, not a page. The callback gets
// it whole, query included, and the load is refused.
TEST_F(WebViewTest, ALinkOfTheScriptSchemeCallsBackAndStaysPut)
{
    WebView* web = addWebView();
    std::vector<std::string> heard;
    web->setJavascriptInterfaceScheme("fwcall");
    web->setOnJSCallback([&](WebView* sender, const std::string& url) {
        EXPECT_EQ(sender, web);
        heard.push_back(url);
    });
    web->loadURL("https://game.test/index.html");
    ASSERT_NE(page(), nullptr);
    // The first page has to be finished, or the later check that nothing is loading could not tell
    // whether the script link had started a load.
    ASSERT_TRUE(page()->finishLoad());

    // False means that the web view declined to load the link.
    EXPECT_FALSE(page()->followLink("fwcall://buy?item=7&count=2"));
    EXPECT_EQ(heard, std::vector<std::string>{"fwcall://buy?item=7&count=2"});
    EXPECT_EQ(page()->requestURL(), "https://game.test/index.html");
    EXPECT_FALSE(page()->isLoading());

    // Without a should-start callback every other link loads, a scheme
    // differing only in case too.
    EXPECT_TRUE(page()->followLink("FWCALL://buy"));
    EXPECT_EQ(page()->requestURL(), "FWCALL://buy");
    EXPECT_EQ(heard.size(), 1u);
}

// Loads started by the program are put to the callback as well as followed links, and its answer
// decides whether the page starts loading.
TEST_F(WebViewTest, TheShouldStartCallbackDecidesEveryOtherLoad)
{
    WebView* web = addWebView();
    std::vector<std::string> asked;
    web->setOnShouldStartLoading([&](WebView*, const std::string& url) {
        asked.push_back(url);
        // Allows the load unless the address contains "blocked".
        return url.find("blocked") == std::string::npos;
    });
    web->loadURL("https://game.test/blocked");
    ASSERT_NE(page(), nullptr);
    EXPECT_FALSE(page()->isLoading());
    web->loadURL("https://game.test/open");
    EXPECT_TRUE(page()->isLoading());
    web->loadURL("not a url"); // asks nothing, loads nothing
    // Three loads were requested but only two were asked about: text that makes no URL is dropped
    // before the callback, and the page stays on the last address it accepted.
    EXPECT_EQ(asked, (std::vector<std::string>{"https://game.test/blocked", "https://game.test/open"}));
    EXPECT_EQ(page()->requestURL(), "https://game.test/open");
}

// A relative base is put behind the resource root, spaces are encoded and a closing slash is added
// where there is none. So "res/my page" becomes "/bundle/res-root/res/my%20page/", while "/tmp/a"
// is absolute and only gains its slash.
TEST_F(WebViewTest, HtmlTextGetsItsBaseAddressByTheRule)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string root = files->getDefaultResourceRootPath();
    // A made-up root keeps the expected addresses the same on every machine. It is set on the
    // shared FileUtils, so the real one is put back at the end.
    files->setDefaultResourceRootPath("/bundle/res-root/");
    const struct {
        const char* given;
        const char* base;
    } cases[] = {
        {"res/my page", "/bundle/res-root/res/my%20page/"},
        {"/tmp/a", "/tmp/a/"},
        {"/tmp/b/", "/tmp/b/"},
        {"", "/bundle/res-root/"},
    };
    WebView* web = addWebView();
    for (const auto& c : cases) {
        web->loadHTMLString("<p>hello</p>", c.given);
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(page()->baseURL(), c.base) << c.given;
        EXPECT_EQ(page()->html(), "<p>hello</p>");
    }
    files->setDefaultResourceRootPath(root);
}

TEST_F(WebViewTest, AFileIsFoundThroughTheSearchPaths)
{
    std::string folder = (std::filesystem::temp_directory_path() / "pages.XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // The temporary stream closes at the end of this statement, so the page is complete before it
    // is looked up.
    std::ofstream(folder + "/help page.html") << "<p>help</p>";
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(folder, true);

    WebView* web = addWebView();
    web->loadFile("missing.html");
    ASSERT_NE(page(), nullptr);
    // The failed lookup still made the native view, but no load was handed to it.
    EXPECT_EQ(page()->loadCount(), 0);
    web->loadFile("help page.html");
    // The found path becomes a file URL with its space encoded.
    EXPECT_EQ(page()->requestURL(), "file://" + folder + "/help%20page.html");

    files->setSearchPaths(paths);
    // Drops cached lookups that could still point into the folder deleted next.
    files->purgeCachedEntries();
    std::filesystem::remove_all(folder);
}

// Hiding reaches the native view at any time, while showing is passed on only when the widget is
// running. Otherwise a page could appear over a scene that its widget is not part of.
TEST_F(WebViewTest, ShowingWaitsForTheSceneHidingDoesNot)
{
    WebView* web = WebView::create();
    web->loadURL("https://game.test/");
    ASSERT_NE(page(), nullptr);
    // A native view made outside the scene starts out visible, so the hiding that follows is a
    // real change.
    EXPECT_FALSE(page()->isHidden());
    web->setVisible(false);
    EXPECT_TRUE(page()->isHidden());
    web->setVisible(true); // not running: the native view is left alone
    EXPECT_TRUE(page()->isHidden());

    scene->addChild(web);
    EXPECT_FALSE(page()->isHidden());
    // Inside the running scene both directions go through, unlike the same pair of calls above.
    web->setVisible(false);
    web->setVisible(true);
    EXPECT_FALSE(page()->isHidden());
    // Kept for the check after the widget has been removed from its parent.
    auto native = page();
    web->removeFromParent();
    EXPECT_TRUE(native->isHidden());
}

// The frame comes from the widget's place in the whole scene, so moving or scaling a parent must
// move the native view too, although the widget itself was not touched.
TEST_F(WebViewTest, TheNativeFrameFollowsThePositionAndScaleOfItsParents)
{
    Node* parent = Node::create();
    scene->addChild(parent);
    WebView* web = WebView::create();
    web->ignoreContentAdaptWithSize(false);
    web->setContentSize(Size(100.0f, 50.0f));
    parent->addChild(web);
    frame();
    // Half of the 100 x 50 view hangs over the corner: left is 0 - 50 and top is 640 - 25 = 615.
    ASSERT_NE(page(), nullptr) << "the first placement makes the native view";
    // Anchored at its centre on the parent's origin, the bottom-left corner.
    EXPECT_EQ(frameText(*page()), "-50,615,100,50");

    parent->setPosition(Vec2(480.0f, 320.0f));
    parent->setScale(2.0f);
    frame();
    // Doubled by the parent to 200 x 100 around (480, 320): left 480 - 100 = 380, top 640 - 370 =
    // 270.
    EXPECT_EQ(frameText(*page()), "380,270,200,100");

    // Points on a view of content scale 2 are half the pixels.
    glView->contentScale = 2.0f;
    parent->setPosition(Vec2(482.0f, 320.0f));
    frame();
    // In pixels the left edge is 482 - 100 = 382 and the top 270; halved, that makes 191 and 135,
    // with a size of 100 x 50.
    EXPECT_EQ(frameText(*page()), "191,135,100,50");
}

// The view is kept out of the scene on purpose, as a placement there would make the native view.
// Calls made before one exists are dropped and not saved for later.
TEST_F(WebViewTest, NavigationBeforeTheFirstLoadDoesNothing)
{
    WebView* web = WebView::create();
    web->stopLoading();
    web->reload();
    web->goBack();
    web->goForward();
    web->setBounces(false);
    EXPECT_FALSE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    EXPECT_TRUE(nativeViews().empty());

    web->evaluateJS("document.title");
    ASSERT_NE(page(), nullptr) << "a script makes the native view";
    EXPECT_EQ(page()->evaluatedScripts(), std::vector<std::string>{"document.title"});
    EXPECT_TRUE(page()->scrollView().bounces()) << "the earlier setting was lost";
    // The same call as before, which now has a native view to reach.
    web->setBounces(false);
    EXPECT_FALSE(page()->scrollView().bounces());
    web->setScalesPageToFit(true);
    EXPECT_TRUE(page()->scalesPageToFit());
}

// Each load is finished before the next step, so that the page has a settled history of a and then
// b to move through.
TEST_F(WebViewTest, HistoryStepsGoDownToThePage)
{
    WebView* web = addWebView();
    web->loadURL("https://game.test/a");
    ASSERT_TRUE(page()->finishLoad());
    web->loadURL("https://game.test/b");
    ASSERT_TRUE(page()->finishLoad());
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(page()->finishLoad());
    EXPECT_TRUE(web->canGoForward());
    // This load is deliberately left unfinished, which gives stopLoading() something to stop.
    web->goForward();
    EXPECT_EQ(page()->requestURL(), "https://game.test/b");
    web->stopLoading();
    EXPECT_FALSE(page()->isLoading());
}

TEST_F(WebViewTest, LoadNewsReachesTheCallbacks)
{
    WebView* web = addWebView();
    std::vector<std::string> heard;
    web->setOnDidFinishLoading([&](WebView*, const std::string& url) { heard.push_back("finish " + url); });
    web->setOnDidFailLoading([&](WebView*, const std::string& url) { heard.push_back("fail " + url); });
    web->loadURL("https://game.test/a");
    ASSERT_TRUE(page()->finishLoad());
    web->loadURL("https://game.test/down");
    // The failed address is carried in the error's own dictionary, and the fail callback reports
    // the address found there.
    const plat::Value info = plat::Value::dict({{"NSErrorFailingURLStringKey", "https://game.test/down"}});
    ASSERT_TRUE(page()->failLoad(plat::Error{"NSURLErrorDomain", -1004, info}));
    web->loadURL("https://game.test/down");
    ASSERT_TRUE(page()->failLoad(plat::Error{"NSURLErrorDomain", -1004, {}})); // no address: not told
    // Three loads ended but only two were reported, because the last error named no address.
    EXPECT_EQ(heard, (std::vector<std::string>{"finish https://game.test/a", "fail https://game.test/down"}));
}

// The callback drops both the scene's and the pool's reference to the widget while finishLoad() is
// still on the stack, so the code that delivers the news must cope with the widget vanishing
// during the call.
TEST_F(WebViewTest, ACallbackMayRemoveItsWebView)
{
    bool gone = false;
    WebView* web = addWebView();
    web->setOnDidFinishLoading([&](WebView* sender, const std::string&) {
        sender->removeFromParent();
        drainPool();
        gone = true;
    });
    web->loadURL("https://game.test/a");
    // Fetched in advance, since the widget is removed in the middle of the call made on it.
    auto native = page();
    ASSERT_TRUE(native->finishLoad());
    EXPECT_TRUE(gone);
    // Releases what was autoreleased during the delivery, so that the count below sees the final
    // state.
    drainPool();
    EXPECT_TRUE(nativeViews().empty()) << "the native view went with the widget";
}

TEST_F(WebViewTest, AClonesHasANativeViewOfItsOwn)
{
    WebView* model = addWebView();
    std::vector<std::string> heard;
    model->setJavascriptInterfaceScheme("fwcall");
    model->setOnJSCallback([&](WebView* sender, const std::string& url) {
        // Both widgets share this callback once the model is cloned, and the sender is what tells
        // them apart.
        heard.push_back((sender == model ? "model " : "clone ") + url);
    });
    model->loadURL("https://game.test/model");
    auto modelPage = page();

    auto* copy = dynamic_cast<WebView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    scene->addChild(copy);
    // Loading in the clone must leave the model's page on its own address.
    copy->loadURL("https://game.test/clone");
    ASSERT_EQ(nativeViews().size(), 2u);
    auto clonePage = page();
    EXPECT_NE(clonePage, modelPage);
    EXPECT_EQ(modelPage->requestURL(), "https://game.test/model");
    // The scheme was set on the model only. The refusal and the "clone" entry show that scheme and
    // callback were copied, and that the clone names itself as the sender.
    EXPECT_FALSE(clonePage->followLink("fwcall://hi"));
    EXPECT_EQ(heard, std::vector<std::string>{"clone fwcall://hi"});

    // Each widget lets go of its own native side only.
    model->removeFromParent();
    drainPool();
    ASSERT_EQ(nativeViews().size(), 1u);
    EXPECT_EQ(page(), clonePage);
    copy->removeFromParent();
    drainPool();
    EXPECT_TRUE(nativeViews().empty());
}

} // namespace
} // namespace fw::test
