// A headless OpenGL ES 2.0 context, current on the calling thread, drawing
// into a colour frame buffer of its own (with a depth attachment when asked):
// a surfaceless context has none.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <memory>
#include <string>

#include "platform/linux-host/GLContext.h"

namespace fw::test {

class HeadlessGL {
public:
    // What holds the frame buffer's colour.
    enum class Color {
        Renderbuffer, // RGBA4 renderbuffer: enough for a view that is drawn to
        Texture,      // RGBA8 texture: pixels read back byte for byte
    };

    HeadlessGL() = default;
    ~HeadlessGL() { close(); }
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Creates the context, makes it current and leaves a complete frame buffer
    // of width x height bound. False, holding nothing, with the reason in `why`
    // when this machine gives no such context.
    bool open(int width, int height, Color color = Color::Renderbuffer)
    {
        close();
        why.clear();
        context = fw::host::GLContext::createHeadless(&why);
        if (!context) {
            return false;
        }
        if (!context->makeCurrent()) {
            why = "the headless context could not be made current";
            close();
            return false;
        }
        _color = color;
        _width = width;
        _height = height;
        if (color == Color::Renderbuffer) {
            glGenRenderbuffers(1, &colorBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
        } else {
            glGenTextures(1, &colorBuffer);
            glBindTexture(GL_TEXTURE_2D, colorBuffer);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        if (color == Color::Renderbuffer) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorBuffer, 0);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            why = "the test frame buffer is incomplete";
            close();
            return false;
        }
        return true;
    }

    // Gives the frame buffer a 16-bit depth attachment of its size, for
    // drawings that rely on the depth test. False when it cannot be had.
    bool addDepth()
    {
        if (!context || frameBuffer == 0) {
            return false;
        }
        if (depthBuffer == 0) {
            glGenRenderbuffers(1, &depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, _width, _height);
            glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // The frame buffer and its colour go first, on their own context, then
    // the context. Does nothing when nothing is held.
    void close()
    {
        if (!context) {
            return;
        }
        if (frameBuffer != 0 || colorBuffer != 0) {
            context->makeCurrent();
            glDeleteFramebuffers(1, &frameBuffer);
            if (_color == Color::Renderbuffer) {
                glDeleteRenderbuffers(1, &colorBuffer);
            } else {
                glDeleteTextures(1, &colorBuffer);
            }
            if (depthBuffer != 0) {
                glDeleteRenderbuffers(1, &depthBuffer);
            }
            frameBuffer = 0;
            colorBuffer = 0;
            depthBuffer = 0;
        }
        context.reset();
    }

    // Makes the context current again with the frame buffer bound and the
    // viewport over all of it.
    bool makeCurrent()
    {
        if (!context || !context->makeCurrent()) {
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glViewport(0, 0, _width, _height);
        return true;
    }

    // RGBA bytes of the bound frame buffer's pixel (x, y), y from the bottom.
    static std::array<int, 4> pixel(int x, int y)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Public so that fixtures can keep offering them under their own names.
    std::unique_ptr<fw::host::GLContext> context;
    GLuint frameBuffer = 0;
    GLuint colorBuffer = 0; // a renderbuffer or a texture, after Color
    GLuint depthBuffer = 0; // after addDepth
    std::string why;

private:
    Color _color = Color::Renderbuffer;
    int _width = 0;
    int _height = 0;
};

} // namespace fw::test
