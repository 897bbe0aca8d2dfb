#include "renderer/FrameBuffer.h"

#include "base/fwCreate.h"

#include <new>
#include <set>

namespace fw::experimental {

namespace {
FrameBuffer* s_defaultFBO = nullptr;

// Every frame buffer alive, in address order.
std::set<FrameBuffer*>& registry()
{
    static std::set<FrameBuffer*> s_frameBuffers;
    return s_frameBuffers;
}
} // namespace

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view)
{
    if (s_defaultFBO == nullptr && view != nullptr) {
        auto* fbo = new (std::nothrow) FrameBuffer();
        if (fbo) {
            GLint bound = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            fbo->_fbo = static_cast<GLuint>(bound);
            fbo->_isDefault = true;
            fbo->autorelease();
            s_defaultFBO = fbo;
        }
    }
    return s_defaultFBO;
}

FrameBuffer* FrameBuffer::create(uint8_t fid, unsigned width, unsigned height)
{
    return initAutoreleased(new (std::nothrow) FrameBuffer(), [&](FrameBuffer* fbo) {
        glGenFramebuffers(1, &fbo->_fbo);
        if (fbo->_fbo == 0) {
            return false;
        }
        fbo->_fid = fid;
        fbo->_width = width;
        fbo->_height = height;
        return true;
    });
}

FrameBuffer* FrameBuffer::getDefaultFBO()
{
    return s_defaultFBO;
}

void FrameBuffer::clearAllFBOs(FrameBuffer* alreadyCleared)
{
    for (FrameBuffer* fbo : registry()) {
        if (fbo == alreadyCleared) {
            fbo->setClearValues();
        } else {
            fbo->clearFBO();
        }
    }
}

void FrameBuffer::setClearValues() const
{
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
}

FrameBuffer::FrameBuffer()
{
    registry().insert(this);
}

FrameBuffer::~FrameBuffer()
{
    // Deleting name 0 is a no-op for GL, so a default buffer that stands for
    // the window system's own frame buffer costs nothing here.
    if (_fbo) {
        glDeleteFramebuffers(1, &_fbo);
    }
    _fbo = 0;
    registry().erase(this);
    if (s_defaultFBO == this) {
        s_defaultFBO = nullptr;
    }
}

void FrameBuffer::applyFBO()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    _previousFBO = static_cast<GLuint>(bound);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

void FrameBuffer::restoreFBO()
{
    glBindFramebuffer(GL_FRAMEBUFFER, _previousFBO);
}

void FrameBuffer::clearFBO()
{
    applyFBO();
    // An off-screen buffer whose render targets are not attached yet has
    // nothing to clear, and clearing it would be a GL error.
    if (!_isDefault && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        restoreFBO();
        return;
    }
    setClearValues();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

} // namespace fw::experimental
