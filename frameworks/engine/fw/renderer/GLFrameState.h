// The frame-wide GL state that the state cache does not keep: the viewport,
// the frame buffer binding, the scissor and depth switches, the write masks,
// the clear values and the clears themselves, and pixel read-back. The GL
// view, cameras, off-screen targets and scripts all change these, so nothing
// here keeps a copy: a query asks the GL and a setter reaches it at once.
// Main thread only, like all GL work.
#pragma once

#include <GLES2/gl2.h>

#include "math/Color.h"

namespace fw::GLFrameState {

struct Viewport {
    GLint x = 0;
    GLint y = 0;
    GLsizei width = 0;
    GLsizei height = 0;
};
Viewport getViewport();
void setViewport(const Viewport& viewport);

// The frame buffer bound to GL_FRAMEBUFFER.
GLuint getFrameBuffer();
void bindFrameBuffer(GLuint frameBuffer);

// The largest texture side the GL takes, in pixels.
GLint getMaxTextureSize();

void setScissorTest(bool enabled);

bool isDepthTestEnabled();
void setDepthTest(bool enabled);
GLenum getDepthFunc();
void setDepthFunc(GLenum func);
bool isDepthWriteEnabled();
void setDepthWrite(bool enabled);

// All four colour channels written, or none.
void setColorWrite(bool enabled);
void setStencilWriteMask(GLuint mask);

Color4F getClearColor();
void setClearColor(const Color4F& color);

// Clears the buffers of `mask` with the clear values the GL holds now.
void clearBuffers(GLbitfield mask);

// What a clear fills each kind of buffer with.
struct ClearValues {
    Color4F color{0.0f, 0.0f, 0.0f, 0.0f};
    float depth = 1.0f;
    GLint stencil = 0;
};
// Whether a depth clear switches depth writes on for itself: the clear obeys
// the write mask, which a 2D frame leaves off.
enum class DepthWrite { AsIs, Forced };
// Clears the buffers of `mask` to `values`, then puts back the clear values
// (of those buffers only) and the depth write mask it replaced, so the
// frame's own clears are not changed by it.
void clear(GLbitfield mask, const ClearValues& values, DepthWrite depthWrite);

// Where normalized device depth `ndcDepth` (-1 near, 1 far) lands in the
// depth buffer's [0, 1] under the current depth range, computed as the
// viewport transform does; outside [0, 1] when the depth lies outside the
// clip volume.
float windowDepth(float ndcDepth);

// Sets the depth buffer to `depth` (window depth, 0 to 1) over the
// viewport's pixels, within the scissor box when scissoring is on, which
// is every pixel a quad covering the viewport with depth writes on and
// depth test GL_ALWAYS would write. Nothing else changes: the colour and
// stencil buffers, the write masks, the clear values and the scissor are
// as they were. A clear costs drivers far less than a quad, and one
// covering the whole frame buffer merges into the frame's own clear.
void clearDepthInViewport(float depth);

// Reads width x height RGBA bytes from the bound frame buffer, starting at
// (x, y) from the bottom left, rows bottom-up and tightly packed, into
// `pixels` (width x height x 4 bytes). Leaves the pack alignment at 1.
void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, void* pixels);

} // namespace fw::GLFrameState
