/*
 * Keeps one region of a texture in both pixels and points, converting between them with the
 * director's content scale factor. The point-based initialisers convert to pixels and hand over to
 * the pixel-based ones, and the four-value initWithTexture fills both sets of fields. A frame
 * either retains a texture or remembers a file name that getTexture looks up on request. The
 * factor is read at each conversion and not stored with the frame, so values computed earlier do
 * not follow a later change of the factor.
 */
#include "2d/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

float pixelsPerPoint()
{
    return Director::getInstance()->getContentScaleFactor();
}

// Scales origin and size alike: with a factor of 2, a rect at (10, 5) sized 30 x 20 becomes (20,
// 10) sized 60 x 40. Passing 1 / factor goes the other way.
Rect scaled(const Rect& r, float factor)
{
    return Rect(r.origin.x * factor, r.origin.y * factor, r.size.width * factor, r.size.height * factor);
}

} // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect)
{
    // A frame of a file that is not there is still made (it shows nothing):
    // callers put it in the frame cache under a name before its file exists.
    return createInitialized<SpriteFrame>([&](SpriteFrame* object) {
        object->initWithTextureFilename(filename, rect);
        return true;
    });
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    return createInitialized<SpriteFrame>([&](SpriteFrame* object) {
        return object->initWithTextureFilename(filename, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    return createInitialized<SpriteFrame>([&](SpriteFrame* object) { return object->initWithTexture(texture, rect); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    return createInitialized<SpriteFrame>([&](SpriteFrame* object) {
        return object->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    });
}

SpriteFrame::~SpriteFrame()
{
    FW_SAFE_RELEASE(_texture);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect)
{
    // A plain rect describes an untrimmed, unrotated picture, so the offset is zero and the
    // original size equals the rect's own size.
    const Rect rectInPixels = scaled(rect, pixelsPerPoint());
    return initWithTexture(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect)
{
    const Rect rectInPixels = scaled(rect, pixelsPerPoint());
    return initWithTextureFilename(filename, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // Initialising again with the texture already held leaves its reference count alone.
    if (texture != _texture) {
        assignRetained(_texture, texture);
    }
    const float csf = pixelsPerPoint();
    _rectInPixels = rectInPixels;
    _rect = scaled(rectInPixels, 1.0f / csf);
    _offsetInPixels = offsetInPixels;
    _offset = offsetInPixels / csf;
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / csf, originalSizeInPixels.height / csf);
    _rotated = rotated;
    // NaN marks "not set" because zero is a valid anchor and a valid rect origin. Initialising a
    // frame again therefore also drops an anchor or centre rect set before.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    _anchorPoint = Vec2(nan, nan);
    _centerRect = Rect(nan, nan, nan, nan);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // The check comes before any field is written, so a false return leaves the frame as it was.
    if (!FileUtils::getInstance()->isFileExist(filename)) {
        return false;
    }
    // The null texture releases one held from before; otherwise getTexture would return that one
    // and never reach the file name.
    initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    _textureFilename = filename;
    return true;
}

void SpriteFrame::setRect(const Rect& rect)
{
    _rect = rect;
    _rectInPixels = scaled(rect, pixelsPerPoint());
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels)
{
    _rectInPixels = rectInPixels;
    _rect = scaled(rectInPixels, 1.0f / pixelsPerPoint());
}

void SpriteFrame::setOffset(const Vec2& offset)
{
    _offset = offset;
    _offsetInPixels = offset * pixelsPerPoint();
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels)
{
    _offsetInPixels = offsetInPixels;
    _offset = offsetInPixels / pixelsPerPoint();
}

void SpriteFrame::setCenterRectInPixels(const Rect& rectInPixels)
{
    // Only points are kept here: at a factor of 2, a centre 12 pixels wide is stored as 6.
    _centerRect = scaled(rectInPixels, 1.0f / pixelsPerPoint());
}

bool SpriteFrame::hasCenterRect() const
{
    // NaN compares unequal even to itself, so isnan is needed; a comparison with == could not find
    // the marker.
    return !std::isnan(_centerRect.origin.x);
}

bool SpriteFrame::hasAnchorPoint() const
{
    return !std::isnan(_anchorPoint.x);
}

Texture2D* SpriteFrame::getTexture()
{
    if (_texture) {
        return _texture;
    }
    if (!_textureFilename.empty()) {
        return Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    if (_texture == texture) {
        return;
    }
    // Releasing first relies on the equality check above: with the same texture, this could drop
    // the last reference before the retain.
    FW_SAFE_RELEASE(_texture);
    FW_SAFE_RETAIN(texture);
    _texture = texture;
}

bool SpriteFrame::hasPolygonInfo() const
{
    return _polygonInfo.getVertCount() != 0;
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new (std::nothrow) SpriteFrame();
    if (copy == nullptr) {
        return nullptr;
    }
    // Going through the pixel initialiser recomputes the copy's point values with the current
    // scale factor.
    copy->initWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->setPolygonInfo(_polygonInfo);
    // The caller gets an autoreleased frame and must retain it to keep it.
    copy->autorelease();
    return copy;
}

} // namespace fw
