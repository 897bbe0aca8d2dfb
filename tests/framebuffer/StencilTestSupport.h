// A director with a GL view over a headless context whose frame buffer has an
// 8-bit stencil, and a plain program to draw flat rectangles in clip space.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <array>

#include "DirectorTestSupport.h"
#include "renderer/GLStateCache.h"

namespace fw::test {

// Counts the scissor boxes it is asked to set.
class CountingGLView : public TestGLView {
public:
    using TestGLView::TestGLView;
    void setScissorInPoints(float x, float y, float w, float h) override
    {
        // The call is still passed on, so counting does not change what gets drawn.
        ++scissorCalls;
        TestGLView::setScissorInPoints(x, y, w, h);
    }
    int scissorCalls = 0;
};

// Builds the GL side first and the director on top of it, and takes them down in the opposite
// order. Derived fixtures must call this SetUp first and stop if it skipped.
class StencilDirectorTest : public DirectorTest {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        std::string why;
        context = fw::host::GLContext::createHeadless(&why);
        if (!context || !context->makeCurrent()) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        // buffers[0] holds the colour, buffers[1] the packed depth and stencil.
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        // OpenGL ES 2.0 has no combined attachment point, so the same packed buffer is attached
        // once for depth and once for stencil.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            GTEST_SKIP() << "No packed depth-stencil frame buffer on this context";
        }
        glViewport(0, 0, kSize, kSize);

        DirectorTest::SetUp();
        view = new CountingGLView(context.get());
        view->setFrameSize(kSize, kSize);
        // Frame and design size are equal, so one point is one pixel.
        view->setDesignResolutionSize(kSize, kSize, ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(view);
        // Gives up the reference from new; view is then usable only as long as the director holds
        // one.
        view->release();
    }

    void TearDown() override
    {
        // The context is null when it could not be created, and then there is nothing to delete.
        // Otherwise it goes last, because the deletions before it need it.
        if (context) {
            if (program) {
                glDeleteProgram(program);
            }
            DirectorTest::TearDown();
            glDeleteFramebuffers(1, &frameBuffer);
            glDeleteRenderbuffers(2, buffers);
            context.reset();
        }
    }

    // Reads from the bound frame buffer, with y counted from the bottom row.
    static std::array<int, 4> pixel(int x, int y)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Fills pixel columns [x0, x1) and rows [y0, y1) with a flat colour,
    // through whatever stencil, depth and scissor state is current.
    void fillPixels(int x0, int y0, int x1, int y1, float r, float g, float b)
    {
        // Built on the first fill, so tests that never fill need no program.
        if (!program) {
            program = buildProgram();
        }
        // Maps pixel edges to clip space: 0 gives -1, 32 gives 0 and 64 gives 1.
        auto ndc = [](int v) { return 2.0f * static_cast<float>(v) / kSize - 1.0f; };
        // The corners run around the rectangle from the bottom left, the order a triangle fan
        // needs.
        const GLfloat quad[] = {ndc(x0), ndc(y0), ndc(x1), ndc(y0), ndc(x1), ndc(y1), ndc(x0), ndc(y1)};
        glUseProgram(program);
        glUniform4f(glGetUniformLocation(program, "u_color"), r, g, b, 1.0f);
        // With a buffer bound, the quad pointer below would be taken as an offset into that
        // buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // The engine's state cache must not believe its program is still bound.
        glUseProgram(0);
        GL::invalidateStateCache();
    }

    std::unique_ptr<fw::host::GLContext> context;
    CountingGLView* view = nullptr;
    GLuint frameBuffer = 0;
    GLuint buffers[2] = {0, 0};

private:
    static GLuint buildProgram()
    {
        const char* vs = "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
        const char* fs = "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }";
        GLuint p = glCreateProgram();
        for (auto [type, src] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            glAttachShader(p, s);
            // The shader stays alive while attached and goes away with the program.
            glDeleteShader(s);
        }
        // A location takes effect at link time, so it is set before glLinkProgram. It must match
        // the attribute 0 that fillPixels feeds.
        glBindAttribLocation(p, 0, "a_position");
        glLinkProgram(p);
        return p;
    }

    GLuint program = 0;
};

} // namespace fw::test
