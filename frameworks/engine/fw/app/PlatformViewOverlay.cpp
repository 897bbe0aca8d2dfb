#include "app/PlatformViewOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "2d/core/Director.h"
#include "base/fwLog.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/ViewRenderer.h"
#include "plat/ui/Window.h"
#include "platform/GLView.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace fw {

struct PlatformViewOverlay::Impl {
    plat::ui::ViewRenderer renderer;
    plat::ui::TouchRouter touches;
    // Where the last picture went on the surface (pixels from the top left)
    // and its pixels a point; touches are read against it.
    double left = 0.0;
    double top = 0.0;
    double scale = 0.0;
    Texture2D* texture = nullptr;
    // The renderer's picture count the texture holds.
    uint64_t uploaded = 0;
    bool tooLargeLogged = false;

    ~Impl() { dropTexture(); }
    void dropTexture()
    {
        if (texture) {
            texture->release();
            texture = nullptr;
        }
        uploaded = 0;
    }

    bool upload()
    {
        const int w = renderer.pixelWidth();
        const int h = renderer.pixelHeight();
        if (texture && uploaded == renderer.pictureCount()) {
            return true;
        }
        const GLint maxSide = GLFrameState::getMaxTextureSize();
        if (w > maxSide || h > maxSide) {
            if (!tooLargeLogged) {
                log("PlatformViewOverlay: a picture of %dx%d pixels is larger than the GL's textures (%d)", w, h,
                    static_cast<int>(maxSide));
                tooLargeLogged = true;
            }
            dropTexture();
            return false;
        }
        tooLargeLogged = false;
        const auto& pixels = renderer.premultipliedPixels();
        if (texture && texture->getPixelsWide() == w && texture->getPixelsHigh() == h) {
            texture->updateWithData(pixels.data(), 0, 0, w, h);
        } else {
            dropTexture();
            texture = new (std::nothrow) Texture2D();
            if (!texture ||
                !texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, w, h,
                                       Size(static_cast<float>(w), static_cast<float>(h)))) {
                log("PlatformViewOverlay: the views' picture could not be uploaded");
                dropTexture();
                return false;
            }
            texture->setAntiAliasTexParameters();
        }
        uploaded = renderer.pictureCount();
        return true;
    }
};

namespace {

struct Placement {
    double left = 0.0;
    double top = 0.0;
    double scale = 1.0;
};

// Where the key window goes on the surface: whole, as large as it fits and
// centred, in the game's letterbox (the part of its viewport on the
// surface), so the screens over the game follow it when the window's size
// changes.
Placement placement(int surfaceWidth, int surfaceHeight)
{
    const plat::ui::Window* key = plat::ui::Window::keyWindow();
    const plat::Size points = key != nullptr ? key->frame().size : plat::Size{};
    double boxLeft = 0.0;
    double boxTop = 0.0;
    double boxWidth = surfaceWidth;
    double boxHeight = surfaceHeight;
    const GLView* view = Director::getInstance()->getOpenGLView();
    if (view != nullptr) {
        const Size frame = view->getFrameSize();
        const Rect port = view->getViewPortRect();
        if (frame.width > 0 && frame.height > 0 && port.size.width > 0 && port.size.height > 0) {
            const double sx = surfaceWidth / static_cast<double>(frame.width);
            const double sy = surfaceHeight / static_cast<double>(frame.height);
            boxLeft = std::max(0.0, port.origin.x * sx);
            boxTop = std::max(0.0, port.origin.y * sy);
            boxWidth = std::min(static_cast<double>(surfaceWidth), (port.origin.x + port.size.width) * sx) - boxLeft;
            boxHeight = std::min(static_cast<double>(surfaceHeight), (port.origin.y + port.size.height) * sy) - boxTop;
        }
    }
    Placement p;
    if (!(points.width > 0.0 && points.height > 0.0 && boxWidth > 0.0 && boxHeight > 0.0)) {
        return p;
    }
    p.scale = std::min(boxWidth / points.width, boxHeight / points.height);
    p.left = std::round(boxLeft + (boxWidth - points.width * p.scale) / 2);
    p.top = std::round(boxTop + (boxHeight - points.height * p.scale) / 2);
    return p;
}

} // namespace

std::pair<double, double> PlatformViewOverlay::toPoints(float x, float y, int surfaceWidth) const
{
    if (_impl && _impl->scale > 0.0) {
        return {(x - _impl->left) / _impl->scale, (y - _impl->top) / _impl->scale};
    }
    // Nothing drawn yet: the window over the whole surface.
    const plat::ui::Window* key = plat::ui::Window::keyWindow();
    const double points = key != nullptr ? key->frame().size.width : 0.0;
    const double scale = points > 0.0 && surfaceWidth > 0 ? surfaceWidth / points : 1.0;
    return {x / scale, y / scale};
}

namespace {

plat::Point point(const std::pair<double, double>& p)
{
    return plat::Point{p.first, p.second};
}

} // namespace

PlatformViewOverlay::PlatformViewOverlay() = default;

PlatformViewOverlay::~PlatformViewOverlay() = default;

void PlatformViewOverlay::draw(int surfaceWidth, int surfaceHeight)
{
    _showing = false;
    plat::ui::Window* key = plat::ui::Window::keyWindow();
    if (!_impl) {
        // Nothing has ever been on screen: no work until something may be.
        if (key == nullptr && plat::ui::AlertView::showingAlerts().empty()) {
            return;
        }
        _impl = std::make_unique<Impl>();
    }
    if (surfaceWidth <= 0 || surfaceHeight <= 0) {
        return;
    }
    const Placement place = placement(surfaceWidth, surfaceHeight);
    _impl->renderer.update(key, place.scale);
    if (!_impl->renderer.hasPicture()) {
        if (_impl->texture) {
            _impl->dropTexture();
        }
        return;
    }
    if (!_impl->upload()) {
        return;
    }
    Director* director = Director::getInstance();
    const GLFrameState::Viewport viewport = GLFrameState::getViewport();
    const bool depthTest = GLFrameState::isDepthTestEnabled();
    GLFrameState::setViewport(GLFrameState::Viewport{0, 0, surfaceWidth, surfaceHeight});
    GLFrameState::setScissorTest(false);
    GLFrameState::setDepthTest(false);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The picture's colours are already multiplied by its alpha.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The picture's place in clip space; the texture's first row at the top.
    const double width = 2.0 * _impl->renderer.pixelWidth() / surfaceWidth;
    const double height = 2.0 * _impl->renderer.pixelHeight() / surfaceHeight;
    const double x = 2.0 * place.left / surfaceWidth - 1.0;
    const double y = 1.0 - 2.0 * place.top / surfaceHeight - height;
    _impl->texture->drawInRect(
        Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)));
    _impl->left = place.left;
    _impl->top = place.top;
    _impl->scale = place.scale;
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    GLFrameState::setDepthTest(depthTest);
    GLFrameState::setViewport(viewport);
    _showing = true;
}

bool PlatformViewOverlay::touchBegan(intptr_t id, float x, float y, int surfaceWidth)
{
    if (!_impl) {
        if (plat::ui::Window::keyWindow() == nullptr && plat::ui::AlertView::showingAlerts().empty()) {
            return false;
        }
        _impl = std::make_unique<Impl>();
    }
    return _impl->touches.began(id, point(toPoints(x, y, surfaceWidth)));
}

bool PlatformViewOverlay::touchMoved(intptr_t id, float x, float y, int surfaceWidth)
{
    return _impl && _impl->touches.moved(id, point(toPoints(x, y, surfaceWidth)));
}

bool PlatformViewOverlay::touchEnded(intptr_t id, float x, float y, int surfaceWidth)
{
    return _impl && _impl->touches.ended(id, point(toPoints(x, y, surfaceWidth)));
}

bool PlatformViewOverlay::touchCancelled(intptr_t id)
{
    return _impl && _impl->touches.cancelled(id);
}

bool PlatformViewOverlay::insertText(const char* utf8, size_t length)
{
    return plat::ui::TouchRouter::insertText(std::string(utf8, length));
}

bool PlatformViewOverlay::deleteBackward()
{
    return plat::ui::TouchRouter::deleteBackward();
}

bool PlatformViewOverlay::holdsTexture() const
{
    return _impl && _impl->texture;
}

void PlatformViewOverlay::releaseGL()
{
    if (_impl) {
        _impl->dropTexture();
    }
}

} // namespace fw
