/*
 * Keeps the vertices, texture coordinates and colours of a textured scene node in step with its
 * texture, rect, size, flips and opacity, and hands them to the renderer as a triangles command.
 * Creation runs through initWithTexture, which sets the texture and then setTextureRect; that
 * stores the rect, refreshes the stretch factor and calls updatePoly. The shared _renderMode picks
 * the geometry: one quad, nine slices, a supplied mesh, or a quad in a batch node's atlas. In the
 * batched mode changes mark the sprite dirty and updateTransform later writes the quad into the
 * atlas. Rect and original size must be stored before updateStretchFactor runs, and that must run
 * before updatePoly.
 */
#include "2d/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderPassView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// The texture that stands in when a sprite is given none.
const char* const kWhiteImageKey = "/fw_2x2_white_image";
// Three rows by three columns. The i / 3 and i % 3 arithmetic in updatePoly and the size of the
// _trianglesVertex buffer both depend on this.
const int kSliceCount = 9;

// Converts between points and texture pixels: point values are multiplied by it, pixel values
// divided.
float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

TextureCache* textureCache()
{
    return Director::getInstance()->getTextureCache();
}

// Stretch factors that are not finite would turn every vertex into NaN.
float clampFactor(float f)
{
    // With an original width of 0, the division in updateStretchFactor gives infinity or NaN and
    // ends as 0 here. A content size smaller than the fixed borders gives a negative factor, say
    // (20 - 30) / 40 = -0.25, and also becomes 0, so the centre collapses instead of turning
    // inside out.
    return std::isfinite(f) ? std::max(f, 0.0f) : 0.0f;
}

// Here y grows upward, so y1 is the bottom edge and y2 the top, the reverse of texture rows.
void setQuadPositions(V3F_C4B_T2F_Quad* quad, float x1, float y1, float x2, float y2)
{
    quad->bl.vertices = Vec3(x1, y1, 0.0f);
    quad->br.vertices = Vec3(x2, y1, 0.0f);
    quad->tl.vertices = Vec3(x1, y2, 0.0f);
    quad->tr.vertices = Vec3(x2, y2, 0.0f);
}

} // namespace

// ---------------------------------------------------------------- creation

Sprite* Sprite::create()
{
    return createInitialized<Sprite>(&Sprite::init);
}

Sprite* Sprite::create(const std::string& filename)
{
    return createInitialized<Sprite>([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    return createInitialized<Sprite>([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::create(const PolygonInfo& info)
{
    return createInitialized<Sprite>([&](Sprite* s) { return s->initWithPolygon(info); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return createInitialized<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return createInitialized<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    // A frame lookup by name that yields null also ends here, before any sprite is allocated.
    if (spriteFrame == nullptr) {
        return nullptr;
    }
    return createInitialized<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

Sprite::Sprite() = default;

// The slice buffer comes from malloc, so it goes back through free, which accepts null. The frame
// and texture references were taken by assignRetained. setBatchNode makes no retain call for the
// batch node or its atlas, so there is none to balance here.
Sprite::~Sprite()
{
    std::free(_trianglesVertex);
    _trianglesVertex = nullptr;
    FW_SAFE_RELEASE(_spriteFrame);
    FW_SAFE_RELEASE(_texture);
}

// ---------------------------------------------------------------- initialisers

bool Sprite::init()
{
    initWithTexture(nullptr, Rect::ZERO);
    return true;
}

// Shows the whole texture, unrotated. Without a texture the rect stays default-constructed and
// setTexture puts the white image in place.
bool Sprite::initWithTexture(Texture2D* texture)
{
    Rect rect;
    if (texture) {
        rect.size = texture->getContentSize();
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

// The initialiser the others end in. Flips, offset and colours are reset before any geometry is
// computed, because the vertex and texture-coordinate fills read the flips and leave the colours
// alone.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    bool result = false;
    if (Node::init()) {
        _batchNode = nullptr;
        setRecursiveDirty(false);
        setDirty(false);

        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = false;
        _flippedY = false;

        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;

        // Clears the z values and texture coordinates too, so it has to come before the white
        // colours, which it would wipe.
        std::memset(static_cast<void*>(&_quad), 0, sizeof(_quad));
        const Color4B white(255, 255, 255, 255);
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;

        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            _gray ? GLProgram::SHADER_NAME_POSITION_GRAYSCALE : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));

        // The texture must be in place before the rect: fillTexCoords divides by the texture's
        // pixel size and returns without writing anything when there is no texture.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // Selects QUAD mode and rewrites the quad's positions from the _offsetPosition and _rect
        // that setTextureRect has just settled, so it comes after it.
        setBatchNode(nullptr);
        result = true;
    }
    // setBatchNode(nullptr) has just cleared both flags. Setting them again makes the first
    // updateTransform in a batch compute the quad.
    setRecursiveDirty(true);
    setDirty(true);
    return result;
}

// The name and type 0 (a file, against 1 for a frame name) are recorded before loading, so they
// stay recorded even if loading fails. An empty name changes nothing.
Texture2D* Sprite::sourceFileTexture(const std::string& filename)
{
    if (filename.empty()) {
        return nullptr;
    }
    _fileName = filename;
    _fileType = 0;
    return textureCache()->addImage(filename);
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture2D* texture = sourceFileTexture(filename);
    if (texture == nullptr) {
        return false;
    }
    Rect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = sourceFileTexture(filename);
    return texture != nullptr && initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty()) {
        return false;
    }
    // Recorded before the lookup, so an unknown name is still remembered although the call returns
    // false.
    _fileName = spriteFrameName;
    _fileType = 1;
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr) {
        return false;
    }
    // This first pass treats the rect's own size as the full picture size. setSpriteFrame then
    // applies the trim offset and untrimmed size: a 100x100 picture trimmed to 60x40 has a content
    // size of 60x40 after this line and 100x100 after the next.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    Texture2D* texture = textureCache()->addImage(info.getFilename());
    if (texture == nullptr || !initWithTexture(texture)) {
        return false;
    }
    // Must follow initWithTexture, which leaves the sprite in QUAD mode with a quad over the whole
    // texture.
    _polygonInfo = info;
    _renderMode = SpriteRenderMode::POLYGON;
    const float csf = contentScaleFactor();
    const Size& size = info.getRect().size;
    // The polygon's rect is in pixels: 200 pixels at a scale factor of 2 make 100 points. The base
    // class setter is enough, as neither updateStretchFactor nor updatePoly does anything for a
    // mesh.
    Node::setContentSize(Size(size.width / csf, size.height / csf));
    return true;
}

// ---------------------------------------------------------------- texture and picture

void Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = textureCache()->addImage(filename);
    setTexture(texture);
    // The trim offset belonged to the previous frame and would shift the new, untrimmed picture.
    // It is cleared before setTextureRect, which reads it through fillVertexPositions.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    Rect rect;
    if (texture) {
        rect.size = texture->getContentSize();
    }
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture)
{
    // Any custom or gray program gives way to the plain one for this texture.
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));

    // The white image is built at most once per cache: later sprites without a texture find it
    // under its key.
    if (texture == nullptr) {
        TextureCache* cache = textureCache();
        texture = cache->getTextureForKey(kWhiteImageKey);
        if (texture == nullptr) {
            // 2 x 2 pixels at four 8-bit channels make 16 bytes.
            unsigned char pixels[16];
            std::memset(pixels, 0xFF, sizeof(pixels));
            auto* image = new (std::nothrow) Image();
            if (image) {
                // Opaque white reads the same premultiplied or not; saying
                // premultiplied keeps such a sprite on the premultiplied
                // blend every other sprite starts with.
                if (image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, true)) {
                    texture = cache->addImage(image, kWhiteImageKey);
                }
                // Balances the reference from new, whether or not the pixels were accepted.
                image->release();
            }
        }
    }

    // A batched sprite draws from its atlas's texture, so _texture is left alone in that mode.
    // Setting the same texture again also leaves _blendFunc untouched.
    if (_renderMode != SpriteRenderMode::BATCHED_QUAD && _texture != texture) {
        assignRetained(_texture, texture);
        refreshBlendFunc();
    }
}

void Sprite::refreshBlendFunc()
{
    refreshBlendFuncForTexture(this, &_blendFunc, _texture);
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

// Makes the content size equal to the original size, so a plain quad returns to a stretch factor
// of 1. Node::setContentSize is called instead of this class's override because the override would
// rebuild the geometry at once, still using the old rect and original size.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    updateStretchFactor();
    updatePoly();
}

void Sprite::setVertexRect(const Rect& rect)
{
    _rect = rect;
}

// Unlike initWithPolygon, this leaves the texture and the content size as they are.
void Sprite::setPolygonInfo(const PolygonInfo& info)
{
    _polygonInfo = info;
    _renderMode = SpriteRenderMode::POLYGON;
}

// ---------------------------------------------------------------- geometry

void Sprite::updateStretchFactor()
{
    // The factor relates the current content size to the original one, so both, and the rect, have
    // to be up to date before this is called.
    const Size& s = getContentSize();
    const Size& o = _originalContentSize;
    const Rect& r = _rect;
    const Rect& c = _centerRectNormalized;
    float fx = 0.0f;
    float fy = 0.0f;
    if (_renderMode == SpriteRenderMode::QUAD) {
        // Computed even without stretching: the trim offset scales with it.
        fx = s.width / o.width;
        fy = s.height / o.height;
    } else if (_renderMode == SpriteRenderMode::SLICE9) {
        // The width that must not stretch: trimmed margin plus left and right borders. With an
        // original width of 110, a rect width of 100 and a centre from 0.2 with width 0.5, it is
        // 10 + 20 + 30 = 60.
        const float fixedX =
            (o.width - r.size.width) + r.size.width * c.origin.x + r.size.width * (1.0f - c.origin.x - c.size.width);
        const float fixedY = (o.height - r.size.height) + r.size.height * c.origin.y +
                             r.size.height * (1.0f - c.origin.y - c.size.height);
        // Whatever the fixed part leaves goes to the centre. In the example above, a content width
        // of 210 gives (210 - 60) / 50 = 3, so the 50-wide centre is drawn 150 wide.
        fx = (s.width - fixedX) / (r.size.width * c.size.width);
        fy = (s.height - fixedY) / (r.size.height * c.size.height);
    } else {
        // Batched quads and meshes do not take their vertices from the factor, so the old value
        // can stay.
        return;
    }
    _stretchFactor = Vec2(clampFactor(fx), clampFactor(fy));
}

// Rebuilds texture coordinates and positions for the current mode and passes them to _polygonInfo,
// which draw submits. Colours are not written here; they stay as updateColor or the initial white
// left them.
void Sprite::updatePoly()
{
    switch (_renderMode) {
    case SpriteRenderMode::QUAD:
    case SpriteRenderMode::BATCHED_QUAD: {
        fillTexCoords(_rect, &_quad);
        Rect vertexRect;
        if (_stretchEnabled) {
            // A rect of 80x40 with factors 1.5 and 2 becomes 120x80.
            vertexRect = Rect(0.0f, 0.0f, _rect.size.width * _stretchFactor.x, _rect.size.height * _stretchFactor.y);
        } else {
            // Without stretching, the picture keeps its size and is centred: an untrimmed 100-wide
            // picture in a 200-wide content box starts at (200 - 100) / 2 = 50.
            const Size& s = getContentSize();
            vertexRect = Rect((s.width - _originalContentSize.width) / 2.0f,
                              (s.height - _originalContentSize.height) / 2.0f, _rect.size.width, _rect.size.height);
        }
        fillVertexPositions(vertexRect, &_quad);
        _polygonInfo.setQuad(&_quad);
        break;
    }
    case SpriteRenderMode::SLICE9: {
        const Rect& r = _rect;
        const Rect& c = _centerRectNormalized;

        // Texture side: the cut lines in the stored (possibly turned) region.
        float cx1, cx2, cy1, cy2, W, H;
        if (!_rectRotated) {
            cx1 = c.origin.x;
            cx2 = c.origin.x + c.size.width;
            cy1 = c.origin.y;
            cy2 = c.origin.y + c.size.height;
            W = r.size.width;
            H = r.size.height;
        } else {
            // The picture's y runs along the stored x, and the picture's left edge lies at the
            // stored top. As the cy fractions count from the stored bottom, the x cuts are
            // mirrored: a centre from 0.2 to 0.7 gives cy1 = 0.3 and cy2 = 0.8.
            cx1 = c.origin.y;
            cx2 = c.origin.y + c.size.height;
            cy1 = 1.0f - (c.origin.x + c.size.width);
            cy2 = 1.0f - c.origin.x;
            W = r.size.height;
            H = r.size.width;
        }
        // For an unturned 100x100 region at the origin, a centre starting at 0.1 from the bottom
        // with height 0.6 gives h0 = 10, h1 = 60 and h2 = 30, and so t2 = 0, t1 = 30 and t0 = 90.
        const float w0 = W * cx1, w1 = W * (cx2 - cx1), w2 = W * (1.0f - cx2);
        const float h0 = H * cy1, h1 = H * (cy2 - cy1), h2 = H * (1.0f - cy2);
        const float u0 = r.origin.x, u1 = u0 + w0, u2 = u1 + w1;
        // Texture rows grow downward, so t0 is the picture's lowest band.
        const float t2 = r.origin.y, t1 = t2 + h2, t0 = t1 + h1;

        // Slice i is row i / 3 (bottom first) and column i % 3 of the
        // picture. A turned region holds the picture's rows as its columns,
        // its lowest band rightmost; sizes are swapped here because the
        // texture-coordinate fill swaps them back for turned regions.
        const float bandU[3] = {u0, u1, u2};
        const float bandW[3] = {w0, w1, w2};
        const float bandT[3] = {t0, t1, t2};
        const float bandH[3] = {h0, h1, h2};
        Rect texRects[kSliceCount];
        // In a turned region row 0, the picture's bottom, takes bandU[0], the stored left edge,
        // and column 0 takes bandT[2], the stored top. This matches fillTexCoords, where bl and br
        // of a turned quad take the left texture column.
        for (int i = 0; i < kSliceCount; ++i) {
            const int row = i / 3;
            const int col = i % 3;
            texRects[i] = _rectRotated ? Rect(bandU[row], bandT[2 - col], bandH[2 - col], bandW[row])
                                       : Rect(bandU[col], bandT[row], bandW[col], bandH[row]);
        }

        // Vertex side: corners keep their size, the centre takes the stretch.
        const Size& s = getContentSize();
        // Unlike the texture side, these sizes follow the upright picture, so rotation plays no
        // part from here on.
        float x0 = r.size.width * c.origin.x;
        const float x1 = r.size.width * c.size.width * _stretchFactor.x;
        float x2 = r.size.width * (1.0f - c.origin.x - c.size.width);
        float y0 = r.size.height * c.origin.y;
        const float y1 = r.size.height * c.size.height * _stretchFactor.y;
        float y2 = r.size.height * (1.0f - c.origin.y - c.size.height);
        // When the borders do not fit, they share the space evenly. Borders of 20 and 30 in a
        // content width of 40 become 20 each; the centre already has width 0, because its factor
        // was negative and clampFactor raised it to 0.
        if (x0 + x2 > s.width) {
            x0 = x2 = s.width / 2.0f;
        }
        if (y0 + y2 > s.height) {
            y0 = y2 = s.height / 2.0f;
        }
        const float colWidth[3] = {x0, x1, x2};
        const float rowHeight[3] = {y0, y1, y2};
        float colOrigin[3] = {0.0f, x0, x0 + x1};
        float rowOrigin[3] = {0.0f, y0, y0 + y1};
        // Flipping reverses the order of the columns, while fillTexCoords mirrors the picture
        // inside each slice; both are needed for a true mirror image. Widths 20, 150 and 30 put
        // column 2 at 0, column 1 at 30 and column 0 at 180.
        if (_flippedX) {
            colOrigin[0] = x2 + x1;
            colOrigin[1] = x2;
            colOrigin[2] = 0.0f;
        }
        if (_flippedY) {
            rowOrigin[0] = y2 + y1;
            rowOrigin[1] = y2;
            rowOrigin[2] = 0.0f;
        }

        for (int i = 0; i < kSliceCount; ++i) {
            const int row = i / 3;
            const int col = i % 3;
            fillTexCoords(texRects[i], &_trianglesVertex[i]);
            fillVertexPositions(Rect(colOrigin[col], rowOrigin[row], colWidth[col], rowHeight[row]),
                                &_trianglesVertex[i]);
        }
        _polygonInfo.setQuads(_trianglesVertex, kSliceCount);
        break;
    }
    // The mesh arrives complete through the polygon info, so there is nothing to derive from the
    // rect.
    case SpriteRenderMode::POLYGON:
        break;
    }
}

// Turns a rect in points into texture coordinates between the texture's edges, with flips and
// rotation applied. With no texture the quad keeps its old coordinates.
void Sprite::fillTexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad)
{
    Texture2D* texture = nullptr;
    if (_renderMode == SpriteRenderMode::BATCHED_QUAD) {
        texture = _textureAtlas ? _textureAtlas->getTexture() : nullptr;
    } else {
        texture = _texture;
    }
    if (texture == nullptr) {
        return;
    }

    const float csf = contentScaleFactor();
    // At a scale factor of 2, x = 10 and width 30 in a 256-pixel-wide texture give left = 20 / 256
    // and right = 80 / 256.
    const float x = rect.origin.x * csf;
    const float y = rect.origin.y * csf;
    float w = rect.size.width * csf;
    float h = rect.size.height * csf;
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    // The rect gives the size of the upright picture. In the texture a turned picture occupies the
    // same area with width and height exchanged.
    if (_rectRotated) {
        std::swap(w, h);
    }

    float left = x / atlasWidth;
    float right = (x + w) / atlasWidth;
    float top = y / atlasHeight;
    float bottom = (y + h) / atlasHeight;

    // A turned region lies in the texture with its x along texture y, so a
    // flip in x swaps the texture rows and a flip in y the columns.
    if (_rectRotated ? _flippedY : _flippedX) {
        std::swap(left, right);
    }
    if (_rectRotated ? _flippedX : _flippedY) {
        std::swap(top, bottom);
    }
    if (!_rectRotated) {
        outQuad->bl.texCoords = Tex2F(left, bottom);
        outQuad->br.texCoords = Tex2F(right, bottom);
        outQuad->tl.texCoords = Tex2F(left, top);
        outQuad->tr.texCoords = Tex2F(right, top);
    } else {
        // The picture's bottom edge, from bl to br, runs down the left side of the stored region,
        // and its top edge runs down the right side.
        outQuad->bl.texCoords = Tex2F(left, top);
        outQuad->br.texCoords = Tex2F(left, bottom);
        outQuad->tl.texCoords = Tex2F(right, top);
        outQuad->tr.texCoords = Tex2F(right, bottom);
    }
}

void Sprite::fillVertexPositions(const Rect& rect, V3F_C4B_T2F_Quad* outQuad)
{
    const Vec2& unflipped = _unflippedOffsetPositionFromCenter;
    // Places the trimmed rect inside the untrimmed picture. With an original width of 100, a rect
    // width of 60 and a frame offset of 5, the left margin is 5 + 20 = 25; flipped, it is -5 + 20
    // = 15, which was the right margin before.
    float offsetX = (_flippedX ? -unflipped.x : unflipped.x) + (_originalContentSize.width - _rect.size.width) / 2.0f;
    float offsetY = (_flippedY ? -unflipped.y : unflipped.y) + (_originalContentSize.height - _rect.size.height) / 2.0f;
    // Stored as well as used here: updateTransform and resetQuadPositions build their corners from
    // it.
    _offsetPosition = Vec2(offsetX, offsetY);

    if (_renderMode == SpriteRenderMode::BATCHED_QUAD) {
        // The batch's updateTransform places the vertices.
        setDirty(true);
        return;
    }
    if (_renderMode == SpriteRenderMode::QUAD) {
        // A single quad scales its trimmed margin with the picture. Nine slices do not, since
        // updateStretchFactor counts that margin as fixed width.
        _offsetPosition = Vec2(offsetX * _stretchFactor.x, offsetY * _stretchFactor.y);
        offsetX = _offsetPosition.x;
        offsetY = _offsetPosition.y;
    }

    const float x1 = offsetX + rect.origin.x;
    const float y1 = offsetY + rect.origin.y;
    setQuadPositions(outQuad, x1, y1, x1 + rect.size.width, y1 + rect.size.height);
}

// Uses the rect's own size, without any stretch, at the offset that fillVertexPositions last
// stored.
void Sprite::resetQuadPositions()
{
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    setQuadPositions(&_quad, x1, y1, x1 + _rect.size.width, y1 + _rect.size.height);
}

// ---------------------------------------------------------------- nine-slice

void Sprite::setCenterRectNormalized(const Rect& rectTopLeft)
{
    // Only single quads and nine slices can be cut; a batched sprite or a mesh ignores the call.
    // The argument counts y from the top: y = 0.3 with height 0.6 is stored as 1 - 0.3 - 0.6 = 0.1
    // from the bottom.
    if (_renderMode != SpriteRenderMode::QUAD && _renderMode != SpriteRenderMode::SLICE9) {
        return;
    }
    // Stored with the origin at the bottom-left.
    const Rect rect(rectTopLeft.origin.x, 1.0f - rectTopLeft.origin.y - rectTopLeft.size.height, rectTopLeft.size.width,
                    rectTopLeft.size.height);
    if (rect.equals(_centerRectNormalized)) {
        return;
    }
    _centerRectNormalized = rect;

    // A centre covering the whole picture leaves no borders, so one quad is enough and the slice
    // buffer can go.
    if (rect.equals(Rect(0.0f, 0.0f, 1.0f, 1.0f))) {
        _renderMode = SpriteRenderMode::QUAD;
        std::free(_trianglesVertex);
        _trianglesVertex = nullptr;
    } else if (_renderMode != SpriteRenderMode::SLICE9) {
        // The buffer is allocated only on entering this mode; later changes of the centre rect
        // reuse it.
        _renderMode = SpriteRenderMode::SLICE9;
        std::free(_trianglesVertex);
        _trianglesVertex = static_cast<V3F_C4B_T2F_Quad*>(std::malloc(sizeof(V3F_C4B_T2F_Quad) * kSliceCount));
        if (_trianglesVertex == nullptr) {
            // Without the slice buffer the sprite stays a single quad.
            _renderMode = SpriteRenderMode::QUAD;
            // Restoring the full rect keeps the stored value in line with QUAD mode. It also lets
            // a repeated call with the same centre try the allocation again instead of stopping at
            // the equality check.
            _centerRectNormalized = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        } else {
            // malloc leaves the memory undefined, and not every vertex field is written by each
            // later step, so the buffer starts from zero before it is coloured.
            std::memset(static_cast<void*>(_trianglesVertex), 0, sizeof(V3F_C4B_T2F_Quad) * kSliceCount);
            setSliceQuadsVertexColors();
        }
    }

    // The factor is computed differently in each mode, so it is refreshed after the mode change.
    // updatePoly then gives _polygonInfo its new vertices, and updateColor must come last because
    // it colours the vertices _polygonInfo holds at that moment.
    updateStretchFactor();
    updatePoly();
    updateColor();
}

// Needs an allocated _trianglesVertex of kSliceCount quads.
void Sprite::setSliceQuadsVertexColors()
{
    const Color4B white(255, 255, 255, 255);
    for (int i = 0; i < kSliceCount; ++i) {
        V3F_C4B_T2F_Quad& q = _trianglesVertex[i];
        q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = white;
    }
}

Rect Sprite::getCenterRectNormalized() const
{
    // The same flip as in the setter, run backwards: a stored y of 0.1 with height 0.6 gives 0.3
    // from the top again.
    const Rect& r = _centerRectNormalized;
    return Rect(r.origin.x, 1.0f - r.origin.y - r.size.height, r.size.width, r.size.height);
}

// Takes the centre in points from the top left of the trimmed rect. For a 100x50 rect, a centre of
// (20, 15, 50, 30) becomes (0.2, 0.3, 0.5, 0.6).
void Sprite::setCenterRect(const Rect& rectInPoints)
{
    if (_renderMode != SpriteRenderMode::QUAD && _renderMode != SpriteRenderMode::SLICE9) {
        return;
    }
    // An empty picture has nothing to cut, and dividing by its size would
    // store a centre rect of NaNs.
    if (_originalContentSize.equals(Size::ZERO) || _rect.size.width <= 0.0f || _rect.size.height <= 0.0f) {
        return;
    }
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    setCenterRectNormalized(Rect(rectInPoints.origin.x / w, rectInPoints.origin.y / h, rectInPoints.size.width / w,
                                 rectInPoints.size.height / h));
}

Rect Sprite::getCenterRect() const
{
    Rect r = getCenterRectNormalized();
    r.origin.x *= _rect.size.width;
    r.size.width *= _rect.size.width;
    r.origin.y *= _rect.size.height;
    r.size.height *= _rect.size.height;
    return r;
}

void Sprite::setStrechEnabled(bool enabled)
{
    if (_stretchEnabled == enabled) {
        return;
    }
    _stretchEnabled = enabled;
    // Nine slices exist to stretch the centre, so turning stretching off goes back to a single
    // quad.
    if (!enabled) {
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    }
    // Repeated here because setCenterRectNormalized returns early when the centre is already the
    // full rect, and is not called at all when stretching is turned on.
    updateStretchFactor();
    updatePoly();
}

// _originalContentSize stays as it is; the ratio between the two sizes is what becomes the
// stretch.
void Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    updateStretchFactor();
    updatePoly();
}

// ---------------------------------------------------------------- frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty()) {
        return;
    }
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    // An unknown frame name arrives here as null: keep showing what we show.
    if (frame == nullptr) {
        return;
    }
    assignRetained(_spriteFrame, frame);
    // Has to precede setTextureRect, whose vertex fill reads this offset.
    _unflippedOffsetPositionFromCenter = frame->getOffset();

    Texture2D* texture = frame->getTexture();
    // setTexture also resets the shader program, so frames that share a texture keep the current
    // program.
    if (texture != _texture) {
        setTexture(texture);
    }
    _rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), _rectRotated, frame->getOriginalSize());

    // Comes after setTextureRect because the frame's mesh replaces the geometry just built from
    // the rect.
    if (frame->hasPolygonInfo()) {
        _polygonInfo = frame->getPolygonInfo();
        _renderMode = SpriteRenderMode::POLYGON;
    }
    if (frame->hasAnchorPoint()) {
        setAnchorPoint(frame->getAnchorPoint());
    }
    // setCenterRect divides by the size of _rect, so the frame's rect must be set already. If the
    // frame also brought a mesh, the mode is POLYGON by now and the centre rect is ignored.
    if (frame->hasCenterRect()) {
        setCenterRect(frame->getCenterRect());
    }
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (_spriteFrame) {
        return _spriteFrame;
    }
    // A frame is built from pixel values, while this sprite keeps points: a 50-point width at a
    // scale factor of 2 is passed as 100.
    const float csf = contentScaleFactor();
    const Rect rectInPixels(_rect.origin.x * csf, _rect.origin.y * csf, _rect.size.width * csf,
                            _rect.size.height * csf);
    return SpriteFrame::createWithTexture(_texture, rectInPixels, _rectRotated,
                                          _unflippedOffsetPositionFromCenter * csf,
                                          Size(_originalContentSize.width * csf, _originalContentSize.height * csf));
}

// Compares by value, not by object: another frame with the same rect, texture name and offset
// counts as displayed. A missing texture counts as name 0 on either side.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (frame == nullptr) {
        return false;
    }
    Texture2D* frameTexture = frame->getTexture();
    const GLuint frameName = frameTexture ? frameTexture->getName() : 0;
    const GLuint ownName = _texture ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    if (animationName.empty()) {
        return;
    }
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (animation == nullptr) {
        return;
    }
    const auto& frames = animation->getFrames();
    // The index is signed, so negative values are refused first and the size is cast to match.
    // With four frames, 0 to 3 pass; anything else keeps the current picture.
    if (frameIndex < 0 || frameIndex >= static_cast<ssize_t>(frames.size())) {
        return;
    }
    AnimationFrame* animationFrame = frames.at(frameIndex);
    if (animationFrame) {
        setSpriteFrame(animationFrame->getSpriteFrame());
    }
}

// ---------------------------------------------------------------- look

void Sprite::setFlippedX(bool flippedX)
{
    // The check is more than a shortcut: a mesh is mirrored in place, so applying the same state
    // twice would undo the flip.
    if (_flippedX != flippedX) {
        _flippedX = flippedX;
        applyFlip(&Vec3::x, getContentSize().width);
    }
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY != flippedY) {
        _flippedY = flippedY;
        applyFlip(&Vec3::y, getContentSize().height);
    }
}

// The member pointer selects the coordinate to mirror, so one routine serves both axes.
void Sprite::applyFlip(float Vec3::*axis, float extent)
{
    if (_renderMode == SpriteRenderMode::BATCHED_QUAD) {
        setDirty(true);
    } else if (_renderMode == SpriteRenderMode::POLYGON) {
        // A mesh has no texture rect to refill: mirror its positions about
        // the content box instead.
        for (unsigned int i = 0; i < _polygonInfo.getVertCount(); ++i) {
            // With an extent of 100, a vertex at 30 moves to 70, and a second flip brings it back
            // to 30.
            float& value = _polygonInfo.triangles.verts[i].vertices.*axis;
            value = extent - value;
        }
    } else {
        updatePoly();
    }
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (_opacityModifyRGB == modify) {
        return;
    }
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::setGray(bool gray)
{
    if (_gray == gray) {
        return;
    }
    _gray = gray;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        gray ? GLProgram::SHADER_NAME_POSITION_GRAYSCALE : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
}

void Sprite::updateColor()
{
    const uint8_t opacity = getDisplayedOpacity();
    const Color3B& displayed = getDisplayedColor();
    Color4B color(displayed.r, displayed.g, displayed.b, opacity);
    // Premultiplies the colour and truncates: red 200 at opacity 128 gives 200 * 128 / 255 =
    // 100.4, stored as 100.
    if (_opacityModifyRGB) {
        const double scale = opacity / 255.0;
        color.r = static_cast<uint8_t>(color.r * scale);
        color.g = static_cast<uint8_t>(color.g * scale);
        color.b = static_cast<uint8_t>(color.b * scale);
    }

    const unsigned int count = _polygonInfo.getVertCount();
    for (unsigned int i = 0; i < count; ++i) {
        _polygonInfo.triangles.verts[i].colors = color;
    }
    // _quad is coloured in every mode, because it is what goes to the atlas in batch mode and what
    // updatePoly fills for a single quad.
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;

    if (_renderMode == SpriteRenderMode::BATCHED_QUAD) {
        // An index of -1 means no atlas slot yet, so the colour waits for updateTransform. With a
        // slot it is written straight away, without recomputing positions.
        if (_atlasIndex == -1) {
            setDirty(true);
        } else if (_textureAtlas) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        }
    }
}

std::string Sprite::getDescription() const
{
    Texture2D* texture = _texture;
    if (_renderMode == SpriteRenderMode::BATCHED_QUAD) {
        texture = _textureAtlas ? _textureAtlas->getTexture() : nullptr;
    }
    const int textureId = texture ? static_cast<int>(texture->getName()) : 0;
    char text[96];
    // The fixed text has 31 characters and each 32-bit number at most 11, so the result fits in
    // the buffer.
    std::snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %d>", _tag, textureId);
    return text;
}

// ---------------------------------------------------------------- drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_texture == nullptr || renderer == nullptr) {
        return;
    }

    // The last answer stands while the running scene's default camera draws
    // and neither the transform nor that camera's view moved; in any other
    // pass, or outside one, the renderer is asked every time.
    const RenderPassView* view = renderer->getPassView();
    if (!view || !view->culls || (flags & FLAGS_TRANSFORM_DIRTY) || view->viewChanged) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }

    if (_insideBounds) {
        // The visit's own matrix stays put until the frame is drawn, so the
        // command reads it there instead of taking a copy.
        if (&transform == &_modelViewTransform) {
            _trianglesCommand.initWithStableModelView(_globalZOrder, _texture->getName(),
                                                      _texture->getAlphaTextureName(), getGLProgramState(), _blendFunc,
                                                      _polygonInfo.triangles, transform, flags);
        } else {
            _trianglesCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, _polygonInfo.triangles,
                                   transform, flags);
        }
        // The renderer receives the address of a member, so the sprite has to outlive the drawing
        // of this command.
        renderer->addCommand(&_trianglesCommand);
    }
}

// ---------------------------------------------------------------- batch mode

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    // Leaving a batch must also reset the quad's positions: updateTransform had written them in
    // the batch's space, while a sprite drawn on its own needs them in its local space.
    _batchNode = batchNode;
    if (batchNode == nullptr) {
        _renderMode = SpriteRenderMode::QUAD;
        _atlasIndex = -1;
        _textureAtlas = nullptr;
        setRecursiveDirty(false);
        setDirty(false);
        resetQuadPositions();
    } else {
        _renderMode = SpriteRenderMode::BATCHED_QUAD;
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = batchNode->getTextureAtlas();
    }
}

// Writes the quad in the batch node's space. It reads the parent sprite's _transformToBatch and
// _shouldBeHidden, so a parent has to be updated before its children.
void Sprite::updateTransform()
{
    if (isDirty()) {
        Sprite* parentSprite = nullptr;
        if (_parent && _parent != static_cast<Node*>(_batchNode)) {
            parentSprite = dynamic_cast<Sprite*>(_parent);
        }
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            // All four corners on one point cover no pixels. The sprite keeps its atlas slot, so
            // hiding it does not shift the index of another sprite.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0.0f, 0.0f, 0.0f);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentSprite == nullptr) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            const float* m = _transformToBatch.m;
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            // The matrix is column-major: m[12] and m[13] hold the translation. With scale 2 and
            // translation (10, 20), the point (5, 3) lands on (20, 26). The depth comes straight
            // from _positionZ, not from the matrix.
            auto place = [&](float x, float y) {
                return Vec3(m[12] + x * m[0] + y * m[4], m[13] + x * m[1] + y * m[5], _positionZ);
            };
            _quad.bl.vertices = place(x1, y1);
            _quad.br.vertices = place(x2, y1);
            _quad.tl.vertices = place(x1, y2);
            _quad.tr.vertices = place(x2, y2);
            refreshTexCoords(_rect);
        }
        if (_textureAtlas && _atlasIndex >= 0) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        }
        setRecursiveDirty(false);
        setDirty(false);
    }
    // Outside the dirty check, so the base class step runs for an unchanged sprite too.
    Node::updateTransform();
}

// A child's batch transform is built on its parent's, so once a parent moves, every sprite chained
// below it must be recomputed. The descent stops at children that are not sprites.
void Sprite::markDirtyRecursive(bool value)
{
    setRecursiveDirty(value);
    setDirty(value);
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            sprite->markDirtyRecursive(true);
        }
    }
}

void Sprite::onPlacementSet()
{
    // A set _recursiveDirty means the subtree was marked already, so several placement changes
    // before the next updateTransform walk the children only once.
    if (!_recursiveDirty) {
        setRecursiveDirty(true);
        setDirty(true);
        if (!_children.empty()) {
            markDirtyRecursive(true);
        }
    }
}

// Flags this sprite and its ancestor sprites for sorting. The climb ends at the batch node, at a
// parent that is not a sprite, or at one already flagged.
void Sprite::markReorderDirtyUpward()
{
    if (_reorderChildDirty) {
        return;
    }
    _reorderChildDirty = true;
    if (_parent && _parent != static_cast<Node*>(_batchNode)) {
        if (auto* parentSprite = dynamic_cast<Sprite*>(_parent)) {
            parentSprite->markReorderDirtyUpward();
        }
    }
}

// Decides whether addChild may go on; on false nothing is added. In batch mode it also registers
// the child with the batch node, so the checks that can refuse it come first.
bool Sprite::admitChild(Node* child)
{
    if (child == nullptr) {
        return false;
    }
    // Outside a batch a child may be any kind of node.
    if (_renderMode != SpriteRenderMode::BATCHED_QUAD) {
        return true;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite == nullptr) {
        log("Sprite: a sprite in a batch node takes only sprites as children");
        return false;
    }
    // Refused children must not reach the batch's atlas.
    if (!canAdopt(child)) {
        return false;
    }
    if (_batchNode) {
        _batchNode->appendChild(sprite);
    }
    if (!_reorderChildDirty) {
        markReorderDirtyUpward();
    }
    return true;
}

void Sprite::addChild(Node* child, int zOrder, int tag)
{
    if (admitChild(child)) {
        Node::addChild(child, zOrder, tag);
    }
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name)
{
    if (admitChild(child)) {
        Node::addChild(child, zOrder, name);
    }
}

void Sprite::reorderChild(Node* child, int zOrder)
{
    if (child == nullptr) {
        return;
    }
    // The flag stays set until sortAllChildren, so a run of reorderings asks the batch for only
    // one reorder.
    if (_renderMode == SpriteRenderMode::BATCHED_QUAD && !_reorderChildDirty) {
        markReorderDirtyUpward();
        if (_batchNode) {
            _batchNode->reorderBatch(true);
        }
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    // The atlas entry is removed while the child is still attached, before the base class detaches
    // it. A null child fails the cast and is skipped.
    if (_renderMode == SpriteRenderMode::BATCHED_QUAD && _batchNode) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    // Has to run before the base class call, since the sprites to take out of the atlas are found
    // through _children.
    if (_renderMode == SpriteRenderMode::BATCHED_QUAD && _batchNode) {
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                _batchNode->removeSpriteFromAtlas(sprite);
            }
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    // std::sort is not stable, so the order of children with equal z rests on the arrival part of
    // the key.
    std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->getLocalZOrderAndArrival() < b->getLocalZOrderAndArrival();
    });
    // Quads in a batch are ordered across the whole tree, so the children are sorted along with
    // this sprite; a child sprite that is not flagged returns at once.
    if (_renderMode == SpriteRenderMode::BATCHED_QUAD) {
        for (Node* child : _children) {
            child->sortAllChildren();
        }
    }
    _reorderChildDirty = false;
}

} // namespace fw
