// One named picture inside a texture: its region, whether it is stored turned
// by 90 degrees, how it was trimmed, and optionally an anchor, a nine-slice
// centre and a triangle mesh. Sprites, sheets and animations trade in these.
#pragma once

#include <string>

#include "2d/PolygonInfo.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // Rect in points; the frame is returned whatever the initialiser says.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // Pixel values; null when the file does not exist.
    static SpriteFrame* create(const std::string& filename, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTextureFilename(const std::string& filename, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    // False when the file does not exist; the texture is then resolved
    // through the texture cache each time it is asked for.
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    // Rect and offset are kept in points and pixels; setting one unit
    // recomputes the other with the director's content scale factor.
    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rectInPixels);
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);

    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }

    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offsetInPixels);
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);

    // The untrimmed size; each setter stores only its own unit.
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& sizeInPixels) { _originalSizeInPixels = sizeInPixels; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& sizeInPoints) { _originalSize = sizeInPoints; }

    // Nine-slice centre, stored in points; a NaN x means there is none.
    void setCenterRectInPixels(const Rect& rectInPixels);
    const Rect& getCenterRect() const { return _centerRect; }
    bool hasCenterRect() const;

    // A NaN x means there is no anchor point.
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;

    // The held texture; otherwise the named image through the texture cache
    // (found or loaded on every call, never stored); otherwise null.
    Texture2D* getTexture();
    void setTexture(Texture2D* texture);

    void setPolygonInfo(const PolygonInfo& polygonInfo) { _polygonInfo = polygonInfo; }
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    bool hasPolygonInfo() const;

    // A frame over the same texture and pixel values with a copy of the mesh;
    // file name, anchor and centre rect are not carried over.
    SpriteFrame* clone() const override;

protected:
    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Rect _centerRect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;

private:
    SpriteFrame(const SpriteFrame&) = delete;
    SpriteFrame& operator=(const SpriteFrame&) = delete;
};

} // namespace fw
