#include "app/PlatformViewOverlay.h"

#include <string>

#include "2d/core/Director.h"
#include "base/fwLog.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/ViewRenderer.h"
#include "plat/ui/Window.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace fw {

struct PlatformViewOverlay::Impl {
    plat::ui::ViewRenderer renderer;
    plat::ui::TouchRouter touches;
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

// Pixels of the surface a point of the key window: the window fills it.
double pixelsPerPoint(int surfaceWidth)
{
    const plat::ui::Window* key = plat::ui::Window::keyWindow();
    const double points = key != nullptr ? key->frame().size.width : 0.0;
    return points > 0.0 && surfaceWidth > 0 ? surfaceWidth / points : 1.0;
}

plat::Point toPoints(float x, float y, int surfaceWidth)
{
    const double scale = pixelsPerPoint(surfaceWidth);
    return plat::Point{x / scale, y / scale};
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
    _impl->renderer.update(key, pixelsPerPoint(surfaceWidth));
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
    // The whole surface in clip space; the texture's first row at the top.
    _impl->texture->drawInRect(Rect(-1.0f, -1.0f, 2.0f, 2.0f));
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
    return _impl->touches.began(id, toPoints(x, y, surfaceWidth));
}

bool PlatformViewOverlay::touchMoved(intptr_t id, float x, float y, int surfaceWidth)
{
    return _impl && _impl->touches.moved(id, toPoints(x, y, surfaceWidth));
}

bool PlatformViewOverlay::touchEnded(intptr_t id, float x, float y, int surfaceWidth)
{
    return _impl && _impl->touches.ended(id, toPoints(x, y, surfaceWidth));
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
