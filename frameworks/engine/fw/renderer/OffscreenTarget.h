// An off-screen GL target: a frame buffer object drawing into a colour
// texture, with an optional depth (or packed depth-stencil) render buffer.
// Making it or changing its colour leaves the frame's own bindings alone;
// binding it for a capture hands back the frame buffer it replaced, so the
// caller can put the frame's target back when the capture ends. The GL names
// are the target's own and die with it; the textures stay the caller's.
#pragma once

#include <GLES2/gl2.h>

namespace fw {

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Makes the frame buffer object with no attachment yet; false when the GL
    // gave none.
    bool createFrameBuffer();
    // Makes the frame buffer with colorTexture as its colour and, for a
    // non-zero depthStencilFormat (a render buffer internal format), a render
    // buffer of width x height pixels as its depth, and its stencil too for
    // GL_DEPTH24_STENCIL8_OES. The frame and render buffers bound before stay
    // bound. Answers the frame buffer's status: GL_FRAMEBUFFER_COMPLETE when
    // it can be drawn to.
    GLenum create(GLuint colorTexture, GLsizei width, GLsizei height, GLenum depthStencilFormat);
    // Makes the texture the colour attachment, the binding in force kept.
    // Answers the frame buffer's status; nothing without a frame buffer.
    GLenum attachColor(GLuint texture);
    // Deletes the GL objects; the target can be made again.
    void destroy();

    GLuint getFrameBuffer() const { return _frameBuffer; }
    GLuint getDepthStencilBuffer() const { return _depthStencilBuffer; }

    // Tiled GPUs of one family keep stale tiles of a target unless each bind
    // clears it through a second texture first: with a non-zero texture,
    // bind() attaches it, clears colour and depth, and attaches the colour
    // texture again.
    void setTileFlushTexture(GLuint texture) { _tileFlushTexture = texture; }

    // Binds the target for drawing and answers the frame buffer that was bound.
    GLuint bind() const;
    // Reads width x height RGBA bytes of the target from its bottom left,
    // rows bottom-up (GLFrameState::readPixels), binding it for the read and
    // putting back the frame buffer that was bound.
    void readPixels(GLsizei width, GLsizei height, void* pixels) const;

private:
    GLuint _frameBuffer = 0;
    GLuint _depthStencilBuffer = 0;
    GLuint _colorTexture = 0;
    GLuint _tileFlushTexture = 0;
};

} // namespace fw
