/*
 * Reads and changes GL state directly on the current context, keeping no copy, so each getter asks
 * GL at the time of the call. The plain setters leave their change in force, while clear and
 * clearDepthInViewport save what they alter and put it back before returning. All of it needs a
 * current context.
 */
#include "renderer/GLFrameState.h"

#include <algorithm>

namespace fw::GLFrameState {

namespace {

void enableCap(GLenum cap, bool enabled)
{
    if (enabled) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

} // namespace

Viewport getViewport()
{
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, values);
    return Viewport{values[0], values[1], values[2], values[3]};
}

void setViewport(const Viewport& viewport)
{
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

GLuint getFrameBuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

void bindFrameBuffer(GLuint frameBuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
}

GLint getMaxTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

void setScissorTest(bool enabled)
{
    enableCap(GL_SCISSOR_TEST, enabled);
}

bool isDepthTestEnabled()
{
    return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
}

void setDepthTest(bool enabled)
{
    enableCap(GL_DEPTH_TEST, enabled);
}

GLenum getDepthFunc()
{
    // The locals handed to GL queries start with a value because GL leaves them untouched when a
    // query fails; GL_LESS is GL's own initial depth function.
    GLint func = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    return static_cast<GLenum>(func);
}

void setDepthFunc(GLenum func)
{
    glDepthFunc(func);
}

bool isDepthWriteEnabled()
{
    GLboolean write = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    return write == GL_TRUE;
}

void setDepthWrite(bool enabled)
{
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void setColorWrite(bool enabled)
{
    const GLboolean write = enabled ? GL_TRUE : GL_FALSE;
    glColorMask(write, write, write, write);
}

void setStencilWriteMask(GLuint mask)
{
    glStencilMask(mask);
}

Color4F getClearColor()
{
    GLfloat values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, values);
    return Color4F(values[0], values[1], values[2], values[3]);
}

void setClearColor(const Color4F& color)
{
    glClearColor(color.r, color.g, color.b, color.a);
}

void clearBuffers(GLbitfield mask)
{
    glClear(mask);
}

// Clears the buffers in mask with the given values, saving and restoring only the state that those
// buffers involve. Scissor test, colour mask and stencil mask stay as the caller set them and
// still limit what is cleared.
void clear(GLbitfield mask, const ClearValues& values, DepthWrite depthWrite)
{
    const bool color = (mask & GL_COLOR_BUFFER_BIT) != 0;
    const bool depth = (mask & GL_DEPTH_BUFFER_BIT) != 0;
    const bool stencil = (mask & GL_STENCIL_BUFFER_BIT) != 0;
    // glClear obeys the depth mask, so with depth writes off a depth clear changes nothing unless
    // it is forced.
    const bool forceDepthWrite = depth && depthWrite == DepthWrite::Forced;

    Color4F oldColor;
    GLfloat oldDepth = 1.0f;
    bool oldDepthWrite = false;
    GLint oldStencil = 0;
    if (color) {
        oldColor = getClearColor();
        setClearColor(values.color);
    }
    if (depth) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(values.depth);
    }
    if (forceDepthWrite) {
        oldDepthWrite = isDepthWriteEnabled();
        setDepthWrite(true);
    }
    if (stencil) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(values.stencil);
    }
    glClear(mask);
    if (color) {
        setClearColor(oldColor);
    }
    if (depth) {
        glClearDepthf(oldDepth);
    }
    if (forceDepthWrite) {
        setDepthWrite(oldDepthWrite);
    }
    if (stencil) {
        glClearStencil(oldStencil);
    }
}

// Maps a normalized device depth to window depth through the current depth range. With the range 0
// to 1, a depth of 0.5 gives 0.5 * 0.5 + 0.5 = 0.75.
float windowDepth(float ndcDepth)
{
    GLfloat range[2] = {0.0f, 1.0f};
    glGetFloatv(GL_DEPTH_RANGE, range);
    // Depths outside the clip range give -1 or 2, which lie outside the 0 to 1 that window depths
    // can take, so the result cannot be mistaken for a real depth.
    if (ndcDepth < -1.0f || ndcDepth > 1.0f) {
        return ndcDepth < 0.0f ? -1.0f : 2.0f;
    }
    return ndcDepth * ((range[1] - range[0]) * 0.5f) + (range[1] + range[0]) * 0.5f;
}

// glClear ignores the viewport but obeys the scissor box, so the viewport is applied as a scissor
// for the clear. An enabled scissor still counts: viewport 0, 0, 100, 100 with box 50, 50, 100,
// 100 clears the 50 by 50 pixels from 50, 50.
void clearDepthInViewport(float depth)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;

    // 64-bit sums: a viewport's corner plus its size may pass INT_MAX.
    long long left = viewport[0];
    long long bottom = viewport[1];
    long long right = left + viewport[2];
    long long top = bottom + viewport[3];
    if (scissor) {
        left = std::max<long long>(left, box[0]);
        bottom = std::max<long long>(bottom, box[1]);
        right = std::min<long long>(right, static_cast<long long>(box[0]) + box[2]);
        top = std::min<long long>(top, static_cast<long long>(box[1]) + box[3]);
    }
    // An empty intersection leaves before any state has been changed, so there is nothing to
    // restore.
    if (right <= left || top <= bottom) {
        return;
    }
    glScissor(static_cast<GLint>(left), static_cast<GLint>(bottom), static_cast<GLsizei>(right - left),
              static_cast<GLsizei>(top - bottom));
    if (!scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    GLfloat oldDepth = 1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);

    glDepthMask(GL_TRUE);
    glClearDepthf(depth);
    glClear(GL_DEPTH_BUFFER_BIT);

    glClearDepthf(oldDepth);
    glDepthMask(depthWrite);
    if (!scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
    // The box goes back even when the test was off, since GL keeps it for the next time the test
    // is enabled.
    glScissor(box[0], box[1], box[2], box[3]);
}

void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, void* pixels)
{
    // Alignment 1 packs rows without padding, so pixels needs width * height * 4 bytes; at
    // alignment 8 a row of 3 pixels would take 16 bytes instead of 12. The setting stays in force
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

} // namespace fw::GLFrameState
