/*
 * Owns a frame buffer object and its optional render buffer, and switches the GL's drawing to them
 * for a while. create builds and checks the attachments, attachColor swaps the colour texture
 * later, and bind and readPixels use the result. Each change of target first reads the current
 * frame buffer from GLFrameState, so that it can be put back here or, after bind, by the caller.
 */
#include "renderer/OffscreenTarget.h"

#include <GLES2/gl2ext.h>

#include "renderer/GLFrameState.h"

namespace fw {

namespace {

void attachColorTexture(GLuint texture)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

} // namespace

OffscreenTarget::~OffscreenTarget()
{
    destroy();
}

bool OffscreenTarget::createFrameBuffer()
{
    // An existing name is kept, so calling create again reattaches to the same object instead of
    // leaking it.
    if (_frameBuffer == 0) {
        glGenFramebuffers(1, &_frameBuffer);
    }
    return _frameBuffer != 0;
}

GLenum OffscreenTarget::create(GLuint colorTexture, GLsizei width, GLsizei height, GLenum depthStencilFormat)
{
    GLint oldRenderBuffer = 0;
    const GLuint oldFrameBuffer = GLFrameState::getFrameBuffer();
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);

    createFrameBuffer();
    _colorTexture = colorTexture;
    GLFrameState::bindFrameBuffer(_frameBuffer);
    attachColorTexture(colorTexture);
    if (depthStencilFormat != 0) {
        if (_depthStencilBuffer == 0) {
            glGenRenderbuffers(1, &_depthStencilBuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, _depthStencilBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
        // The packed format holds both parts, so the same render buffer is attached a second time;
        // with a depth-only format such as GL_DEPTH_COMPONENT16 the stencil point is left
        // untouched.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
        }
    }
    // The check looks at the bound frame buffer, so it has to run before the old one is put back.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    GLFrameState::bindFrameBuffer(oldFrameBuffer);
    return status;
}

GLenum OffscreenTarget::attachColor(GLuint texture)
{
    if (_frameBuffer == 0) {
        return GL_FRAMEBUFFER_UNSUPPORTED;
    }
    _colorTexture = texture;
    const GLuint old = GLFrameState::getFrameBuffer();
    GLFrameState::bindFrameBuffer(_frameBuffer);
    attachColorTexture(texture);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    GLFrameState::bindFrameBuffer(old);
    return status;
}

void OffscreenTarget::destroy()
{
    // Zeroing each name after deletion makes a repeated call harmless, including the destructor's
    // after an explicit destroy.
    if (_frameBuffer != 0) {
        glDeleteFramebuffers(1, &_frameBuffer);
        _frameBuffer = 0;
    }
    if (_depthStencilBuffer != 0) {
        glDeleteRenderbuffers(1, &_depthStencilBuffer);
        _depthStencilBuffer = 0;
    }
    _colorTexture = 0;
}

GLuint OffscreenTarget::bind() const
{
    const GLuint previous = GLFrameState::getFrameBuffer();
    GLFrameState::bindFrameBuffer(_frameBuffer);
    if (_tileFlushTexture != 0) {
        // Only the colour attachment is swapped, so the colour texture keeps its picture through
        // the clear, while the target's own depth buffer is cleared with it.
        attachColorTexture(_tileFlushTexture);
        GLFrameState::clearBuffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        attachColorTexture(_colorTexture);
    }
    return previous;
}

void OffscreenTarget::readPixels(GLsizei width, GLsizei height, void* pixels) const
{
    const GLuint previous = bind();
    GLFrameState::readPixels(0, 0, width, height, pixels);
    GLFrameState::bindFrameBuffer(previous);
}

} // namespace fw
