#include "app/PlatformViewOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "base/fwLog.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/ViewRenderer.h"
#include "plat/ui/Window.h"
#include "platform/GLView.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Shaders.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexStreams.h"
#include "renderer/VertexTypes.h"

namespace fw {

namespace {

// The picture is laid over the frame in tiles of this many pixels a side:
// a tile of one colour (the dimming around a panel, the panel's paper) is
// filled with that colour, a clear one is left out, and only the others are
// sampled from the texture, which costs most where the GL rasterises in
// software.
constexpr int kTile = 16;

// The tile's one premultiplied colour, or false when its pixels differ.
bool uniformTile(const std::vector<uint8_t>& rgba, int width, int x0, int y0, int x1, int y1, uint32_t* colour)
{
    const auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    };
    const uint32_t first = at(x0, y0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (at(x, y) != first) {
                return false;
            }
        }
    }
    *colour = first;
    return true;
}

// Where the picture lies on the surface: its size, and its top left corner
// in surface pixels from the surface's top left.
struct Placement {
    double left = 0.0;
    double top = 0.0;
    double scale = 1.0;
    int surfaceWidth = 0;
    int surfaceHeight = 0;

    bool operator==(const Placement& o) const
    {
        return left == o.left && top == o.top && scale == o.scale && surfaceWidth == o.surfaceWidth &&
               surfaceHeight == o.surfaceHeight;
    }
};

// Two triangles over picture pixels [x0, x1) x [y0, y1) of a picture of
// width x height pixels, in clip space where the placement puts them (the
// picture's first row at the top).
void addRect(std::vector<V2F_C4B_T2F>& out, int x0, int y0, int x1, int y1, int width, int height,
             const Placement& place, uint32_t colour, float maxS, float maxT)
{
    const auto clipX = [&place](int x) {
        return static_cast<float>(-1.0 + 2.0 * (place.left + x) / place.surfaceWidth);
    };
    const auto clipY = [&place](int y) {
        return static_cast<float>(1.0 - 2.0 * (place.top + y) / place.surfaceHeight);
    };
    const auto u = [width, maxS](int x) { return maxS * static_cast<float>(x) / static_cast<float>(width); };
    const auto v = [height, maxT](int y) { return maxT * static_cast<float>(y) / static_cast<float>(height); };
    const Color4B c(static_cast<GLubyte>(colour), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour >> 16),
                    static_cast<GLubyte>(colour >> 24));
    const V2F_C4B_T2F tl{Vec2(clipX(x0), clipY(y0)), c, Tex2F(u(x0), v(y0))};
    const V2F_C4B_T2F tr{Vec2(clipX(x1), clipY(y0)), c, Tex2F(u(x1), v(y0))};
    const V2F_C4B_T2F bl{Vec2(clipX(x0), clipY(y1)), c, Tex2F(u(x0), v(y1))};
    const V2F_C4B_T2F br{Vec2(clipX(x1), clipY(y1)), c, Tex2F(u(x1), v(y1))};
    out.insert(out.end(), {tl, bl, tr, tr, bl, br});
}

} // namespace

struct PlatformViewOverlay::Impl {
    plat::ui::ViewRenderer renderer;
    plat::ui::TouchRouter touches;
    Texture2D* texture = nullptr;
    // The renderer's picture count the texture holds.
    uint64_t uploaded = 0;
    uint64_t uploads = 0;
    bool tooLargeLogged = false;
    // Where the tiles were laid out; touches are read against it.
    Placement tiled;
    bool hasTiles = false;
    // The picture's tiles as triangles in one buffer, made when a new
    // picture is uploaded: runs of one opaque colour (they need no
    // blending), then of one translucent colour, then runs sampled from the
    // texture.
    GLuint vertexBuffer = 0;
    GLsizei covered = 0;
    GLsizei filled = 0;
    GLsizei sampled = 0;
    uint64_t sampledPixels = 0;
    // Programs of the overlay's own: their projection stays the identity,
    // so a frame sends them no uniform, whatever the game's programs were
    // given.
    GLProgram* fillProgram = nullptr;
    GLProgram* sampleProgram = nullptr;

    ~Impl() { dropTexture(); }
    void dropTexture()
    {
        if (texture) {
            texture->release();
            texture = nullptr;
        }
        VertexStreams::deleteBuffer(vertexBuffer);
        for (GLProgram** program : {&fillProgram, &sampleProgram}) {
            if (*program != nullptr) {
                (*program)->release();
                *program = nullptr;
            }
        }
        uploaded = 0;
        hasTiles = false;
    }

    static GLProgram* makeProgram(const char* fragment)
    {
        GLProgram* program = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert, fragment);
        if (program != nullptr) {
            program->retain();
        }
        return program;
    }

    bool upload(const Placement& place)
    {
        const int w = renderer.pixelWidth();
        const int h = renderer.pixelHeight();
        if (texture && uploaded == renderer.pictureCount()) {
            // The same picture somewhere else (the letterbox moved): only
            // the tiles' places change.
            if (!hasTiles || !(tiled == place)) {
                tile(w, h, place);
            }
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
        }
        // The picture is made at the surface's pixels a point and drawn at
        // a whole pixel: a texel lies on each pixel, so no filtering is
        // needed.
        texture->setAliasTexParameters();
        uploaded = renderer.pictureCount();
        ++uploads;
        tile(w, h, place);
        return true;
    }

    // Sorts the picture's tiles: a row's neighbouring tiles of one kind
    // (and one colour) make one run, and a run that lies exactly under one
    // of the row above lengthens it, so a plain area is a few rectangles.
    void tile(int w, int h, const Placement& place)
    {
        tiled = place;
        hasTiles = true;
        struct Run {
            int x0, y0, x1, y1;
            int kind; // 1 one colour, 2 sampled
            uint32_t colour;
        };
        const auto& pixels = renderer.premultipliedPixels();
        std::vector<Run> runs;
        size_t rowAbove = 0; // where the row above's runs start
        for (int y0 = 0; y0 < h; y0 += kTile) {
            const int y1 = std::min(h, y0 + kTile);
            const size_t row = runs.size();
            int runStart = 0;
            int runKind = -1; // 0 clear
            uint32_t runColour = 0;
            auto finish = [&](int x1) {
                if (runKind <= 0) {
                    return;
                }
                for (size_t i = rowAbove; i < row; ++i) {
                    Run& above = runs[i];
                    if (above.x0 == runStart && above.x1 == x1 && above.kind == runKind && above.colour == runColour &&
                        above.y1 == y0) {
                        // It moves to this row, for the row below.
                        Run longer = above;
                        longer.y1 = y1;
                        above.kind = -1;
                        runs.push_back(longer);
                        return;
                    }
                }
                runs.push_back(Run{runStart, y0, x1, y1, runKind, runColour});
            };
            for (int x0 = 0; x0 < w; x0 += kTile) {
                const int x1 = std::min(w, x0 + kTile);
                uint32_t colour = 0;
                int kind = 2;
                if (uniformTile(pixels, w, x0, y0, x1, y1, &colour)) {
                    kind = (colour >> 24) == 0 ? 0 : 1;
                } else {
                    colour = 0xffffffffu;
                }
                if (kind != runKind || colour != runColour) {
                    finish(x0);
                    runStart = x0;
                    runKind = kind;
                    runColour = colour;
                }
            }
            finish(w);
            rowAbove = row;
        }
        std::vector<V2F_C4B_T2F> opaque;
        std::vector<V2F_C4B_T2F> translucent;
        std::vector<V2F_C4B_T2F> detailed;
        sampledPixels = 0;
        if (fillProgram == nullptr) {
            fillProgram = makeProgram(shaders::positionColor_frag);
        }
        if (sampleProgram == nullptr) {
            sampleProgram = makeProgram(shaders::positionTextureColor_frag);
        }
        const float maxS = texture->getMaxS();
        const float maxT = texture->getMaxT();
        for (const Run& r : runs) {
            if (r.kind == 1) {
                addRect((r.colour >> 24) == 0xff ? opaque : translucent, r.x0, r.y0, r.x1, r.y1, w, h, place, r.colour,
                        maxS, maxT);
            } else if (r.kind == 2) {
                addRect(detailed, r.x0, r.y0, r.x1, r.y1, w, h, place, r.colour, maxS, maxT);
                sampledPixels += static_cast<uint64_t>(r.x1 - r.x0) * static_cast<uint64_t>(r.y1 - r.y0);
            }
        }
        covered = static_cast<GLsizei>(opaque.size());
        filled = static_cast<GLsizei>(translucent.size());
        sampled = static_cast<GLsizei>(detailed.size());
        opaque.insert(opaque.end(), translucent.begin(), translucent.end());
        opaque.insert(opaque.end(), detailed.begin(), detailed.end());
        if (vertexBuffer == 0) {
            vertexBuffer = VertexStreams::createBuffer();
        }
        VertexStreams::uploadArrayBuffer(vertexBuffer, opaque.data(), opaque.size() * sizeof(V2F_C4B_T2F),
                                         GL_STATIC_DRAW);
        VertexStreams::bindArrayBuffer(0);
    }

    void fill(GLint first, GLsizei count)
    {
        fillProgram->use();
        fillProgram->setUniformsForBuiltins();
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
        VertexStreams::drawArrays(GL_TRIANGLES, first, count);
    }

    void drawTiles()
    {
        if (fillProgram == nullptr || sampleProgram == nullptr || vertexBuffer == 0) {
            return;
        }
        VertexStreams::bindArrayBuffer(vertexBuffer);
        VertexStreams::pointAttributes(VertexStreams::interleaved<V2F_C4B_T2F>(nullptr, 2));
        if (covered > 0) {
            GL::blendFunc(GL_ONE, GL_ZERO);
            fill(0, covered);
        }
        // The picture's colours are already multiplied by its alpha.
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (filled > 0) {
            fill(covered, filled);
        }
        if (sampled > 0) {
            sampleProgram->use();
            sampleProgram->setUniformsForBuiltins();
            GL::bindTexture2D(texture->getName());
            GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR |
                                    GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
            VertexStreams::drawArrays(GL_TRIANGLES, covered + filled, sampled);
        }
        VertexStreams::bindArrayBuffer(0);
    }
};

namespace {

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
    p.surfaceWidth = surfaceWidth;
    p.surfaceHeight = surfaceHeight;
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
    if (_impl && _impl->hasTiles && _impl->tiled.scale > 0.0) {
        const Placement& p = _impl->tiled;
        return {(x - p.left) / p.scale, (y - p.top) / p.scale};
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
    if (!_impl->upload(place)) {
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
    _impl->drawTiles();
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

uint64_t PlatformViewOverlay::pictureCount() const
{
    return _impl ? _impl->renderer.pictureCount() : 0;
}

uint64_t PlatformViewOverlay::uploadCount() const
{
    return _impl ? _impl->uploads : 0;
}

uint64_t PlatformViewOverlay::sampledPixels() const
{
    return _impl && _impl->texture ? _impl->sampledPixels : 0;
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
