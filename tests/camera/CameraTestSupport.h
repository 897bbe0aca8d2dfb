// Shared by the camera tests: a director with a GL view of 96 x 64 points on
// a headless EGL context whose frame buffer has colour, 24-bit depth and
// 8-bit stencil, and pixel readback.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "DirectorFixture.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "platform/GLView.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {

// Lets a test draw with a real GL context but no window. SetUp makes the headless context current,
// loads the GL extensions, builds an off-screen frame buffer and only then gives the director a
// stub view of the same size. TearDown goes the other way: pooled objects and the director go
// first, then the GL objects, and last the context they depend on. Between the two, a test draws
// through the director and reads single pixels back from whichever frame buffer is bound.
class CameraTestView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
    void pollEvents() override {}
};

class CameraGLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override
    {
        std::string why;
        context = fw::host::GLContext::createHeadless(&why);
        if (!context || !context->makeCurrent()) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        fw::loadHostGLExtensions();
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth, kHeight);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        // The same renderbuffer is attached twice because its format packs depth and stencil
        // together, and OpenGL ES 2.0 has no combined attachment point.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        director = Director::getInstance();
        auto* view = new CameraTestView();
        view->setFrameSize(kWidth, kHeight);
        director->setOpenGLView(view);
        // Drops the reference from new, so the director's own reference decides how long the view
        // lives.
        view->release();
        director->setProjection(Director::Projection::_2D);
    }

    void TearDown() override
    {
        // Google Test runs TearDown even after SetUp has skipped, and without a context there is
        // nothing to undo.
        if (!context) {
            return;
        }
        // Autoreleased nodes must die while the director and the GL context still exist.
        PoolManager::getInstance()->getCurrentPool()->clear();
        purgeDirector();
        ScriptEngineManager::getInstance()->removeScriptEngine();
        glDeleteFramebuffers(1, &frameBuffer);
        glDeleteRenderbuffers(2, buffers);
        context.reset();
    }

    static std::array<int, 4> pixel(int x, int y)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    std::unique_ptr<fw::host::GLContext> context;
    GLuint buffers[2] = {0, 0};
    GLuint frameBuffer = 0;
    Director* director = nullptr;
};

} // namespace fw::test
