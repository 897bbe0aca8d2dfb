// Owns the GL context of the game surface and the frame buffer the game draws
// into: a colour render buffer and an optional depth (and stencil) buffer,
// reallocated whenever the surface changes size.
#pragma once

#include <memory>
#include <string>

#include "platform/linux-host/GLContext.h"
#include "platform/linux-host/GLExtensions.h"

namespace fw::host {

class SurfaceRenderer {
public:
    // Makes `context` current and builds the frame buffer in it. Null when the
    // context cannot be made current or a GL object cannot be generated (the
    // reason is logged). depthFormat 0 means no depth buffer; pixelFormat is a
    // GL internal format (GL_RGB565 or GL_RGBA8_OES).
    static std::unique_ptr<SurfaceRenderer> create(std::unique_ptr<GLContext> context, unsigned depthFormat,
                                                   unsigned pixelFormat, bool multiSampling, unsigned numberOfSamples);
    ~SurfaceRenderer();
    SurfaceRenderer(const SurfaceRenderer&) = delete;
    SurfaceRenderer& operator=(const SurfaceRenderer&) = delete;

    // (Re)allocates the buffers at width x height pixels. Answers whether the
    // frame buffer is complete. The colour render buffer is left bound.
    bool resizeFromLayer(int width, int height);

    int backingWidth() const { return _backingWidth; }
    int backingHeight() const { return _backingHeight; }
    GLContext& context() { return *_context; }
    const GLContext& context() const { return *_context; }
    const SurfaceGLFunctions& extensions() const { return _ext; }

    unsigned defaultFramebuffer() const { return _defaultFramebuffer; }
    unsigned colorRenderbuffer() const { return _colorRenderbuffer; }
    unsigned depthBuffer() const { return _depthBuffer; }
    unsigned msaaFramebuffer() const { return _msaaFramebuffer; }
    unsigned msaaColorbuffer() const { return _msaaColorbuffer; }
    unsigned depthFormat() const { return _depthFormat; }
    unsigned pixelFormat() const { return _pixelFormat; }
    bool multiSampling() const { return _multiSampling; }
    unsigned samplesToUse() const { return _samplesToUse; }

    // "<SurfaceRenderer = <address> | size = <w>x<h>>"
    std::string description() const;

private:
    SurfaceRenderer() = default;

    std::unique_ptr<GLContext> _context;
    SurfaceGLFunctions _ext;
    int _backingWidth = 0;
    int _backingHeight = 0;
    unsigned _samplesToUse = 0;
    bool _multiSampling = false;
    unsigned _depthFormat = 0;
    unsigned _pixelFormat = 0;
    unsigned _defaultFramebuffer = 0;
    unsigned _colorRenderbuffer = 0;
    unsigned _depthBuffer = 0;
    // Stay 0: see create() on multisampling.
    unsigned _msaaFramebuffer = 0;
    unsigned _msaaColorbuffer = 0;
};

// Logs "OpenGL error 0x%04X in <where> <line>" when GL has an error pending.
void printGLError(const char* where, int line);

} // namespace fw::host
