/*
 * Creates real surface views, mostly headless, and checks them through GL itself: which
 * framebuffer is bound, what is attached to it and which pixels come back. The small helpers query
 * whatever the current context has bound, so a view must be made first and its framebuffer bound
 * before attachments are read. Later tests cover resizing and its hooks, then the paths for a
 * failed context, multisampling and window mode. Tests that need GL skip themselves when EGL gives
 * no context.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "HostTestSupport.h"
#include "platform/linux-host/SurfaceView.h"

using namespace fw::host;
using fw::host::test::LogCapture;

namespace {

// A depth of 0 asks for no depth buffer. Fields not set here, such as the scale and window mode,
// keep the defaults of the config.
SurfaceConfig headless(float width, float height, const char* color = kColorFormatRGBA8, unsigned depth = 0)
{
    SurfaceConfig config;
    config.width = width;
    config.height = height;
    config.pixelFormat = color;
    config.depthFormat = depth;
    return config;
}

// A type of GL_NONE means nothing is attached, and the name then stays 0.
struct Attachment {
    GLint type = GL_NONE;
    GLint name = 0;
};

// Reads the framebuffer bound at the time of the call, so the caller has to bind the right one
// first.
Attachment attachmentOf(GLenum point)
{
    Attachment a;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &a.type);
    // In ES 2.0, asking for the name of an empty attachment raises a GL error, which would fail
    // the later glGetError checks.
    if (a.type != GL_NONE) {
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &a.name);
    }
    return a;
}

// Leaves the given renderbuffer bound; the framebuffer binding is not touched.
GLint renderbufferParam(GLuint renderbuffer, GLenum param)
{
    GLint value = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, param, &value);
    return value;
}

// RGBA of the pixel at column x of row y, rows counted from the top.
std::array<unsigned char, 4> pixelAt(const FramePixels& frame, int x, int y)
{
    // Rows are packed without padding, four bytes a pixel. In a frame 8 wide, pixel (2, 1) starts
    // at (1 * 8 + 2) * 4 = 40.
    const unsigned char* p = frame.rgba.data() + (static_cast<size_t>(y) * frame.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(SurfaceView, MakesAnES2ContextWithTheSurfaceFramebufferBound)
{
    FW_REQUIRE_GL();
    auto view = SurfaceView::create(headless(64, 32, kColorFormatRGBA8, kGLDepth24Stencil8));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isContextCurrent());
    EXPECT_FALSE(view->isWindowed());
    // Compares only the first ten characters, because the version and driver text after them
    // differ between machines.
    EXPECT_EQ(std::strncmp(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "OpenGL ES ", 10), 0);

    EXPECT_EQ(view->getWidth(), 64);
    EXPECT_EQ(view->getHeight(), 32);
    EXPECT_EQ(view->getSurfaceWidth(), 64);
    EXPECT_EQ(view->getSurfaceHeight(), 32);

    // The engine takes whatever is bound after start-up as its default frame buffer.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), view->renderer().defaultFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(view->isDiscardFramebufferSupported(), hasGLExtension("GL_EXT_discard_framebuffer"));
    // Extension names match whole words only (Mesa lists GL_OES_depth24 and GL_OES_depth_texture).
    EXPECT_TRUE(hasGLExtension("GL_OES_depth24"));
    EXPECT_FALSE(hasGLExtension("GL_OES_depth"));
    EXPECT_FALSE(hasGLExtension(""));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One requested pair of formats and what GL must report for it. An unknown colour name is expected
// to fall back to RGBA8.
struct FormatCase {
    const char* color;
    unsigned depth;
    GLint colorInternalFormat;
    bool depthAttached;
    bool stencilAttached;
};

TEST(SurfaceView, AllocatesColourAndDepthBuffersByFormat)
{
    FW_REQUIRE_GL();
    const FormatCase cases[] = {
        {kColorFormatRGB565, 0, GL_RGB565, false, false},
        {kColorFormatRGBA8, 0, GL_RGBA8_OES, false, false},
        {kColorFormatRGBA8, GL_DEPTH_COMPONENT16, GL_RGBA8_OES, true, false},
        {kColorFormatRGB565, GL_DEPTH24_STENCIL8_OES, GL_RGB565, true, true},
        {"some other name", GL_DEPTH24_STENCIL8_OES, GL_RGBA8_OES, true, true},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << " depth 0x" << std::hex << c.depth);
        auto view = SurfaceView::create(headless(16, 8, c.color, c.depth));
        ASSERT_NE(view, nullptr);
        SurfaceRenderer& r = view->renderer();
        EXPECT_EQ(renderbufferParam(r.colorRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT), c.colorInternalFormat);
        // Needed before the status check and attachmentOf below, which both look at the bound
        // framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, r.defaultFramebuffer());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        Attachment colour = attachmentOf(GL_COLOR_ATTACHMENT0);
        EXPECT_EQ(colour.type, GL_RENDERBUFFER);
        EXPECT_EQ(static_cast<GLuint>(colour.name), r.colorRenderbuffer());

        Attachment depth = attachmentOf(GL_DEPTH_ATTACHMENT);
        Attachment stencil = attachmentOf(GL_STENCIL_ATTACHMENT);
        EXPECT_EQ(depth.type != GL_NONE, c.depthAttached);
        EXPECT_EQ(stencil.type != GL_NONE, c.stencilAttached);
        if (c.depthAttached) {
            EXPECT_NE(r.depthBuffer(), 0u);
            EXPECT_EQ(static_cast<GLuint>(depth.name), r.depthBuffer());
            EXPECT_EQ(renderbufferParam(r.depthBuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT), static_cast<GLint>(c.depth));
            EXPECT_EQ(renderbufferParam(r.depthBuffer(), GL_RENDERBUFFER_WIDTH), 16);
        } else {
            EXPECT_EQ(r.depthBuffer(), 0u);
        }
        if (c.stencilAttached) {
            // A packed depth and stencil format uses one renderbuffer, attached at both points, so
            // the names must be equal.
            EXPECT_EQ(stencil.name, depth.name);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(SurfaceView, ReadPixelsGivesTheClearedFrameTopRowFirst)
{
    FW_REQUIRE_GL();
    for (const char* color : {kColorFormatRGBA8, kColorFormatRGB565}) {
        SCOPED_TRACE(color);
        auto view = SurfaceView::create(headless(8, 4, color, GL_DEPTH24_STENCIL8_OES));
        ASSERT_NE(view, nullptr);
        // Colours every format holds exactly.
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // GL's row 0 is the bottom one: paint it alone.
        glEnable(GL_SCISSOR_TEST);
        // Scissoring limits glClear to the given box, here the full width and one row. It is
        // switched off again so that it cannot clip later drawing.
        glScissor(0, 0, 8, 1);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);

        FramePixels frame;
        ASSERT_TRUE(view->readPixels(frame));
        ASSERT_EQ(frame.width, 8);
        ASSERT_EQ(frame.height, 4);
        ASSERT_EQ(frame.rgba.size(), 8u * 4u * 4u);
        using Px = std::array<unsigned char, 4>;
        // Rows 0 to 2 keep the first clear colour. The green row, which is GL's row 0, must come
        // out as row 3, which proves that readPixels turns the image over.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(pixelAt(frame, x, y), (Px{255, 0, 255, 255})) << x << "," << y;
            }
        }
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(pixelAt(frame, x, 3), (Px{0, 255, 0, 255})) << x;
        }

        // Ending the frame discards only depth: the colour is still there to read.
        view->swapBuffers();
        FramePixels after;
        ASSERT_TRUE(view->readPixels(after));
        // Compares the whole buffer, so a swap that changed even one pixel would show.
        EXPECT_EQ(after.rgba, frame.rgba);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(SurfaceView, ReadPixelsAndSwapKeepTheEngineFramebufferBound)
{
    FW_REQUIRE_GL();
    auto view = SurfaceView::create(headless(4, 4, kColorFormatRGBA8, GL_DEPTH_COMPONENT16));
    ASSERT_NE(view, nullptr);
    // Stands for a framebuffer of the engine's own. It has no attachments, so reading from it by
    // mistake could not give a frame.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    FramePixels frame;
    EXPECT_TRUE(view->readPixels(frame));
    view->swapBuffers();
    // Resizing also works on the surface's framebuffer, so like the read and the swap before it,
    // it must put the caller's binding back. One check after the three calls is enough, as a wrong
    // binding left by one would be kept by the next.
    view->setFrameSize(6, 6);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);
}

TEST(SurfaceView, LayoutResizesTheBuffersToPointsTimesScale)
{
    FW_REQUIRE_GL();
    auto view = SurfaceView::create(headless(10, 10, kColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES));
    ASSERT_NE(view, nullptr);
    SurfaceRenderer& r = view->renderer();

    view->setFrameSize(20, 12);
    EXPECT_EQ(view->getWidth(), 20);
    EXPECT_EQ(view->getHeight(), 12);
    EXPECT_EQ(renderbufferParam(r.colorRenderbuffer(), GL_RENDERBUFFER_WIDTH), 20);
    EXPECT_EQ(renderbufferParam(r.depthBuffer(), GL_RENDERBUFFER_HEIGHT), 12);

    // The frame stays 20 by 12 points, so the scale alone makes the buffers 40 by 24 pixels.
    view->setContentScaleFactor(2.0f);
    EXPECT_EQ(view->getWidth(), 40);
    EXPECT_EQ(view->getSurfaceWidth(), 40);
    EXPECT_EQ(view->getSurfaceHeight(), 24);
    EXPECT_EQ(renderbufferParam(r.depthBuffer(), GL_RENDERBUFFER_WIDTH), 40);
    FramePixels frame;
    ASSERT_TRUE(view->readPixels(frame));
    EXPECT_EQ(frame.width, 40);
    EXPECT_EQ(frame.height, 24);

    // Points are cut to whole points before scaling, the product to whole pixels.
    view->setContentScaleFactor(1.5f);
    // 33.9 is cut to 33, and 33 * 1.5 = 49.5 is cut to 49; scaling first would give 50. The height
    // goes from 10.5 to 10 and then to 15.
    view->setFrameSize(33.9f, 10.5f);
    EXPECT_EQ(view->getWidth(), 49);
    EXPECT_EQ(view->getHeight(), 15);
    EXPECT_EQ(view->getSurfaceWidth(), 49);

    // Unusable factors are ignored.
    view->setContentScaleFactor(0.0f);
    view->setContentScaleFactor(-1.0f);
    // Zero or a negative scale would leave the buffers without a usable size, so the last good
    // factor stays.
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 1.5f);
    glBindFramebuffer(GL_FRAMEBUFFER, r.defaultFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST(SurfaceView, LayoutHooksCanVetoAndFollowTheResize)
{
    FW_REQUIRE_GL();
    auto view = SurfaceView::create(headless(10, 10));
    ASSERT_NE(view, nullptr);
    bool allow = false;
    int laidOut = 0;
    // The first hook is asked before the layout and can refuse it; the second runs only after a
    // layout that took place.
    view->setLayoutHooks([&] { return allow; }, [&] { ++laidOut; });
    view->setFrameSize(30, 30);
    EXPECT_EQ(view->getSurfaceWidth(), 10);
    EXPECT_EQ(laidOut, 0);
    allow = true;
    // The refused frame size was remembered, so a plain layout without a new size now brings the
    // surface to 30.
    view->layoutSubviews();
    EXPECT_EQ(view->getSurfaceWidth(), 30);
    EXPECT_EQ(laidOut, 1);
}

TEST(SurfaceView, FailsWithTheRequiredMessageWhenNoContextCanBeMade)
{
    // The capture has to exist before create runs, as the lines checked below are logged during
    // that call.
    LogCapture log;
    SurfaceConfig config = headless(8, 8);
    // The factory takes the place of EGL and fails on purpose, so this test needs no GL and does
    // not skip.
    config.contextFactory = [](const SurfaceConfig&, std::string* error) -> std::unique_ptr<GLContext> {
        *error = "eglInitialize failed (EGL error 0x3001)";
        return nullptr;
    };
    EXPECT_EQ(SurfaceView::create(config), nullptr);
    const auto& lines = LogCapture::lines();
    ASSERT_FALSE(lines.empty());
    // The text must match character by character, including the letter O after the dot. It comes
    // last, while the factory's own reason only has to appear somewhere in the log.
    EXPECT_EQ(lines.back(), "OpenGL ES 2.O is required.");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "eglInitialize failed (EGL error 0x3001)"), lines.end());
}

TEST(SurfaceView, MultisamplingRequestIsRecordedButDrawnWithoutSamples)
{
    FW_REQUIRE_GL();
    SurfaceConfig config = headless(8, 8, kColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES);
    config.multiSampling = true;
    config.numberOfSamples = 4;
    auto view = SurfaceView::create(config);
    ASSERT_NE(view, nullptr);
    // The request is accepted and the sample count can be read back, but no multisample buffers
    // are made, so drawing goes straight to the surface.
    EXPECT_FALSE(view->isMultiSampling());
    EXPECT_EQ(view->getRequestedSamples(), 4u);
    EXPECT_EQ(view->renderer().msaaFramebuffer(), 0u);
    EXPECT_EQ(view->renderer().msaaColorbuffer(), 0u);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    FramePixels frame;
    ASSERT_TRUE(view->readPixels(frame));
    // Index 2 is the blue byte of the first pixel, matching the blue clear above.
    EXPECT_EQ(frame.rgba[2], 255);
}

TEST(SurfaceView, AskingForAWindowWithoutADisplayDrawsHeadless)
{
    FW_REQUIRE_GL();
    // Hide any display this run has; put it back afterwards.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name)) {
            // The value is stored as a string before unsetenv, because the pointer from getenv
            // need not stay valid after the environment changes.
            saved.emplace_back(name, value);
            unsetenv(name);
        }
    }
    LogCapture log;
    SurfaceConfig config = headless(16, 16);
    config.windowed = true;
    auto view = SurfaceView::create(config);
    // Restored before the first assertion, since a failing ASSERT leaves the test at once and
    // later tests would then find no display.
    for (const auto& [name, value] : saved) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isWindowed());
    EXPECT_EQ(view->getSurfaceWidth(), 16);
    ASSERT_FALSE(LogCapture::lines().empty());
    // rfind with position 0 can match only at the start, so this asks whether the first line
    // begins with the prefix. The reason after it may vary.
    EXPECT_EQ(LogCapture::lines().front().rfind("No window: ", 0), 0u);
}

TEST(SurfaceView, WindowShowsTheSurfaceWhenADisplayExists)
{
    FW_REQUIRE_GL();
    if (!GLContext::displayAvailable()) {
        GTEST_SKIP() << "No display (DISPLAY unset): window mode not exercised";
    }
    SurfaceConfig config = headless(64, 48, kColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES);
    config.windowed = true;
    auto view = SurfaceView::create(config);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isWindowed());
    EXPECT_EQ(view->getWidth(), 64);
    EXPECT_EQ(view->getHeight(), 48);
    // Window mode needs this entry point to be loaded; the headless tests do not ask for it.
    ASSERT_NE(view->renderer().extensions().blitFramebuffer, nullptr);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Showing the frame in the window must end with the surface's framebuffer bound again, as the
    // engine goes on drawing into it.
    EXPECT_EQ(static_cast<GLuint>(bound), view->renderer().defaultFramebuffer());
    FramePixels frame;
    ASSERT_TRUE(view->readPixels(frame));
    // The colour must still be in the surface after the swap; index 0 is the red byte of the first
    // pixel.
    EXPECT_EQ(frame.rgba[0], 255);
    view->pollEvents();
    EXPECT_FALSE(view->shouldClose());

    view->setFrameSize(80, 60);
    // Handles the events that the resize may have caused, so the sizes below must hold after the
    // window system has answered too.
    view->pollEvents();
    EXPECT_EQ(view->getWidth(), 80);
    EXPECT_EQ(view->getSurfaceHeight(), 60);
}

} // namespace
