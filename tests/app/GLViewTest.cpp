// The GL view's geometry: resolution policies, the visible area, the view
// port, and scissor boxes in design units, on a real GL view.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "AppTestSupport.h"
#include "DirectorFixture.h"

namespace fw::test {
namespace {

// Checks how a GL view turns design units into pixels, mostly with a 500 x 400 design on a 600 x
// 400 frame, whose shapes differ so that the policies give different results.
// setDesignResolutionSize works out the scales and the view port rectangle; the view port and
// scissor calls build on both and so come after it. Later tests follow a density change to the
// surface and the frame it draws, and a VR renderer that the view owns. The last one leaves the
// fixture aside and resizes a real window.
class GLViewGeometry : public AppTest {
protected:
    // Set in the constructor because AppTest::SetUp reads both sizes when it creates the view.
    GLViewGeometry()
    {
        frameWidth = 600.0f;
        frameHeight = 400.0f;
    }
};

// The default tolerance covers float rounding; the scissor test passes a wider one for whole
// pixels. Failures are reported at the lines in here, so the loops name their case with
// SCOPED_TRACE.
void expectRect(const Rect& actual, float x, float y, float w, float h, float tolerance = 0.01f)
{
    EXPECT_NEAR(actual.origin.x, x, tolerance);
    EXPECT_NEAR(actual.origin.y, y, tolerance);
    EXPECT_NEAR(actual.size.width, w, tolerance);
    EXPECT_NEAR(actual.size.height, h, tolerance);
}

TEST_F(GLViewGeometry, CreatedViewTakesThePlatformViewSizeAsFrameAndDesign)
{
    EXPECT_EQ(glview->getFrameSize(), Size(600, 400));
    EXPECT_EQ(glview->getDesignResolutionSize(), Size(600, 400));
    // No design size has been given yet, so the frame size serves as both and no policy is in
    // force.
    EXPECT_EQ(glview->getResolutionPolicy(), ResolutionPolicy::UNKNOWN);
    EXPECT_TRUE(glview->isOpenGLReady());
    EXPECT_EQ(glview->getEAGLView(), eaglview);
    // Native views are laid on the platform view's own host.
    EXPECT_EQ(glview->getNativeViewLayer(), &eaglview->getNativeViewLayer());
}

TEST_F(GLViewGeometry, ResolutionPoliciesMapTheDesignOntoTheFrame)
{
    // The axis scales are 600 / 500 = 1.2 and 400 / 400 = 1. SHOW_ALL takes the smaller: 500 x 400
    // pixels, centred at x = (600 - 500) / 2 = 50. NO_BORDER takes the larger: 600 x 480, so y =
    // (400 - 480) / 2 = -40, and 400 / 1.2 = 333.33 design units of the height show, starting at
    // 40 / 1.2 = 33.33. FIXED_HEIGHT keeps scale 1 and widens the design to 600. EXACT_FIT scales
    // each axis by itself.
    const struct {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Rect viewPort;
        Size design;
        Size visibleSize;
        Vec2 visibleOrigin;
    } cases[] = {
        {ResolutionPolicy::SHOW_ALL, 1.0f, 1.0f, Rect(50, 0, 500, 400), Size(500, 400), Size(500, 400), Vec2(0, 0)},
        {ResolutionPolicy::NO_BORDER, 1.2f, 1.2f, Rect(0, -40, 600, 480), Size(500, 400), Size(500, 333.33f),
         Vec2(0, 33.33f)},
        {ResolutionPolicy::FIXED_HEIGHT, 1.0f, 1.0f, Rect(0, 0, 600, 400), Size(600, 400), Size(600, 400), Vec2(0, 0)},
        {ResolutionPolicy::EXACT_FIT, 1.2f, 1.0f, Rect(0, 0, 600, 400), Size(500, 400), Size(500, 400), Vec2(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        // The cases share one view but pass 500 x 400 afresh, so the width of 600 left by
        // FIXED_HEIGHT does not reach EXACT_FIT.
        glview->setDesignResolutionSize(500, 400, c.policy);
        EXPECT_EQ(glview->getResolutionPolicy(), c.policy);
        EXPECT_NEAR(glview->getScaleX(), c.scaleX, 1e-5);
        EXPECT_NEAR(glview->getScaleY(), c.scaleY, 1e-5);
        const Rect& vp = glview->getViewPortRect();
        expectRect(vp, c.viewPort.origin.x, c.viewPort.origin.y, c.viewPort.size.width, c.viewPort.size.height);
        EXPECT_EQ(glview->getDesignResolutionSize(), c.design);
        EXPECT_NEAR(glview->getVisibleSize().width, c.visibleSize.width, 0.01f);
        EXPECT_NEAR(glview->getVisibleSize().height, c.visibleSize.height, 0.01f);
        EXPECT_NEAR(glview->getVisibleOrigin().x, c.visibleOrigin.x, 0.01f);
        EXPECT_NEAR(glview->getVisibleOrigin().y, c.visibleOrigin.y, 0.01f);
        // The director's window is the design size, and GL draws the whole frame.
        EXPECT_EQ(director->getWinSize(), c.design);
        // Asked from GL itself, which needs a current context; entries 2 and 3 are the width and
        // height.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 600);
        EXPECT_EQ(viewport[3], 400);
    }
}

TEST_F(GLViewGeometry, FixedWidthGrowsTheDesignHeight)
{
    GLViewImpl* tall = GLViewImpl::createWithRect("tall", Rect(0, 0, 400, 600));
    ASSERT_NE(tall, nullptr);
    // The width decides: 400 / 400 = 1, and the design height grows from 500 to 600 / 1 = 600 to
    // fill the frame.
    tall->setDesignResolutionSize(400, 500, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_FLOAT_EQ(tall->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(tall->getScaleY(), 1.0f);
    EXPECT_EQ(tall->getDesignResolutionSize(), Size(400, 600));
    // Goes back to the fixture's surface after the work with a second view.
    eaglview->makeCurrent();
}

TEST_F(GLViewGeometry, ADesignSizeWithAZeroSideChangesNothing)
{
    glview->setDesignResolutionSize(500, 400, ResolutionPolicy::NO_BORDER);
    // Each of these two calls is refused as a whole: policy, scales and view port keep the
    // NO_BORDER values, although the other side and the policy passed are valid.
    glview->setDesignResolutionSize(0, 400, ResolutionPolicy::SHOW_ALL);
    glview->setDesignResolutionSize(500, 0, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(glview->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(glview->getDesignResolutionSize(), Size(500, 400));
    EXPECT_FLOAT_EQ(glview->getScaleX(), 1.2f);
    expectRect(glview->getViewPortRect(), 0, -40, 600, 480);
}

TEST_F(GLViewGeometry, OnlyTheFirstFrameSizeBecomesTheDesignSize)
{
    GLViewImpl* view = GLViewImpl::createWithRect("sized", Rect(0, 0, 100, 50));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(100, 50));
    // Creation has already given the first frame size, 100 x 50. This second one changes the frame
    // and leaves the design size alone.
    view->setFrameSize(300, 200);
    EXPECT_EQ(view->getFrameSize(), Size(300, 200));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(100, 50));
    eaglview->makeCurrent();
}

TEST_F(GLViewGeometry, ViewPortInPointsBecomesTheCamerasDefaultInPixels)
{
    glview->setDesignResolutionSize(500, 400, ResolutionPolicy::SHOW_ALL);
    // With SHOW_ALL the scale is 1 and the view port starts at x = 50, so x becomes 10 * 1 + 50 =
    // 60. The result goes to the camera's static default, where the test reads it.
    glview->setViewPortInPoints(10, 20, 100, 50);
    const CameraViewport& vp = Camera::getDefaultViewport();
    EXPECT_FLOAT_EQ(vp.x, 60.0f);
    EXPECT_FLOAT_EQ(vp.y, 20.0f);
    EXPECT_FLOAT_EQ(vp.width, 100.0f);
    EXPECT_FLOAT_EQ(vp.height, 50.0f);
}

TEST_F(GLViewGeometry, ScissorRoundTripsUpToIntegerRounding)
{
    const ResolutionPolicy policies[] = {ResolutionPolicy::SHOW_ALL, ResolutionPolicy::NO_BORDER,
                                         ResolutionPolicy::EXACT_FIT};
    for (ResolutionPolicy policy : policies) {
        SCOPED_TRACE(static_cast<int>(policy));
        glview->setDesignResolutionSize(500, 400, policy);
        // Fractions make the truncation show. Under NO_BORDER x becomes 13.7 * 1.2 + 0 = 16.44,
        // which GL holds as 16 and which reads back as 16 / 1.2 = 13.33.
        const Rect in(13.7f, 21.3f, 99.9f, 45.5f);
        glview->setScissorInPoints(in.origin.x, in.origin.y, in.size.width, in.size.height);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        const Rect& vp = glview->getViewPortRect();
        EXPECT_EQ(box[0], static_cast<GLint>(in.origin.x * glview->getScaleX() + vp.origin.x));
        EXPECT_EQ(box[2], static_cast<GLint>(in.size.width * glview->getScaleX()));
        // One pixel of truncation is at most 1/scale design units.
        const float tolerance = 1.0f / glview->getScaleY() + 1e-3f;
        // The Y scale is never the larger one here (1, 1.2 and 1), so the tolerance taken from it,
        // 1.001 or 0.834 units, is wide enough for X too.
        expectRect(glview->getScissorRect(), in.origin.x, in.origin.y, in.size.width, in.size.height, tolerance);
    }
    // Switched straight in GL, so isScissorEnabled has to report the GL state and not a flag kept
    // by the view.
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(glview->isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(glview->isScissorEnabled());
}

TEST_F(GLViewGeometry, RetinaIsExactlyTwiceTheDensity)
{
    // 3 is denser still and yet answers false: the comparison is with 2 itself, not with 2 and up.
    const struct {
        float factor;
        bool retina;
    } cases[] = {{1.0f, false}, {2.0f, true}, {3.0f, false}};
    for (const auto& c : cases) {
        eaglview->setContentScaleFactor(c.factor);
        EXPECT_FLOAT_EQ(glview->getContentScaleFactor(), c.factor);
        EXPECT_EQ(glview->isRetinaDisplay(), c.retina) << c.factor;
    }
    // The surface follows the density: 600 x 400 points at 3 pixels each.
    EXPECT_EQ(eaglview->getWidth(), 1800);
    EXPECT_EQ(eaglview->getSurfaceSize(), Size(1800, 1200));
}

TEST_F(GLViewGeometry, ContentScaleFactorSetsBothScalesAndLaysTheSurfaceOut)
{
    // Taken before the call, because the frame is drawn inside setContentScaleFactor, without a
    // tick of the driver.
    const unsigned int drawn = director->getTotalFrames();
    EXPECT_TRUE(glview->setContentScaleFactor(2.0f));
    EXPECT_FLOAT_EQ(glview->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(glview->getScaleY(), 2.0f);
    // The platform view keeps its own density; its layout drew a frame.
    EXPECT_FLOAT_EQ(glview->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(director->getTotalFrames(), drawn + 1);
}

TEST_F(GLViewGeometry, AStoppedDirectorLeavesTheSurfaceAsItWas)
{
    director->stopAnimation();
    const unsigned int drawn = director->getTotalFrames();
    // The factor is accepted while the director is stopped, but the surface is not resized and no
    // frame is drawn.
    eaglview->setContentScaleFactor(2.0f);
    EXPECT_EQ(eaglview->getSurfaceSize(), Size(600, 400));
    EXPECT_EQ(director->getTotalFrames(), drawn);
    director->startAnimation();
    // The stored factor takes effect with this layout: 600 x 400 at 2 gives 1200 x 800, along with
    // one frame.
    eaglview->layoutSubviews();
    EXPECT_EQ(eaglview->getSurfaceSize(), Size(1200, 800));
    EXPECT_EQ(director->getTotalFrames(), drawn + 1);
}

// Counts the calls that a view makes to its renderer. The deletion count lies outside the object,
// because it is read after the object is gone.
class CountingVR : public VRIRenderer {
public:
    explicit CountingVR(int* deleted) : _deleted(deleted) {}
    ~CountingVR() override { ++*_deleted; }
    void setup(GLView* view) override { setupView = view; }
    void cleanup() override { ++cleanups; }
    void render(ViewScene&) override { ++renders; }
    GLView* setupView = nullptr;
    int cleanups = 0;
    int renders = 0;

private:
    int* _deleted;
};

TEST_F(GLViewGeometry, AnInstalledVRRendererDrawsAndIsDeletedWhenReplaced)
{
    int deleted = 0;
    auto* first = new CountingVR(&deleted);
    // The view takes ownership, so the test does not delete the renderer and must not touch first
    // once it has been replaced.
    glview->setVR(first);
    EXPECT_EQ(first->setupView, glview);
    glview->setVR(first); // the same one: nothing happens
    // Had the repeated setVR deleted the renderer, this draw would reach a dead object.
    Director::renderScene(glview, nullptr, director->getRenderer());
    EXPECT_EQ(first->renders, 1);
    glview->setVR(nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(glview->getVR(), nullptr);
}

// A window that changes size hands the GL view its new drawable size, and
// the design resolution is worked out again. Needs a display (Xvfb will do).
TEST(GLViewWindow, AResizedWindowResizesTheGLView)
{
    if (!host::GLContext::displayAvailable()) {
        GTEST_SKIP() << "No display (DISPLAY unset): window mode not exercised";
    }
    TestApp app;
    FWEAGLView::HostOptions options;
    options.windowed = true;
    // The host options are static and apply to views created afterwards, so they are set just
    // before the creation and put back right after it, ahead of the null check. Otherwise a later
    // test's view would ask for a window too.
    FWEAGLView::setHostOptions(options);
    GLViewImpl* glview = GLViewImpl::createWithRect("window", Rect(0, 0, 320, 200));
    FWEAGLView::setHostOptions(FWEAGLView::HostOptions());
    ASSERT_NE(glview, nullptr);
    auto* eaglview = static_cast<FWEAGLView*>(glview->getEAGLView());
    // Asking for a window does not guarantee one, so the surface is asked what it became.
    if (!eaglview->surface().isWindowed()) {
        GTEST_SKIP() << "The window could not be opened";
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(glview);
    // Set before the resize, so there is a design size and policy to apply again. At 640 x 400 the
    // SHOW_ALL scale comes to 640 / 160 = 4.
    glview->setDesignResolutionSize(160, 100, ResolutionPolicy::SHOW_ALL);

    eaglview->surface().setFrameSize(640, 400);
    // Compared with the size the platform view reports and not with 640 x 400, since a window
    // manager may grant another size.
    EXPECT_EQ(glview->getFrameSize(), Size(eaglview->getWidth(), eaglview->getHeight()));
    EXPECT_EQ(glview->getDesignResolutionSize(), Size(160, 100));
    EXPECT_FLOAT_EQ(glview->getScaleX(), glview->getFrameSize().width / 160.0f);

    // No AppTest teardown follows here, so the test makes the context current and then purges the
    // director itself, in the same order.
    eaglview->makeCurrent();
    purgeDirector();
}

} // namespace
} // namespace fw::test
