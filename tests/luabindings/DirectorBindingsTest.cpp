// fw.Director, fw.GLView and fw.Scene as scripts see them, with the director
// running a real GL view over a headless EGL surface.
#include <cmath>
#include <memory>
#include <string>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "BindingErrorTexts.h"
#include "BindingTestSupport.h"
#include "DirectorFixture.h"
#include "app/FWEAGLView-ios.h"
#include "app/GLViewImpl-ios.h"
#include "base/AutoreleasePool.h"
#include "platform/GLView.h"
#include "platform/linux-host/FrameDriver.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/Renderer.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

namespace fw::test {
namespace {

// Finds out once per process whether a headless context can be made, and gives the same answer and
// reason to each test that asks. The state is -1 until the first call, then 0 or 1. why is written
// in either case, so it must not be null.
bool glAvailable(std::string* why)
{
    static int state = -1;
    static std::string reason;
    if (state < 0) {
        state = host::GLContext::createHeadless(&reason) ? 1 : 0;
    }
    *why = reason;
    return state == 1;
}

// The fixture puts a real 600 by 400 view under the director and names both for Lua as the globals
// director and view. SetUp goes from the Lua state to the view, the director and then the globals,
// because each step uses the one before; TearDown goes the other way.
class DirectorBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        std::string why;
        if (!glAvailable(&why)) {
            // The skip returns from SetUp with glview still null, which tells TearDown that there
            // is nothing to purge.
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        // The attributes are set before the view exists because its context is made from them. The
        // fifth number, 24, is the depth that the test of the GLView statics reads back.
        GLView::setGLContextAttrs(attrs);
        // The policy cases further down are worked out from this 600 by 400 frame, so their scales
        // change if it does.
        glview = GLViewImpl::createWithRect("bindings", Rect(0, 0, 600, 400));
        ASSERT_NE(glview, nullptr);
        director = Director::getInstance();
        director->setOpenGLView(glview);
        // The platform view's class, as the rest of module fw declares it.
        lua_getglobal(L(), "fw");
        // Registered with the fw table on top of the stack, and before view is fetched, so that
        // the view reaches Lua under its own class with fw.GLView as the base. The settop below
        // removes the table.
        luabind::registerClass<GLViewImpl>(L(), "GLViewImpl", "fw.GLViewImpl", "fw.GLView", nullptr, nullptr, 0);
        lua_settop(L(), 0);
        let("director", "fw.Director:getInstance()");
        let("view", "director:getOpenGLView()");
    }

    void TearDown() override
    {
        // The view's context is current while the director lets it go.
        if (glview) {
            // Letting go of the view and the renderer frees GL objects, which needs their context
            // to be the current one.
            static_cast<FWEAGLView*>(glview->getEAGLView())->makeCurrent();
            purgeDirector();
            host::FrameDriver::destroy();
        }
        BindingTest::TearDown();
    }

    // Null until SetUp has made the view, and tested by TearDown for that reason.
    GLViewImpl* glview = nullptr;
    Director* director = nullptr;
};

TEST_F(DirectorBindingsTest, DirectorIsOneUserDataWithoutTheRefMethods)
{
    // rawequal passes by any __eq, so it shows one and the same userdata and not merely two that
    // compare equal.
    EXPECT_TRUE(boolean("return rawequal(fw.Director:getInstance(), fw.Director:getInstance())"));
    EXPECT_TRUE(boolean("return rawequal(director, fw.Director:getInstance())"));
    EXPECT_NE(errorOf("return director:getReferenceCount()"), "");
    EXPECT_TRUE(boolean("return view:getReferenceCount() >= 1"));
    // The class before the colon is not counted, so this is one argument against none. The texts
    // for static functions end in a line break and a blank, those for methods in a blank and a
    // line break.
    EXPECT_TRUE(
        endsWith(errorOf("fw.Director:getInstance(1)"), wrongCountText("fw.Director:getInstance", 1, 0, "\n ")));
}

TEST_F(DirectorBindingsTest, EndIsBoundAsEndToLua)
{
    for (const char* table : {"fw.Director", "fw.GLView"}) {
        SCOPED_TRACE(table);
        // end is a reserved word in Lua, so director:end() would not parse. rawget looks in the
        // table itself and leaves out what a metatable might add.
        EXPECT_TRUE(boolean(std::string("return type(") + table + ".endToLua) == 'function' and rawget(" + table +
                            ", 'end') == nil"));
    }
    // The surplus argument makes the call fail before it can end the director that the test runs
    // on. The message still uses the native name, end.
    EXPECT_TRUE(endsWith(errorOf("director:endToLua(1)"), wrongCountText("fw.Director:end", 1, 0, " \n")));
    EXPECT_TRUE(endsWith(errorOf("view:endToLua(1)"), wrongCountText("fw.GLView:end", 1, 0, " \n")));
}

TEST_F(DirectorBindingsTest, TheViewIsThePlatformViewAndAnswersAsAGLView)
{
    // The director hands out a GLView, yet Lua sees the platform class registered in SetUp. The
    // methods called below are found through its base.
    EXPECT_EQ(text("return tolua.type(view)"), "fw.GLViewImpl");
    EXPECT_TRUE(boolean("local s = view:getFrameSize() return s.width == 600 and s.height == 400"));
    EXPECT_TRUE(boolean("return view:isOpenGLReady() and view:getContentScaleFactor() == 1 "
                        "and view:getRetinaFactor() == 1 and not view:isRetinaDisplay()"));
    // The setter returns the view itself, so calls can be chained.
    EXPECT_TRUE(boolean("return view:setViewName('main') == view and view:getViewName() == 'main'"));
    EXPECT_TRUE(isNil("return director:getRunningScene()"));
}

TEST_F(DirectorBindingsTest, WinSizeInPixelsIsWinSizeTimesContentScale)
{
    for (const char* factor : {"1", "2", "0.5"}) {
        SCOPED_TRACE(factor);
        // The factors are powers of two, so the products are exact and can be compared with ==.
        EXPECT_TRUE(boolean(std::string("director:setContentScaleFactor(") + factor +
                            ") "
                            "local w, p, f = director:getWinSize(), director:getWinSizeInPixels(), "
                            "director:getContentScaleFactor() "
                            "return w.width > 0 and p.width == w.width * f and p.height == w.height * f"));
    }
    // The loop ends on 0.5, so the factor goes back to 1.
    director->setContentScaleFactor(1.0f);
}

TEST_F(DirectorBindingsTest, MatricesAreSixteenNumbers)
{
    EXPECT_TRUE(boolean("local m = director:getMatrix(0) return #m == 16"));
    // The 3, 4 and 5 make the matrix differ from its transpose, so rows and columns swapped on the
    // way would show. Whole numbers this small survive the trip through float unchanged.
    EXPECT_TRUE(boolean("local m = {1,0,0,0, 0,1,0,0, 0,0,1,0, 3,4,5,1} director:loadMatrix(0, m) "
                        "local back = director:getMatrix(0) "
                        "for i = 1, 16 do if back[i] ~= m[i] then return false end end return true"));
    // Three numbers are refused; the rest is not filled in from the identity.
    EXPECT_TRUE(endsWith(errorOf("director:loadMatrix(0, {1, 2, 3})"), invalidArguments("lua_fw_Director_loadMatrix")));
    EXPECT_TRUE(endsWith(errorOf("director:getMatrix()"), wrongCountText("fw.Director:getMatrix", 0, 1, " \n")));
}

TEST_F(DirectorBindingsTest, StackIndicesAndPopsStayInsideTheStacks)
{
    const char* m = "{1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}";
    // Model-view and its neighbours are stacks 0 to 2, so 2 runs and 3 is refused.
    // initProjectionMatrixStack(n) makes n projection stacks with indices 0 to n - 1: after 2,
    // index 1 works and index 2 does not, and after 0 none does. The last matrix of a stack cannot
    // be popped.
    const struct {
        std::string call;
        const char* binding; // nullptr: the call runs
    } cases[] = {
        {"director:popMatrix(0)", "lua_fw_Director_popMatrix"}, // its last matrix
        {"director:pushMatrix(0) director:popMatrix(0)", nullptr},
        {"director:pushMatrix(7)", "lua_fw_Director_pushMatrix"},
        {"director:popMatrix(-1)", "lua_fw_Director_popMatrix"},
        {"director:getMatrix(3)", "lua_fw_Director_getMatrix"},
        {std::string("director:multiplyMatrix(9, ") + m + ")", "lua_fw_Director_multiplyMatrix"},
        {"director:loadIdentityMatrix(2)", nullptr},
        {"director:initProjectionMatrixStack(0) director:pushProjectionMatrix(0)",
         "lua_fw_Director_pushProjectionMatrix"},
        {"director:initProjectionMatrixStack(0) director:getMatrix(1)", "lua_fw_Director_getMatrix"},
        {"director:initProjectionMatrixStack(0) director:loadProjectionIdentityMatrix(0)",
         "lua_fw_Director_loadProjectionIdentityMatrix"},
        {std::string("director:initProjectionMatrixStack(2) director:loadProjectionMatrix(") + m + ", 2)",
         "lua_fw_Director_loadProjectionMatrix"},
        {std::string("director:initProjectionMatrixStack(2) director:multiplyProjectionMatrix(") + m + ", 1)", nullptr},
        {"director:initProjectionMatrixStack(2) director:popProjectionMatrix(1)",
         "lua_fw_Director_popProjectionMatrix"},
        {"director:initProjectionMatrixStack(2) director:pushProjectionMatrix(1) director:popProjectionMatrix(1)",
         nullptr},
        {"director:initProjectionMatrixStack(17)", "lua_fw_Director_initProjectionMatrixStack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        if (c.binding) {
            // Where a case chains calls, the error has to name the last one, so the calls before
            // it must have run.
            EXPECT_TRUE(endsWith(error, invalidArguments(c.binding))) << error;
        } else {
            EXPECT_EQ(error, "");
        }
        // The cases leave none, one or two projection stacks behind, so each one hands a single
        // stack to the next.
        director->initProjectionMatrixStack(1);
    }
    // The push in the table had its pop and the refused calls changed nothing, so the depth is
    // back at 1.
    EXPECT_EQ(director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 1u);
}

TEST_F(DirectorBindingsTest, AnimationStopsAndStartsValidity)
{
    // Stopping makes the director invalid until startAnimation, which the next line relies on.
    EXPECT_TRUE(boolean("return rawequal(director:stopAnimation(), director) and not director:isValid()"));
    EXPECT_TRUE(boolean("director:startAnimation() return director:isValid()"));
    // The flag is kept in a local and switched off again before the chunk returns.
    EXPECT_TRUE(boolean("director:setDisplayStats(true) local on = director:isDisplayStats() "
                        "director:setDisplayStats(false) return on"));
}

TEST_F(DirectorBindingsTest, InitOnTheRunningDirectorAnswersTrueAndKeepsWhatRuns)
{
    // scene is a Lua global on purpose, so the chunk after init can compare it with the running
    // one.
    ASSERT_EQ(errorOf("scene = fw.Scene:create() director:runWithScene(scene) director:setAnimationInterval(0.25)"),
              "");
    // One frame is drawn first, so that there is a running scene for init to keep.
    director->drawScene();
    // The pointers and the frame count are noted before init. A director that built its services
    // afresh would fail the comparisons below.
    Scheduler* scheduler = director->getScheduler();
    ActionManager* actions = director->getActionManager();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    const unsigned int frames = director->getTotalFrames();
    ASSERT_NE(director->getRunningScene(), nullptr);

    EXPECT_TRUE(boolean("return director:init() == true"));
    EXPECT_TRUE(boolean("return rawequal(director:getRunningScene(), scene)"));
    EXPECT_EQ(director->getScheduler(), scheduler);
    EXPECT_EQ(director->getActionManager(), actions);
    EXPECT_EQ(director->getEventDispatcher(), dispatcher);
    EXPECT_EQ(director->getOpenGLView(), glview);
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    EXPECT_TRUE(endsWith(errorOf("director:init(1)"), wrongCountText("fw.Director:init", 1, 0, " \n")));
}

TEST_F(DirectorBindingsTest, ServicesAreNeverReplacedByNothing)
{
    Scheduler* scheduler = director->getScheduler();
    for (const char* name : {"setScheduler", "setActionManager", "setEventDispatcher"}) {
        SCOPED_TRACE(name);
        // nil raises an error that names the binding, and the service in place stays.
        EXPECT_TRUE(endsWith(errorOf(std::string("director:") + name + "(nil)"),
                             invalidArguments(std::string("lua_fw_Director_") + name)));
    }
    EXPECT_EQ(director->getScheduler(), scheduler);
    EXPECT_TRUE(boolean("return rawequal(director:getScheduler(), director:getScheduler())"));
    EXPECT_TRUE(endsWith(errorOf("view:renderScene(nil, nil)"), invalidArguments("lua_fw_GLView_renderScene")));
}

TEST_F(DirectorBindingsTest, GLViewStaticsAndVR)
{
    // The getter gives back the class table, not the attributes, so these are read on the native
    // side further down.
    EXPECT_TRUE(boolean("return rawequal(fw.GLView:getGLContextAttrs(), fw.GLView)"));
    EXPECT_TRUE(endsWith(errorOf("fw.GLView:getGLContextAttrs(1)"),
                         wrongCountText("fw.GLView:getGLContextAttrs", 1, 0, "\n ")));
    EXPECT_TRUE(endsWith(errorOf("view:setGLContextAttrs({})"), invalidArguments("lua_fw_GLView_setGLContextAttrs")));
    EXPECT_TRUE(
        endsWith(errorOf("fw.GLView:setGLContextAttrs()"), wrongCountText("fw.GLView:setGLContextAttrs", 0, 1, "\n ")));
    // The two refused setters left the attributes from SetUp in place.
    EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 24);
    // Here nil is a proper value: it means no VR, and the getter then answers nil.
    EXPECT_TRUE(boolean("return rawequal(view:setVR(nil), view) and view:getVR() == nil"));
}

TEST_F(DirectorBindingsTest, DesignResolutionPoliciesScaleAndRoundUp)
{
    // On the 600 by 400 frame a 500 by 400 design has the ratios 1.2 and 1. Policy 0 uses each for
    // its own axis, 1 takes the larger for both and 2 the smaller. Policy 3 keeps the design
    // height and works out the width, and 4 does the reverse.
    const struct {
        float width, height;
        int policy;
        float designWidth, designHeight;
        float scaleX, scaleY;
    } cases[] = {
        {500, 400, 0, 500, 400, 1.2f, 1.0f},
        {500, 400, 1, 500, 400, 1.2f, 1.2f},
        {500, 400, 2, 500, 400, 1.0f, 1.0f},
        // 600 / (400 / 333) is 499.5: the design width rounds up.
        {500, 333, 3, 500, 333, 400.0f / 333.0f, 400.0f / 333.0f},
        // 400 / (600 / 499) is 332.67: the design height rounds up.
        {499, 300, 4, 499, 333, 600.0f / 499.0f, 600.0f / 499.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.policy);
        // to_string writes a float with six decimals, as in 500.000000, which Lua reads as the
        // same number.
        const std::string set = "view:setDesignResolutionSize(" + std::to_string(c.width) + ", " +
                                std::to_string(c.height) + ", " + std::to_string(c.policy) + ") ";
        EXPECT_EQ(errorOf(set), "");
        EXPECT_EQ(number("return view:getResolutionPolicy()"), c.policy);
        EXPECT_EQ(number("return view:getDesignResolutionSize().width"), c.designWidth);
        EXPECT_EQ(number("return view:getDesignResolutionSize().height"), c.designHeight);
        EXPECT_NEAR(number("return view:getScaleX()"), c.scaleX, 1e-5);
        EXPECT_NEAR(number("return view:getScaleY()"), c.scaleY, 1e-5);
        const Rect& vp = glview->getViewPortRect();
        EXPECT_NEAR(number("return view:getViewPortRect().x"), vp.origin.x, 1e-4);
        // The viewport is the design size times the scale and may be larger than the frame: with
        // policy 1 its height is 400 * 1.2 = 480 on a frame of 400.
        EXPECT_NEAR(number("return view:getViewPortRect().width"), c.designWidth * c.scaleX, 1e-3);
        EXPECT_NEAR(number("return view:getViewPortRect().height"), c.designHeight * c.scaleY, 1e-3);
    }
}

TEST_F(DirectorBindingsTest, SceneCreationAndRender)
{
    EXPECT_TRUE(boolean("local s = fw.Scene:createWithSize({width = 100, height = 50}) "
                        "local size = s:getContentSize() return size.width == 100 and size.height == 50"));
    EXPECT_TRUE(endsWith(errorOf("fw.Scene:createWithSize(5)"), invalidArguments("lua_fw_Scene_createWithSize")));
    EXPECT_EQ(text("return tolua.type(fw.Scene:create())"), "fw.Scene");
    EXPECT_EQ(errorOf("return fw.Scene:create():getDefaultCamera()"), "");
    // new runs no init: the window size comes with init.
    EXPECT_EQ(text("return tolua.type(fw.Scene:new())"), "fw.Scene");
    // Without init the size stays 0, which sets new apart from create on the next line.
    EXPECT_EQ(number("return fw.Scene:new():getContentSize().width"), 0);
    EXPECT_EQ(number("return fw.Scene:create():getContentSize().width"), director->getWinSize().width);
    EXPECT_GT(director->getWinSize().width, 0);
    // No physics subsystem installs its worlds here.
    EXPECT_TRUE(isNil("return fw.Scene:create():getPhysicsWorld()"));
    EXPECT_EQ(errorOf("return fw.Scene:createWithPhysics()"), "");

    // The type name has to be known to tolua before a value is pushed under it.
    tolua_usertype(L(), "fw.Renderer");
    tolua_pushusertype(L(), director->getRenderer(), "fw.Renderer");
    lua_setglobal(L(), "renderer");
    let("scene", "fw.Scene:create()");
    let("m", "{1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}");
    EXPECT_TRUE(boolean("return scene:render(renderer, m) == scene"));
    // A trailing nil is taken as if the argument were left out, while a table in its place is
    // refused below.
    EXPECT_TRUE(boolean("return scene:render(renderer, m, nil) == scene"));
    EXPECT_TRUE(endsWith(errorOf("scene:render(renderer, m, {})"), wrongCountText("fw.Scene:render", 3, 2, " \n")));
    // The multi-view form's arrays have no Lua type: only nil reaches them,
    // as null arrays. The view count is kept to the director's eye stacks.
    EXPECT_TRUE(boolean("return scene:render(renderer, nil, nil, 1) == scene"));
    EXPECT_TRUE(boolean("return scene:render(renderer, nil, nil, 4000000000) == scene"));
    EXPECT_TRUE(
        endsWith(errorOf("scene:render(renderer, {}, nil, 1)"), wrongCountText("fw.Scene:render", 4, 2, " \n")));
    // Two arguments are the right number, yet the text complains of the count: a renderer that
    // does not convert ends in the same message, here with 2 on both sides.
    EXPECT_TRUE(endsWith(errorOf("scene:render(nil, m)"), wrongCountText("fw.Scene:render", 2, 2, " \n")));
    // The renders above, the one with the huge view count among them, left no extra matrix on the
    // first projection stack.
    EXPECT_EQ(director->getProjectionMatrixStackDepth(0), 1u);
}

} // namespace
} // namespace fw::test
