/*
 * Adapts the engine's GL view interface to one platform view, which owns the surface and does the
 * real work. The GL context attributes are first turned into a shared pair of formats, a platform
 * view is created with them, and this object retains it and takes its pixel size. After that,
 * buffer swaps, keyboard requests and layout are forwarded to the platform view.
 */
#include "app/GLViewImpl-ios.h"

#include <new>

#include "app/FWEAGLView-ios.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "platform/linux-host/FrameDriver.h"
#include "platform/linux-host/SurfaceFormats.h"

namespace fw {

namespace {

// The formats new platform views are created with.
host::SurfaceFormats& currentFormats()
{
    // Built on first use and shared by every view; a later convertAttrs also changes what the
    // references from getPixelFormat show.
    static host::SurfaceFormats formats;
    return formats;
}

} // namespace

void GLViewImpl::convertAttrs()
{
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    host::ContextAttrs hostAttrs;
    hostAttrs.redBits = attrs.redBits;
    hostAttrs.greenBits = attrs.greenBits;
    hostAttrs.blueBits = attrs.blueBits;
    hostAttrs.alphaBits = attrs.alphaBits;
    hostAttrs.depthBits = attrs.depthBits;
    hostAttrs.stencilBits = attrs.stencilBits;
    currentFormats() = host::convertAttrs(hostAttrs, currentFormats());
}

const std::string& GLViewImpl::getPixelFormat()
{
    return currentFormats().pixelFormat;
}

unsigned GLViewImpl::getDepthFormat()
{
    return currentFormats().depthFormat;
}

GLViewImpl* GLViewImpl::createWithEAGLView(FWEAGLView* eaglview)
{
    return initAutoreleased(new (std::nothrow) GLViewImpl(),
                            [&](GLViewImpl* object) { return object->initWithEAGLView(eaglview); });
}

GLViewImpl* GLViewImpl::create(const std::string& viewName)
{
    return createWithFullScreen(viewName);
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName)
{
    const Size screen = FWEAGLView::getHostOptions().screenSize;
    return createWithRect(viewName, Rect(0.0f, 0.0f, screen.width, screen.height), 1.0f);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor)
{
    return initAutoreleased(new (std::nothrow) GLViewImpl(),
                            [&](GLViewImpl* object) { return object->initWithRect(rect); });
}

bool GLViewImpl::initWithEAGLView(FWEAGLView* eaglview)
{
    if (!eaglview) {
        return false;
    }
    // viewWithFrame returns an autoreleased view, so this reference keeps it alive; the destructor
    // gives it back.
    eaglview->retain();
    _eaglview = eaglview;
    setFrameSize(static_cast<float>(eaglview->getWidth()), static_cast<float>(eaglview->getHeight()));
    // Must follow setFrameSize, which sets the screen size copied here. A 960 x 640 point view at
    // scale 2 gives 1920 x 1280 for both.
    _designResolutionSize = _screenSize;
    return true;
}

bool GLViewImpl::initWithRect(const Rect& rect)
{
    // Has to run before the two getters below, or the view would get the formats of an earlier
    // call.
    convertAttrs();
    FWEAGLView* eaglview = FWEAGLView::viewWithFrame(rect, getPixelFormat(), getDepthFormat(), false, false, 0);
    if (!eaglview) {
        return false;
    }
    // Platform views start with multiple touch off and would pass on only the first finger.
    eaglview->setMultipleTouchEnabled(true);
    return initWithEAGLView(eaglview);
}

GLViewImpl::~GLViewImpl()
{
    FW_SAFE_RELEASE(_eaglview);
}

void GLViewImpl::end()
{
    host::FrameDriver::destroy();
    if (_eaglview) {
        _eaglview->removeFromSuperview();
    }
    // Comes last because it may delete this object; no member may be used after it.
    release();
}

bool GLViewImpl::isOpenGLReady()
{
    return _eaglview != nullptr;
}

void GLViewImpl::swapBuffers()
{
    if (_eaglview) {
        // The platform's views go over the finished frame, last.
        _eaglview->drawPlatformViews();
        _eaglview->swapBuffers();
    }
}

void GLViewImpl::setIMEKeyboardState(bool open)
{
    if (!_eaglview) {
        return;
    }
    if (open) {
        _eaglview->becomeFirstResponder();
    } else {
        _eaglview->resignFirstResponder();
    }
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor)
{
    // The factor reaches only these scales; getContentScaleFactor still reports the platform
    // view's density.
    _scaleX = _scaleY = contentScaleFactor;
    if (_eaglview) {
        _eaglview->layoutSubviews();
    }
    return true;
}

float GLViewImpl::getContentScaleFactor() const
{
    return _eaglview ? _eaglview->getContentScaleFactor() : 1.0f;
}

bool GLViewImpl::isRetinaDisplay() const
{
    return getContentScaleFactor() == 2.0f;
}

void* GLViewImpl::getEAGLView() const
{
    // Cast the result back to FWEAGLView only, since a void pointer loses the adjustment between
    // its two base classes.
    return _eaglview;
}

NativeViewHost* GLViewImpl::getNativeViewHost() const
{
    return _eaglview;
}

NativeViewLayer* GLViewImpl::getNativeViewLayer() const
{
    // Points into the platform view, so it must not be kept longer than that view lives.
    return _eaglview ? &_eaglview->getNativeViewLayer() : nullptr;
}

} // namespace fw
