/*
 * Builds and resizes an off-screen frame buffer inside a GL context that the renderer owns.
 * create() takes the context over, generates the frame buffer and the colour render buffer and
 * joins them, but gives them no storage. resizeFromLayer() allocates that storage and adds the
 * depth buffer, so nothing can be drawn until a resize has succeeded. Creation, resizing and
 * deletion all make the context current first, because the GL names mean nothing outside it.
 */
#include "platform/linux-host/SurfaceRenderer.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "base/fwLog.h"
#include "platform/linux-host/SurfaceFormats.h"

namespace fw::host {

namespace {
// Keeps whatever frame buffer the engine had bound across our own work.
class FramebufferBinding {
public:
    // The binding is read on construction, so the object has to be declared before the first bind
    // it should undo.
    FramebufferBinding() { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_previous); }
    ~FramebufferBinding() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_previous)); }

private:
    GLint _previous = 0;
};
} // namespace

void printGLError(const char* where, int line)
{
    // glGetError takes a recorded error and clears it. The place logged is where the error was
    // noticed; the call that raised it may lie anywhere since the previous check.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        fw::log("OpenGL error 0x%04X in %s %d", static_cast<unsigned>(error), where, line);
    }
}

std::unique_ptr<SurfaceRenderer> SurfaceRenderer::create(std::unique_ptr<GLContext> context, unsigned depthFormat,
                                                         unsigned pixelFormat, bool multiSampling,
                                                         unsigned numberOfSamples)
{
    if (!context || !context->makeCurrent()) {
        return nullptr;
    }
    std::unique_ptr<SurfaceRenderer> renderer(new SurfaceRenderer());
    // The context moves in before any GL name is generated, so an early return below destroys a
    // renderer that can delete the names it already has.
    renderer->_context = std::move(context);
    renderer->_ext = loadSurfaceGLFunctions();
    renderer->_depthFormat = depthFormat;
    renderer->_pixelFormat = pixelFormat;
    // Multisampling is turned off here. The surface would resolve through
    // GL_APPLE_framebuffer_multisample, which Mesa does not offer, and a
    // multisampled EGL config cannot help a game that draws into its own
    // frame buffer. A request is therefore accepted and drawn without samples.
    renderer->_multiSampling = false;
    renderer->_samplesToUse = 0;
    if (multiSampling) {
        fw::log("Multisampling (%u samples) is not available on this GL; drawing without it", numberOfSamples);
    }

    glGenFramebuffers(1, &renderer->_defaultFramebuffer);
    if (renderer->_defaultFramebuffer == 0) {
        fw::log("Can't create default frame buffer");
        return nullptr;
    }
    glGenRenderbuffers(1, &renderer->_colorRenderbuffer);
    if (renderer->_colorRenderbuffer == 0) {
        fw::log("Can't create default render buffer");
        return nullptr;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->_defaultFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderer->_colorRenderbuffer);
    // The attachment refers to the render buffer by name and outlasts new storage, which is why
    // resizeFromLayer() does not attach the colour buffer again.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderer->_colorRenderbuffer);
    printGLError(__func__, __LINE__);
    return renderer;
}

SurfaceRenderer::~SurfaceRenderer()
{
    if (!_context) {
        return;
    }
    // GL names belong to this context; delete them while it is current.
    if (_context->makeCurrent()) {
        if (_defaultFramebuffer) {
            glDeleteFramebuffers(1, &_defaultFramebuffer);
        }
        if (_colorRenderbuffer) {
            glDeleteRenderbuffers(1, &_colorRenderbuffer);
        }
        if (_depthBuffer) {
            glDeleteRenderbuffers(1, &_depthBuffer);
        }
        if (_msaaColorbuffer) {
            glDeleteRenderbuffers(1, &_msaaColorbuffer);
        }
        if (_msaaFramebuffer) {
            glDeleteFramebuffers(1, &_msaaFramebuffer);
        }
    }
    _context->releaseCurrent();
}

bool SurfaceRenderer::resizeFromLayer(int width, int height)
{
    if (!_context->makeCurrent()) {
        return false;
    }
    // GL rejects negative sizes, so -5 x 20 becomes 0 x 20. A zero side still leaves the frame
    // buffer incomplete, and the method then answers false.
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    // The attachments go to this surface's frame buffer whatever the engine
    // has bound at the moment (a render texture, say); its binding comes back after.
    FramebufferBinding keep;
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);

    glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, _pixelFormat, width, height);
    GLint w = 0;
    GLint h = 0;
    // The size is read back so that the backing size tells what GL really holds. The depth buffer
    // is allocated from the same two values, since ES 2.0 wants attachments of equal size.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    _backingWidth = w;
    _backingHeight = h;

    if (_depthFormat) {
        // The name is generated on the first resize that needs it; later ones only replace its
        // storage.
        if (!_depthBuffer) {
            glGenRenderbuffers(1, &_depthBuffer);
            if (!_depthBuffer) {
                fw::log("Can't create depth buffer");
                return false;
            }
        }
        glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, _depthFormat, _backingWidth, _backingHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
        // The packed format holds depth and stencil together, so one render buffer serves both
        // attachment points.
        if (_depthFormat == kGLDepth24Stencil8) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);
    }
    printGLError(__func__, __LINE__);
    // The status is that of the bound frame buffer, so it must be asked before `keep` restores the
    // engine's binding on return.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        fw::log("Failed to make complete framebuffer object 0x%X",
                static_cast<unsigned>(glCheckFramebufferStatus(GL_FRAMEBUFFER)));
    }
    return complete;
}

std::string SurfaceRenderer::description() const
{
    char text[96];
    // The longest text, with a 16-digit address and two 11-character numbers, is 69 characters, so
    // 96 bytes hold it.
    std::snprintf(text, sizeof text, "<SurfaceRenderer = %08" PRIXPTR " | size = %ix%i>",
                  reinterpret_cast<uintptr_t>(this), _backingWidth, _backingHeight);
    return text;
}

} // namespace fw::host
