// The video player and the web view driven from Lua over the headless
// movie player and web view: play events reach the script's handler with
// the player, the should-start handler's answer decides each load, the
// finish and fail handlers hear their page, and the generated functions'
// texts.
#include <memory>
#include <string>
#include <vector>

#include "../ui/NativeViewTestSupport.h"
#include "UiScriptTest.h"
#include "plat/ui/WebView.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "ui/nativeviews/VideoPlayer.h"
#include "ui/nativeviews/WebView.h"

namespace fw::test {
namespace {

// Runs a scene over a view that can hold native subviews. Scripts put a widget into the global
// scene, and the tests then reach the native player or page behind it through the helpers below to
// play the platform's part.
class NativeWidgetBindingsTest : public UiScriptTest {
protected:
    void SetUp() override
    {
        // TearDown is still called after a skip, so it looks at gl.context to learn whether the
        // rest of this function ran.
        if (!gl.open(960, 640)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        // The clock is made virtual before the director runs its first frame, and TearDown sets it
        // back to real, because the main loop is shared by the whole process.
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        UiScriptTest::SetUp();
        Director* director = Director::getInstance();
        glView = new NativeLayerGLView();
        glView->setFrameSize(960, 640);
        director->setOpenGLView(glView);
        glView->release(); // the director holds it now
        director->runWithScene(Scene::create());
        // runWithScene only names the next scene; the first turn of the loop makes it the running
        // one. Without this turn the script line below would find no scene to store.
        director->mainLoop();
        run("scene = fw.Director:getInstance():getRunningScene()");
    }
    void TearDown() override
    {
        // The script side and its widgets go while the context is still open; the context closes
        // after them and the clock is restored last.
        if (gl.context) {
            UiScriptTest::TearDown();
            gl.close();
            plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        }
    }

    // A frame drawn, then the platform's posted news delivered.
    static void nativeFrame()
    {
        // Drawing comes first because a frame may itself post news. Drained in the other order,
        // that news would wait for the next call and a test would look too early.
        Director::getInstance()->mainLoop();
        plat::MainQueue::drain();
    }
    std::shared_ptr<plat::ui::View> frontView() const
    {
        // The last subview is the one in front, so this finds the newest widget's view as long as
        // a test adds only one. With no subviews it gives null instead of calling back() on an
        // empty list.
        const auto& views = glView->host.native().view->subviews();
        return views.empty() ? nullptr : views.back();
    }
    std::shared_ptr<plat::ui::WebView> page() const
    {
        // Null both when there is no view and when the front one is of another kind, so tests
        // assert it before use.
        return std::dynamic_pointer_cast<plat::ui::WebView>(frontView());
    }
    std::shared_ptr<plat::ui::MoviePlayerController> movie() const
    {
        // The movie's view leads to its controller, which is where a test can end the playback.
        auto view = std::dynamic_pointer_cast<plat::ui::MoviePlayerView>(frontView());
        return view ? view->controller() : nullptr;
    }

    HeadlessGL gl;
    // Not owned: SetUp gives up its reference and the director keeps the view alive.
    NativeLayerGLView* glView = nullptr;
};

TEST_F(NativeWidgetBindingsTest, PlayEventsReachTheHandlerWithThePlayer)
{
    // Each event is noted together with whether the sender is the same player, so the text checked
    // at the end covers both. The handler is added before play, or the first event would be
    // missed.
    run("heard = {}\n"
        "player = fwexp.VideoPlayer:create()\n"
        "player:setContentSize({width = 200, height = 100})\n"
        "scene:addChild(player)\n"
        "player:addEventListener(function(sender, event)\n"
        "  heard[#heard + 1] = (sender == player and 'player' or tostring(sender)) .. ':' .. event\n"
        "end)\n"
        "player:setURL('https://cdn.test/trailer.m3u8')\n"
        "player:play()");
    // Events are posted and not called at once, so a frame follows each action. That keeps them
    // apart and in the order of the actions.
    nativeFrame();
    EXPECT_EQ(value("player:isPlaying()"), "true");
    run("player:pause()");
    nativeFrame();
    run("player:resume()");
    nativeFrame();
    ASSERT_NE(movie(), nullptr);
    // The end of the film comes from the native side, with no script call behind it.
    movie()->finishPlayback(plat::ui::MovieFinishReason::PlaybackEnded);
    nativeFrame();
    run("player:stop()");
    nativeFrame();
    // Five actions give exactly five entries: play 0, pause 1, resume 0, the end 3 and stop 2. A
    // doubled or lost event would change the text.
    EXPECT_EQ(value("table.concat(heard, ' ')"), "player:0 player:1 player:0 player:3 player:2");
    EXPECT_EQ(typeOf("player"), "fwexp.VideoPlayer");

    // The handler goes with the player.
    auto* player = static_cast<Ref*>(static_cast<experimental::ui::VideoPlayer*>(
        tolua_tousertype(L(), (lua_getglobal(L(), "player"), -1), nullptr)));
    // Clears the global pushed for the lookup above; the player itself stays alive through the Lua
    // global.
    lua_settop(L(), 0);
    // Handlers are filed under the object's Ref pointer, which is why the lookup above casts to
    // the player first and then to Ref. The entry must still be there after stop, since the player
    // is.
    EXPECT_NE(ScriptHandlerMgr::getInstance()->getObjectHandlers().count(player), 0u);
}

TEST_F(NativeWidgetBindingsTest, TheShouldStartHandlersAnswerDecidesTheLoad)
{
    // The handler reads the global answer at the time of the call, so each case can change the
    // reply without registering again.
    run("asked = {}\n"
        "web = fwexp.WebView:create()\n"
        "scene:addChild(web)\n"
        "answer = nil\n"
        "web:setOnShouldStartLoading(function(sender, url)\n"
        "  asked[#asked + 1] = tolua.type(sender) .. ' ' .. url\n"
        "  return answer\n"
        "end)");
    struct Case {
        const char* answer;
        bool loads;
    };
    // The answer is not judged by Lua's own truth, where 0 and 'yes' both count as true. Here true
    // and the non-zero numbers 1 and 7 let the page load, while nil, false, 0 and a string stop
    // it.
    const Case cases[] = {
        {"nil", false}, {"true", true}, {"false", false}, {"1", true}, {"0", false}, {"'yes'", false}, {"7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // stopLoading ends what the case before may have started; otherwise a page allowed by
        // 'true' could still be loading when 'false' is checked.
        run(std::string("answer = ") + c.answer + "\nweb:stopLoading()\nweb:loadURL('https://game.test/page')");
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(page()->isLoading(), c.loads);
    }
    // The second entry shows what the handler is given. Seven entries for seven cases mean that
    // each load asks once and that stopLoading asks nothing.
    EXPECT_EQ(value("asked[2]"), "fwexp.WebView https://game.test/page");
    EXPECT_EQ(value("#asked"), "7");
    // The handler runs inside loadURL's own call, which still answers the view.
    EXPECT_EQ(value("web:loadURL('https://game.test/again') == web"), "true");
}

TEST_F(NativeWidgetBindingsTest, FinishAndFailHandlersHearTheirPage)
{
    run("news = {}\n"
        "web = fwexp.WebView:create()\n"
        "scene:addChild(web)\n"
        "web:setOnDidFinishLoading(function(sender, url) news[#news + 1] = 'done ' .. url end)\n"
        "web:setOnDidFailLoading(function(sender, url) news[#news + 1] = 'failed ' .. url end)\n"
        "web:loadURL('https://game.test/a')");
    // The load is started by the script but finished by the test, which stands in for the network.
    ASSERT_NE(page(), nullptr);
    ASSERT_TRUE(page()->finishLoad());
    // The first page's news is delivered before the second load begins, so the two cannot mix.
    nativeFrame();
    run("web:loadURL('https://game.test/b')");
    // The error carries the failed address in its info dictionary, as Foundation's URL errors do.
    const plat::Value info = plat::Value::dict({{"NSErrorFailingURLStringKey", "https://game.test/b"}});
    ASSERT_TRUE(page()->failLoad(plat::Error{"NSURLErrorDomain", -1004, info}));
    nativeFrame();
    // Two entries in all: each handler heard its own outcome and stayed silent for the other's.
    EXPECT_EQ(value("table.concat(news, ', ')"), "done https://game.test/a, failed https://game.test/b");
    // getOnJSCallback answers the view itself.
    EXPECT_EQ(value("web:getOnJSCallback() == web"), "true");
}

TEST_F(NativeWidgetBindingsTest, HtmlTextWithoutABaseAddressUsesTheEmptyOne)
{
    run("web = fwexp.WebView:create()\nscene:addChild(web)\nweb:loadHTMLString('<p>hi</p>')");
    ASSERT_NE(page(), nullptr);
    // The comma expression pushes the global and then yields -1, the index of what it pushed, so
    // the push and the lookup fit in one call. The stack is cleared once the pointer is out.
    auto* view =
        static_cast<experimental::ui::WebView*>(tolua_tousertype(L(), (lua_getglobal(L(), "web"), -1), nullptr));
    lua_settop(L(), 0);
    ASSERT_NE(view, nullptr);
    // The base address left by the one-argument script call is read before the next load replaces
    // it. The same text is then loaded from C++ with an explicit empty base, and the two must
    // agree, whatever form the view gives an empty address.
    const std::string emptyBase = page()->baseURL();
    view->loadHTMLString("<p>hi</p>", "");
    EXPECT_EQ(page()->baseURL(), emptyBase);
}

TEST_F(NativeWidgetBindingsTest, WrongCountsAndValuesRaiseTheirTexts)
{
    // The objects are not added to a scene; refusing arguments needs no native view.
    run("web = fwexp.WebView:new()\nplayer = fwexp.VideoPlayer:new()");
    struct Case {
        const char* code;
        std::string expected;
    };
    // loadHTMLString takes one or two arguments but names 1 in its text; with two given, the call
    // gets as far as the value check, where {} is refused. The handler setters and the static
    // create end in "\n ", the other counted functions in " \n", and the comparison is exact.
    const Case cases[] = {
        {"web:loadHTMLString('a', 'b', 'c')", wrongCount("fwexp.WebView:loadHTMLString", 3, 1, " \n")},
        {"web:loadHTMLString(5, {})", invalidArguments("lua_fw_experimental_webview_WebView_loadHTMLString")},
        {"web:loadURL()", wrongCount("fwexp.WebView:loadURL", 0, 1, " \n")},
        {"web:setBounces({})", invalidArguments("lua_fw_experimental_webview_WebView_setBounces")},
        {"fwexp.WebView:new(1)", wrongCount("fwexp.WebView:WebView", 1, 0, " \n")},
        {"fwexp.WebView:create(1)", wrongCount("fwexp.WebView:create", 1, 0, "\n ")},
        {"web:setOnShouldStartLoading()", wrongCount("fwexp.WebView:setOnShouldStartLoading", 0, 1, "\n ")},
        {"web:setOnDidFinishLoading(print, print)", wrongCount("fwexp.WebView:setOnDidFinishLoading", 2, 1, "\n ")},
        {"web:setOnDidFailLoading()", wrongCount("fwexp.WebView:setOnDidFailLoading", 0, 1, "\n ")},
        {"player:addEventListener(print, print)", wrongCount("fwexp.VideoPlayer:addEventListener", 2, 1, "\n ")},
        {"player:setURL({})", invalidArguments("lua_fw_experimental_video_VideoPlayer_setURL")},
        {"player:seekTo('x')", invalidArguments("lua_fw_experimental_video_VideoPlayer_seekTo")},
        {"player:onPlayEvent()", wrongCount("fwexp.VideoPlayer:onPlayEvent", 0, 1, " \n")},
        {"fwexp.VideoPlayer:new(1)", wrongCount("fwexp.VideoPlayer:VideoPlayer", 1, 0, " \n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(endsWith(errorOf(c.code), c.expected)) << errorOf(c.code);
    }
    // The last two checks show that new, refused above with an argument, works without one and
    // gives an object whose setters chain.
    EXPECT_EQ(typeOf("fwexp.WebView:new()"), "fwexp.WebView");
    EXPECT_EQ(value("fwexp.VideoPlayer:new():setKeepAspectRatioEnabled(true):isKeepAspectRatioEnabled()"), "true");
}

} // namespace
} // namespace fw::test
