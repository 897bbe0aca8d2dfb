// The GL view's surface: the formats the GL context attributes choose, the
// buffers the platform view allocates with them, and a failing context.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "plat/ScreenSettings.h"
#include "platform/linux-host/SurfaceFormats.h"

namespace fw::test {
namespace {

// Works without the app fixture and creates its own views. The context attributes and host options
// are static, so the fixture puts them back after each test.
class SurfaceFormatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!glAvailable(&why)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        // Taken before a test changes anything, so that TearDown() can restore the attributes for
        // the tests that follow.
        saved = GLView::getGLContextAttrs();
    }
    void TearDown() override
    {
        GLView::setGLContextAttrs(saved);
        FWEAGLView::setHostOptions(FWEAGLView::HostOptions());
        // No main loop runs in these tests, so the autoreleased objects they created are released
        // by clearing the pool here.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    static void setAttrs(int r, int g, int b, int a, int depth, int stencil)
    {
        // Filled by position, so the arguments have to stay in the order red, green, blue, alpha,
        // depth, stencil.
        GLContextAttrs attrs = {r, g, b, a, depth, stencil};
        GLView::setGLContextAttrs(attrs);
    }

    // What the bound frame buffer has attached as `attachment`: the render
    // buffer name, or 0.
    static GLint attached(GLenum attachment)
    {
        // The type is asked first because ES 2.0 reports an error when the name of an empty
        // attachment is queried. Such an error would stay pending and spoil the glGetError() check
        // at the end of a frame.
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_RENDERBUFFER) {
            return 0;
        }
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return name;
    }

    GLContextAttrs saved = {};
};

// The converted formats are static and survive from one convertAttrs() call to the next. The steps
// therefore build on each other, and their order matters.
TEST_F(SurfaceFormatsTest, ContextAttributesChooseTheFormatsAndKeepThemForOtherCombinations)
{
    setAttrs(5, 6, 5, 0, 0, 0);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0u);

    setAttrs(8, 8, 8, 8, 24, 8);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), host::kColorFormatRGBA8);
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0x88F0u);

    // Neither half matches a known combination: both stay.
    setAttrs(8, 8, 8, 0, 16, 0);
    // Both formats must still be those of the 8, 8, 8, 8, 24, 8 step above; an unmatched
    // combination does not fall back to a default.
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), host::kColorFormatRGBA8);
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0x88F0u);

    // Each half on its own.
    setAttrs(5, 6, 5, 0, 24, 0);
    GLViewImpl::convertAttrs();
    // Colour goes back to 565 while the depth format reads as before, so one half can change
    // without the other.
    EXPECT_EQ(GLViewImpl::getPixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0x88F0u);
}

TEST_F(SurfaceFormatsTest, SurfaceBuffersFollowTheFormats)
{
    // Each row pairs the two requested formats with what GL must then report: the colour buffer's
    // internal format and whether depth and stencil are attached. The rows cover both attached,
    // depth alone and neither.
    const struct {
        const char* pixelFormat;
        unsigned depthFormat;
        GLint colorInternal;
        bool depth;
        bool stencil;
    } cases[] = {
        {"EAGLColorFormatRGBA8", 0x88F0, 0x8058, true, true},
        {"EAGLColorFormat565", 0x81A5, 0x8D62, true, false},
        {"EAGLColorFormatRGBA8", 0, 0x8058, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelFormat + std::string(" ") + std::to_string(c.depthFormat));
        FWEAGLView* view = FWEAGLView::viewWithFrame(Rect(0, 0, 64, 32), c.pixelFormat, c.depthFormat);
        ASSERT_NE(view, nullptr);
        // GL calls act on the current context, so every query below depends on this view's context
        // being the current one.
        ASSERT_TRUE(view->makeCurrent());
        EXPECT_EQ(view->getWidth(), 64);
        EXPECT_EQ(view->getHeight(), 32);
        EXPECT_EQ(view->getSurfaceSize(), Size(64, 32));
        host::SurfaceRenderer& renderer = view->surface().renderer();
        // attached() reads whichever frame buffer is bound, so the view's own has to be bound
        // before it is used.
        glBindFramebuffer(GL_FRAMEBUFFER, renderer.defaultFramebuffer());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(attached(GL_COLOR_ATTACHMENT0), static_cast<GLint>(renderer.colorRenderbuffer()));
        // The parameter query likewise reads the bound render buffer and takes no name.
        glBindRenderbuffer(GL_RENDERBUFFER, renderer.colorRenderbuffer());
        GLint internal = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &internal);
        EXPECT_EQ(internal, c.colorInternal);
        const GLint depthName = attached(GL_DEPTH_ATTACHMENT);
        EXPECT_EQ(depthName != 0, c.depth);
        EXPECT_EQ(attached(GL_STENCIL_ATTACHMENT) != 0, c.stencil);
        if (c.stencil) {
            EXPECT_EQ(attached(GL_STENCIL_ATTACHMENT), depthName); // one buffer for both
        }
        // A frame ends without GL errors, discarding depth where GL can.
        view->swapBuffers();
        // Covers the swap and the queries above it too, since GL keeps an error until it is read.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The test never calls convertAttrs() itself, so finding the new formats on the view shows that
// createWithRect() converts them before it builds the view.
TEST_F(SurfaceFormatsTest, CreateWithRectUsesTheConvertedFormatsAndTakesMultipleTouches)
{
    setAttrs(8, 8, 8, 8, 24, 8);
    GLViewImpl* glview = GLViewImpl::createWithRect("formats", Rect(0, 0, 40, 30));
    ASSERT_NE(glview, nullptr);
    auto* view = static_cast<FWEAGLView*>(glview->getEAGLView());
    EXPECT_EQ(view->getPixelFormat(), host::kColorFormatRGBA8);
    EXPECT_EQ(view->getDepthFormat(), 0x88F0u);
    EXPECT_FALSE(view->isMultiSampling());
    EXPECT_TRUE(view->isMultipleTouchEnabled());
    EXPECT_EQ(glview->getFrameSize(), Size(40, 30));
}

// The request for four samples is kept and can be read back, while the view reports no
// multisampling and the renderer has no separate multisample frame buffer (name 0).
TEST_F(SurfaceFormatsTest, MultisamplingIsRecordedButTheSurfaceDrawsWithoutIt)
{
    FWEAGLView* view = FWEAGLView::viewWithFrame(Rect(0, 0, 16, 16), host::kColorFormatRGBA8, 0x88F0, false, true, 4);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isMultiSampling());
    EXPECT_EQ(view->surface().renderer().msaaFramebuffer(), 0u);
    EXPECT_EQ(view->surface().getRequestedSamples(), 4u);
}

// A context factory that returns null simulates a machine without ES 2.0. The failure has to come
// back as null through both layers, the view and the GLViewImpl around it.
TEST_F(SurfaceFormatsTest, NoContextMeansNoViewAndTheRequiredMessage)
{
    FWEAGLView::HostOptions options;
    options.contextFactory = [](const host::SurfaceConfig&, std::string* error) {
        *error = "no ES 2.0 here";
        return std::unique_ptr<host::GLContext>();
    };
    // The options must be set before the view is created, because the factory is used during
    // creation.
    FWEAGLView::setHostOptions(options);
    LogCapture log;
    EXPECT_EQ(FWEAGLView::viewWithFrame(Rect(0, 0, 8, 8)), nullptr);
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(LogCapture::lines().empty());
    // Matched exactly, with a letter O after the point. Only the last line is compared, so other
    // messages may come before it.
    EXPECT_EQ(LogCapture::lines().back(), "OpenGL ES 2.O is required.");
    EXPECT_EQ(GLViewImpl::createWithRect("none", Rect(0, 0, 8, 8)), nullptr);
    EXPECT_EQ(GLViewImpl::createWithEAGLView(nullptr), nullptr);
}

// create() takes no rectangle, so the size has to come from the host's screen.
TEST_F(SurfaceFormatsTest, FullScreenViewsTakeTheMainScreenSize)
{
    FWEAGLView::HostOptions options;
    options.screenSize = Size(320, 200);
    FWEAGLView::setHostOptions(options);
    GLViewImpl* glview = GLViewImpl::create("screen");
    ASSERT_NE(glview, nullptr);
    EXPECT_EQ(glview->getFrameSize(), Size(320, 200));
}

// With a scale of 2 the point (25, 10) becomes (50, 20). For a rectangle both origin and size are
// scaled: 30 x 20 becomes 60 x 40.
TEST_F(SurfaceFormatsTest, ViewPointsConvertToSurfacePixels)
{
    FWEAGLView* view = FWEAGLView::viewWithFrame(Rect(0, 0, 100, 50));
    ASSERT_NE(view, nullptr);
    view->setContentScaleFactor(2.0f);
    EXPECT_EQ(view->convertPointFromViewToSurface(Vec2(25, 10)), Vec2(50, 20));
    const Rect r = view->convertRectFromViewToSurface(Rect(10, 5, 30, 20));
    EXPECT_EQ(r.origin, Vec2(20, 10));
    EXPECT_EQ(r.size, Size(60, 40));
}

TEST_F(SurfaceFormatsTest, NewViewsTakeTheScreenScaleOfTheHost)
{
    plat::ScreenSettings::setScale(2.0f);
    GLViewImpl* glview = GLViewImpl::createWithRect("dense", Rect(0, 0, 50, 40));
    // Put back before the assert, which leaves the test when it fails and would let the scale of 2
    // leak into later tests. The view keeps the scale it took at creation, as the checks below
    // show.
    plat::ScreenSettings::setScale(0.0f);
    ASSERT_NE(glview, nullptr);
    EXPECT_FLOAT_EQ(glview->getContentScaleFactor(), 2.0f);
    EXPECT_TRUE(glview->isRetinaDisplay());
    // The frame size is in pixels: points times the scale.
    EXPECT_EQ(glview->getFrameSize(), Size(100, 80));
}

} // namespace
} // namespace fw::test
