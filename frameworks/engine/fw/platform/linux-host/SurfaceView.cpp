/*
 * Runs a GL surface, headless or in a GLFW window: its size, its frames and its input. create()
 * obtains a context, passes it to a SurfaceRenderer and lays out once. Later size changes, whether
 * from a setter or from the window, first update the bounds or the scale and then go through
 * layoutSubviews(), which reallocates the buffers. Window callbacks find the view through the
 * window's user pointer and feed the deliver methods, which convert the input and pass it to the
 * installed handler, or drop it when there is none. Presenting and reading back put the engine's
 * frame buffer binding back afterwards.
 */
#include "platform/linux-host/SurfaceView.h"

#include <GLES2/gl2.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstring>

#include "base/NumberCast.h"
#include "base/fwLog.h"
#include "platform/linux-host/FrameDriver.h"

namespace fw::host {

namespace {
// ES 3.0 names; GL_NV_framebuffer_blit and GL_ANGLE_framebuffer_blit use the same values.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;

// Gives null once the view's destructor has cleared the pointer, which is why the callbacks test
// the result.
SurfaceView* viewOf(GLFWwindow* window)
{
    return static_cast<SurfaceView*>(glfwGetWindowUserPointer(window));
}

// NaN and infinity are refused along with zero and negatives, because the factor multiplies both
// the buffer size and the touch locations.
bool usableScale(float factor)
{
    return std::isfinite(factor) && factor > 0.0f;
}
} // namespace

std::unique_ptr<SurfaceView> SurfaceView::create(const SurfaceConfig& config)
{
    std::string error;
    std::unique_ptr<GLContext> context;
    // A factory replaces both built-in ways: when it returns null, no headless context is tried
    // after it.
    if (config.contextFactory) {
        context = config.contextFactory(config, &error);
    } else {
        if (config.windowed) {
            // A window needs at least one unit each way: 0.5 gives 1 and 640.9 gives 640. NaN
            // fails the comparison and gives 1 as well.
            const int width = config.width >= 1.0f ? static_cast<int>(config.width) : 1;
            const int height = config.height >= 1.0f ? static_cast<int>(config.height) : 1;
            context = GLContext::createWindow(width, height, config.title, &error);
            if (!context) {
                fw::log("No window: %s; drawing headless", error.c_str());
                // Cleared so that a headless failure below is not logged with the window's reason.
                error.clear();
            }
        }
        if (!context) {
            context = GLContext::createHeadless(&error);
        }
    }
    if (!context) {
        if (!error.empty()) {
            fw::log("%s", error.c_str());
        }
        fw::log("%s", kNoContextMessage);
        return nullptr;
    }

    std::unique_ptr<SurfaceView> view(new SurfaceView());
    view->_pixelFormat = config.pixelFormat;
    view->_depthFormat = config.depthFormat;
    view->_preserveBackbuffer = config.preserveBackbuffer;
    view->_requestedSamples = config.numberOfSamples;
    // The context belongs to the renderer from here on; the view reaches it only through
    // _renderer.
    view->_renderer =
        SurfaceRenderer::create(std::move(context), config.depthFormat, convertPixelFormat(config.pixelFormat),
                                config.multiSampling, config.numberOfSamples);
    if (!view->_renderer) {
        fw::log("%s", kNoContextMessage);
        return nullptr;
    }
    // Taken from the renderer, which may turn multisampling down, while _requestedSamples keeps
    // the number the caller asked for.
    view->_multiSampling = view->_renderer->multiSampling();
    view->_discardFramebufferSupported = view->_renderer->extensions().discardFramebufferEXT != nullptr;
    view->_boundsWidth = config.width > 0.0f ? config.width : 0.0f;
    view->_boundsHeight = config.height > 0.0f ? config.height : 0.0f;
    view->_contentScaleFactor = usableScale(config.contentScaleFactor) ? config.contentScaleFactor : 1.0f;
    if (view->isWindowed()) {
        if (!view->_renderer->extensions().blitFramebuffer) {
            fw::log("This GL cannot copy frames into a window (no framebuffer blit); the window stays blank");
        }
        view->installWindowCallbacks();
        // This has to come before the layout: the window may have opened at another size than
        // asked, and its pixel ratio replaces the configured scale.
        view->syncBoundsWithWindow();
    }
    view->layoutSubviews();
    printGLError(__func__, __LINE__);
    return view;
}

SurfaceView::~SurfaceView()
{
    FrameDriver::forgetSurfaceView(this);
    // The pointer is cleared while the window still exists, so a callback fired during teardown
    // finds no view.
    if (_renderer && _renderer->context().window()) {
        glfwSetWindowUserPointer(_renderer->context().window(), nullptr);
    }
    // Reset by hand so that the GL objects and the context go while the handlers still exist; in
    // member order the handlers would be destroyed first.
    _renderer.reset();
}

int SurfaceView::getWidth() const
{
    // Points lose their fraction before scaling: 100.7 points at 1.5 give 100 and then 150 pixels,
    // where scaling first would give 151.
    return saturatingCast<int>(static_cast<double>(saturatingCast<int>(_boundsWidth)) * _contentScaleFactor);
}

int SurfaceView::getHeight() const
{
    // Rounds in the same order as getWidth(): 50.9 points at 2 give 100 pixels, not 101.
    return saturatingCast<int>(static_cast<double>(saturatingCast<int>(_boundsHeight)) * _contentScaleFactor);
}

void SurfaceView::setContentScaleFactor(float factor)
{
    if (!usableScale(factor)) {
        return;
    }
    // In a window this holds until the next frame buffer size callback, which sets the factor from
    // the window's own ratio again.
    _contentScaleFactor = factor;
    layoutSubviews();
}

void SurfaceView::setFrameSize(float width, float height)
{
    // One bad side rejects the whole call, so the bounds do not end up half changed.
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return;
    }
    _boundsWidth = width > 0.0f ? width : 0.0f;
    _boundsHeight = height > 0.0f ? height : 0.0f;
    // The window system resizes later; its size callback lays out again then.
    _renderer->context().setWindowSize(static_cast<int>(_boundsWidth), static_cast<int>(_boundsHeight));
    // Laying out at once also serves the headless surface, which has no size callback to do it
    // later.
    layoutSubviews();
}

void SurfaceView::setLayoutHooks(std::function<bool()> willLayout, std::function<void()> didLayout)
{
    _willLayout = std::move(willLayout);
    _didLayout = std::move(didLayout);
}

void SurfaceView::layoutSubviews()
{
    // A veto leaves the buffers and the surface size alone, but the bounds or scale have already
    // changed by now. getWidth() can therefore differ from getSurfaceWidth() until a later layout
    // goes through.
    if (_willLayout && !_willLayout()) {
        return;
    }
    _renderer->resizeFromLayer(getWidth(), getHeight());
    // Copied before the hook runs, so didLayout already sees the new surface size.
    _surfaceWidth = _renderer->backingWidth();
    _surfaceHeight = _renderer->backingHeight();
    if (_didLayout) {
        _didLayout();
    }
}

bool SurfaceView::makeCurrent()
{
    return _renderer->context().makeCurrent();
}

bool SurfaceView::isContextCurrent() const
{
    return _renderer->context().isCurrent();
}

bool SurfaceView::isWindowed() const
{
    return _renderer->context().isWindowed();
}

void SurfaceView::pollEvents()
{
    _renderer->context().pollEvents();
}

bool SurfaceView::shouldClose() const
{
    return _renderer->context().shouldClose();
}

// Unlike readPixels(), this does not make the context current before its GL calls, so the caller
// must have done so.
void SurfaceView::swapBuffers()
{
    GLContext& context = _renderer->context();
    const SurfaceGLFunctions& ext = _renderer->extensions();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    // The depth contents are not needed past the frame; saying so spares a
    // tiled GPU writing them back. The colour stays: it is what is shown
    // (and what a screenshot reads).
    if (_discardFramebufferSupported && _depthFormat && ext.discardFramebufferEXT) {
        glBindFramebuffer(GL_FRAMEBUFFER, _renderer->defaultFramebuffer());
        // Attachment names such as this one apply to a generated frame buffer, so the surface's
        // own must be bound before the discard.
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
        ext.discardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }

    // In a window the finished frame is copied with a frame buffer blit into
    // the window's own buffer. A blit touches only the frame buffer bindings
    // (and obeys the scissor, which is turned off for it), so the GL state the
    // engine caches (programs, textures, arrays, blending) stays as it was; a
    // textured quad would have changed all of that behind the engine's back.
    if (context.isWindowed() && ext.blitFramebuffer) {
        int windowWidth = 0;
        int windowHeight = 0;
        // Asked for on each frame, since the window can differ from the buffers, for example after
        // a vetoed layout.
        context.getFramebufferSize(&windowWidth, &windowHeight);
        const int width = _renderer->backingWidth();
        const int height = _renderer->backingHeight();
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (scissor) {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindFramebuffer(kReadFramebuffer, _renderer->defaultFramebuffer());
        // Frame buffer 0 is the window's own buffer.
        glBindFramebuffer(kDrawFramebuffer, 0);
        // Equal sizes copy pixel for pixel; otherwise the frame is stretched to fill the window,
        // so 640 x 480 goes into 1280 x 960 with linear filtering.
        const GLenum filter = (width == windowWidth && height == windowHeight) ? GL_NEAREST : GL_LINEAR;
        ext.blitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, filter);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }
    // Binding GL_FRAMEBUFFER sets the read and the draw target together, which undoes both
    // separate bindings made for the blit.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    context.present();
}

// `out` is written only on success; on a false return it keeps its earlier contents.
bool SurfaceView::readPixels(FramePixels& out)
{
    if (!makeCurrent()) {
        return false;
    }
    const int width = _renderer->backingWidth();
    const int height = _renderer->backingHeight();
    if (width <= 0 || height <= 0) {
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _renderer->defaultFramebuffer());
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<unsigned char> pixels;
    if (ok) {
        // Widened to size_t before multiplying so that large surfaces do not overflow int. A 3 x 2
        // surface has 12-byte rows and 24 bytes in all.
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        pixels.resize(rowBytes * static_cast<size_t>(height));
        GLint alignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        // RGBA rows are multiples of 4 bytes, so an alignment of 4 adds no padding. Had the engine
        // left 8 set, 12-byte rows would be spaced 16 apart and the read would run past the
        // buffer. The engine's value is put back afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        // GL gives the bottom row first; images are stored top row first.
        std::vector<unsigned char> row(rowBytes);
        // Rows are swapped from both ends inwards: with height 5, rows 0 and 4 and then 1 and 3
        // change places and row 2 stays. A single row needs no swap.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            unsigned char* a = pixels.data() + static_cast<size_t>(top) * rowBytes;
            unsigned char* b = pixels.data() + static_cast<size_t>(bottom) * rowBytes;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (ok) {
        out.width = width;
        out.height = height;
        out.rgba = std::move(pixels);
    }
    return ok;
}

void SurfaceView::deliverTouches(TouchPhase phase, const TouchPoint* points, size_t count)
{
    if (!_touchHandler || !points || count == 0) {
        return;
    }
    TouchBatch batch;
    // Compared as size_t before narrowing, so a huge count cannot wrap to a negative int. Of 12
    // points the first 10 are delivered.
    batch.count =
        count < static_cast<size_t>(TouchBatch::kMaxTouches) ? static_cast<int>(count) : TouchBatch::kMaxTouches;
    for (int i = 0; i < batch.count; ++i) {
        batch.ids[i] = points[i].id;
        // With a scale of 2, a touch at 10.5 points arrives at pixel 21.
        batch.xs[i] = points[i].x * _contentScaleFactor;
        batch.ys[i] = points[i].y * _contentScaleFactor;
        if (phase == TouchPhase::Moved) {
            batch.forces[i] = points[i].force;
            batch.maxForces[i] = points[i].maxForce;
        }
    }
    _touchHandler(phase, batch);
}

void SurfaceView::deliverCodepoint(uint32_t cp)
{
    // Surrogates are not characters and have no valid UTF-8 form. The upper limit also guarantees
    // that four bytes are enough below.
    if (!_textHandler || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return;
    }
    char utf8[4];
    size_t length = 0;
    if (cp < 0x80) {
        utf8[length++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
        utf8[length++] = static_cast<char>(0xC0 | (cp >> 6));
        utf8[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
        utf8[length++] = static_cast<char>(0xE0 | (cp >> 12));
        utf8[length++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
        utf8[length++] = static_cast<char>(0xF0 | (cp >> 18));
        utf8[length++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        utf8[length++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    // The bytes have no terminating zero, so the handler must go by the length.
    _textHandler(utf8, length);
}

void SurfaceView::deliverDeleteBackward()
{
    if (_deleteBackwardHandler) {
        _deleteBackwardHandler();
    }
}

void SurfaceView::deliverActivation(bool focused, bool iconified)
{
    const bool wasActive = _focused && !_iconified;
    _focused = focused;
    _iconified = iconified;
    const bool active = _focused && !_iconified;
    // Focus and iconify events can both arrive for one change, so only a change of the combined
    // state is passed on. The view starts as active, which means a first focus gain reports
    // nothing.
    if (active == wasActive) {
        return;
    }
    FrameDriver::notifyActiveChanged(active);
    if (_activationHandler) {
        _activationHandler(active);
    }
}

void SurfaceView::syncBoundsWithWindow()
{
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    _renderer->context().getWindowSize(&windowWidth, &windowHeight);
    _renderer->context().getFramebufferSize(&pixelWidth, &pixelHeight);
    if (windowWidth <= 0 || windowHeight <= 0) {
        return; // iconified: keep the last size
    }
    _boundsWidth = static_cast<float>(windowWidth);
    _boundsHeight = static_cast<float>(windowHeight);
    if (pixelWidth > 0) {
        // The scale comes from the width alone: 1600 pixels over 800 window units give 2. With no
        // pixel width the former factor stays.
        _contentScaleFactor = static_cast<float>(pixelWidth) / static_cast<float>(windowWidth);
    }
}

void SurfaceView::installWindowCallbacks()
{
    GLFWwindow* window = _renderer->context().window();
    // GLFW takes plain function pointers, so the lambdas below cannot capture anything and depend
    // on this pointer to reach the view.
    glfwSetWindowUserPointer(window, this);
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) {
        if (SurfaceView* view = viewOf(w)) {
            view->syncBoundsWithWindow();
            view->layoutSubviews();
        }
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        SurfaceView* view = viewOf(w);
        if (!view || button != GLFW_MOUSE_BUTTON_LEFT) {
            return;
        }
        double x = 0.0;
        double y = 0.0;
        // The button event has no position of its own. The cursor is given in window units from
        // the top left, the same units as the bounds, and deliverTouches() scales it to pixels.
        glfwGetCursorPos(w, &x, &y);
        TouchPoint point{kMouseTouchId, static_cast<float>(x), static_cast<float>(y)};
        // _mouseDown pairs the events: a release whose touch was already cancelled by a loss of
        // focus is ignored, so a touch is not ended twice.
        if (action == GLFW_PRESS && !view->_mouseDown) {
            view->_mouseDown = true;
            view->deliverTouches(TouchPhase::Began, &point, 1);
        } else if (action == GLFW_RELEASE && view->_mouseDown) {
            view->_mouseDown = false;
            view->deliverTouches(TouchPhase::Ended, &point, 1);
        }
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        SurfaceView* view = viewOf(w);
        // Moving without the button held is no touch and is dropped.
        if (view && view->_mouseDown) {
            TouchPoint point{kMouseTouchId, static_cast<float>(x), static_cast<float>(y)};
            view->deliverTouches(TouchPhase::Moved, &point, 1);
        }
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codepoint) {
        if (SurfaceView* view = viewOf(w)) {
            view->deliverCodepoint(codepoint);
        }
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
        SurfaceView* view = viewOf(w);
        // Repeats count as presses, so holding backspace keeps deleting. These keys are handled
        // here because the character callback reports only text input.
        if (!view || (action != GLFW_PRESS && action != GLFW_REPEAT)) {
            return;
        }
        if (key == GLFW_KEY_BACKSPACE) {
            view->deliverDeleteBackward();
        } else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) {
            // The return key types a line break, as the device's keyboard does.
            view->deliverCodepoint('\n');
        }
    });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
        SurfaceView* view = viewOf(w);
        if (!view) {
            return;
        }
        if (!focused && view->_mouseDown) {
            // The button's release goes to another window now; end the touch here.
            view->_mouseDown = false;
            double x = 0.0;
            double y = 0.0;
            glfwGetCursorPos(w, &x, &y);
            TouchPoint point{kMouseTouchId, static_cast<float>(x), static_cast<float>(y)};
            view->deliverTouches(TouchPhase::Cancelled, &point, 1);
        }
        // Follows the cancelled touch, so the handler has no open touch when the surface turns
        // inactive. The event tells only about focus; the iconified half comes from the stored
        // state.
        view->deliverActivation(focused == GLFW_TRUE, view->_iconified);
    });
    glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
        if (SurfaceView* view = viewOf(w)) {
            view->deliverActivation(view->_focused, iconified == GLFW_TRUE);
        }
    });
}

} // namespace fw::host
