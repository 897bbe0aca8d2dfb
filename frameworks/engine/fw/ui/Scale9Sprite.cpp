/*
 * Draws a picture in nine parts by turning cap insets into the base sprite's centre rectangle. The
 * creators funnel into initialisers that first let the base sprite take its texture or frame and
 * then set the insets, either the caller's or those carried by a nine-patch image. setCapInsets is
 * the centre of it: it needs the picture's rectangle and untrimmed size to be in place, and it
 * stores four border insets from which the centre can be rebuilt. Switching between sliced and
 * simple rendering reuses those stored insets. Polygon sprites keep out of the slicing.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>

#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace fw::ui {

namespace {

Rect scaled(const Rect& r, float s)
{
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

} // namespace

// ---------------------------------------------------------------- creators

Scale9Sprite* Scale9Sprite::create()
{
    return createInitialized<Scale9Sprite>([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    return createInitialized<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect)
{
    return create(file, rect, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file)
{
    // Insets before the file name select the initialiser that uses the whole picture; the other
    // order takes a rectangle first.
    return createInitialized<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file)
{
    return create(Rect::ZERO, file);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    return createWithSpriteFrame(spriteFrame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name)
{
    Scale9Sprite* sprite = createWithSpriteFrameName(name, Rect::ZERO);
    if (!sprite) {
        log("Could not allocate Scale9Sprite()");
    }
    return sprite;
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const
{
    // The initialiser takes a non-const sprite; it only reads its texture.
    auto* self = const_cast<Scale9Sprite*>(this);
    return createInitialized<Scale9Sprite>([&](Scale9Sprite* s) {
        // The new sprite shares the texture region and untrimmed size but gets its own insets;
        // colour, state and transform are not carried over.
        return s->init(self, _rect, _rectRotated, Vec2::ZERO, _originalContentSize, capInsets);
    });
}

// ---------------------------------------------------------------- initialisers

bool Scale9Sprite::init()
{
    return afterSpriteInit(Sprite::init(), Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    return afterSpriteInit(Sprite::initWithFile(file), Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    return afterSpriteInit(Sprite::initWithFile(file, rect), Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    // A zero rectangle stands for the whole picture, so it must not reach the form that cuts one
    // out.
    return afterSpriteInit(rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect),
                           capInsets);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    return afterSpriteInit(Sprite::initWithFile(file), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    return afterSpriteInit(Sprite::initWithSpriteFrame(spriteFrame), capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name)
{
    return afterSpriteInit(Sprite::initWithSpriteFrameName(name), Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    return afterSpriteInit(Sprite::initWithSpriteFrameName(name), capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets)
{
    Rect frameRect = rect;
    if (sprite) {
        Texture2D* texture = sprite->getTexture();
        // Here too a zero rectangle means the whole texture; without a texture it stays zero.
        if (rect.equals(Rect::ZERO) && texture) {
            frameRect = Rect(Vec2::ZERO, texture->getContentSize());
        }
        // A frame without an untrimmed size would show nothing: the shorter
        // forms pass the rectangle's size, zero for the whole texture.
        const Size untrimmed = originalSize.equals(Size::ZERO) ? frameRect.size : originalSize;
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, frameRect, rotated, offset, untrimmed);
        const bool result = Sprite::initWithSpriteFrame(frame);
        setupNinePatch(texture, capInsets);
        return result;
    }
    // With no source sprite there is no image to read insets from, so the nine-patch set-up is
    // left out and the caller's insets are used directly.
    const bool result = Sprite::initWithTexture(nullptr, frameRect, rotated);
    if (!_capInsetsFromImage) {
        setCapInsets(capInsets);
    }
    return result;
}

bool Scale9Sprite::initWithBatchNodeTexture(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                            const Rect& capInsets)
{
    // A null batch node gives a null sprite, which sends init down its branch without a texture.
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNodeTexture(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNodeTexture(batchNode, rect, false, capInsets);
}

// The base initialiser is evaluated as the argument, so it has finished before this body reads
// _texture. The insets are set up even when it reported failure, and its result is handed on
// unchanged.
bool Scale9Sprite::afterSpriteInit(bool spriteReady, const Rect& capInsets)
{
    setupNinePatch(_texture, capInsets);
    return spriteReady;
}

void Scale9Sprite::setupNinePatch(Texture2D* texture, const Rect& capInsets)
{
    if (texture && texture->isContain9PatchInfo()) {
        // Null asks for the texture-wide insets of a picture loaded as a file.
        const Rect insets = texture->getSpriteFrameCapInset(_spriteFrame);
        // Zero insets mean the image has none for this frame, and the caller's are used below.
        if (!insets.equals(Rect::ZERO)) {
            // The one-pixel marker border is not part of the picture.
            Rect rect = _rect;
            rect.origin.x += 1.3f;
            rect.origin.y += 1.3f;
            rect.size.width -= 2.0f;
            rect.size.height -= 2.0f;
            // Must come before setCapInsets, which measures against _rect. The size loses 2 each
            // way, so a 34 by 34 frame leaves 32 by 32.
            setTextureRect(rect);
            _capInsetsFromImage = true;
            setCapInsets(insets);
        }
    }
    // Insets found in the image win over the caller's.
    if (!_capInsetsFromImage) {
        setCapInsets(capInsets);
    }
}

// ---------------------------------------------------------------- updating

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets)
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The rectangle, offset and untrimmed size take the same factor, so they stay in proportion:
    // at scale 2, a rectangle (10, 20, 30, 40) becomes (20, 40, 60, 80). A null sprite gives a
    // frame with a null texture.
    SpriteFrame* frame = SpriteFrame::createWithTexture(sprite ? sprite->getTexture() : nullptr, scaled(rect, scale),
                                                        rotated, offset * scale, originalSize * scale);
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    // The frame goes first because the insets are measured against its geometry. Unlike the
    // initialisers, this applies the given insets even when earlier ones came from the image.
    Sprite::setSpriteFrame(spriteFrame);
    setCapInsets(capInsets);
}

// ---------------------------------------------------------------- insets

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    const Size& original = _originalContentSize;
    const float W = original.width;
    const float H = original.height;
    const float w = _rect.size.width;
    const float h = _rect.size.height;

    Rect insets = capInsets;
    if (insets.equals(Rect::ZERO)) {
        // Zero insets mean the middle third: a 90 by 60 picture gets (30, 20, 30, 20).
        insets = Rect(W / 3.0f, H / 3.0f, W / 3.0f, H / 3.0f);
    }
    // Each offending value on its own; equal values stay.
    if (insets.origin.x > W) {
        insets.origin.x = 0.0f;
    }
    if (insets.origin.y > H) {
        insets.origin.y = 0.0f;
    }
    if (insets.size.width > W) {
        insets.size.width = 1.0f;
    }
    if (insets.size.height > H) {
        insets.size.height = 1.0f;
    }

    // Kept as distances from the four edges, before any cutting to the trimmed picture. With W 90,
    // x 30 and width 40, the left inset is 30 and the right one 20.
    _insetLeft = insets.origin.x;
    _insetTop = insets.origin.y;
    _insetRight = W - insets.origin.x - insets.size.width;
    _insetBottom = H - insets.origin.y - insets.size.height;

    // Into the trimmed picture's coordinates (y down), then cut to it.
    const Vec2& offset = _unflippedOffsetPositionFromCenter;
    // Subtracts where the trimmed picture starts inside the untrimmed one. With W 100, w 80 and
    // offset.x 5, it starts at 10 + 5 = 15, so an inset x of 30 becomes 15.
    const float x = insets.origin.x - ((W - w) / 2.0f + offset.x);
    // The offset is measured upwards and the insets downwards, hence the opposite sign. With H 60,
    // h 40 and offset.y 5, the start is 10 - 5 = 5.
    const float y = insets.origin.y - ((H - h) / 2.0f - offset.y);
    const float x1 = std::max(x, 0.0f);
    const float y1 = std::max(y, 0.0f);
    const float x2 = std::min(x + insets.size.width, w);
    const float y2 = std::min(y + insets.size.height, h);

    if (_renderingType == RenderingType::SLICE && _renderMode != SpriteRenderMode::POLYGON) {
        setCenterRect(Rect(x1, y1, x2 - x1, y2 - y1));
    }
}

Rect Scale9Sprite::getCapInsets() const
{
    // This is the centre after cutting to the trimmed picture, so it can differ from what
    // setCapInsets was given.
    return getCenterRect();
}

void Scale9Sprite::setInset(float& inset, float value)
{
    // Stored before the refresh, which rebuilds the rectangle from the stored insets.
    inset = value;
    refreshCapInsets();
}

void Scale9Sprite::refreshCapInsets()
{
    // In simple rendering the stored values just wait; setRenderingType calls back here when
    // slicing is turned on.
    if (_renderingType != RenderingType::SLICE) {
        return;
    }
    const Size& original = _originalContentSize;
    // The inverse of the split in setCapInsets: with width 90, left 30 and right 20, the middle is
    // 40 wide.
    setCapInsets(Rect(_insetLeft, _insetTop, original.width - _insetLeft - _insetRight,
                      original.height - _insetTop - _insetBottom));
}

// ---------------------------------------------------------------- looks

void Scale9Sprite::setState(State state)
{
    // Any value other than GRAY counts as NORMAL, so the comparison below sees two states.
    if (state != State::GRAY) {
        state = State::NORMAL;
    }
    if (state == _brightState) {
        return;
    }
    _brightState = state;
    const char* program = state == State::GRAY ? GLProgram::SHADER_NAME_POSITION_GRAYSCALE
                                               : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program, _texture));
}

void Scale9Sprite::setRenderingType(RenderingType type)
{
    if (_renderMode == SpriteRenderMode::POLYGON || type == _renderingType) {
        return;
    }
    // Must be set before the refresh, which returns early unless the type is already SLICE.
    _renderingType = type;
    if (type == RenderingType::SLICE) {
        refreshCapInsets();
    } else {
        // A centre covering the whole picture leaves no borders, so everything stretches. The four
        // stored insets are untouched and serve the next switch to SLICE.
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    }
}

void Scale9Sprite::setScale9Enabled(bool enabled)
{
    if (_renderMode == SpriteRenderMode::POLYGON) {
        return;
    }
    setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE);
    setStrechEnabled(enabled);
}

// ---------------------------------------------------------------- copying

void Scale9Sprite::copyTo(Scale9Sprite* copy) const
{
    if (!copy) {
        return;
    }
    // The sprite's own initialiser, not the nine-patch set-up: the frame is
    // already cut to the picture, and cutting the border again would eat
    // into it. The stored insets go over as they are.
    copy->Sprite::initWithSpriteFrame(getSpriteFrame());
    copy->_capInsetsFromImage = _capInsetsFromImage;
    // Rebuilt from the stored edge distances rather than getCapInsets, whose rectangle is already
    // cut to the trimmed picture.
    copy->setCapInsets(Rect(_insetLeft, _insetTop, _originalContentSize.width - _insetLeft - _insetRight,
                            _originalContentSize.height - _insetTop - _insetBottom));
    copy->setRenderingType(_renderingType);
    copy->setScale9Enabled(_renderingType == RenderingType::SLICE);
    // Through setState, so that a grey sprite's copy draws grey too.
    copy->_brightState = State::NORMAL;
    // With the field just reset, a grey source switches the program even if the copy was already
    // marked grey; otherwise setState would return early.
    copy->setState(_brightState);
    // The size and transform follow the initialiser so that what it sets up cannot override them.
    copy->setContentSize(getContentSize());
    copy->setPosition(getPosition());
    copy->setScale(getScaleX(), getScaleY());
    copy->setRotation(getRotation());
    copy->setRotationSkewX(getRotationSkewX());
    copy->setRotationSkewY(getRotationSkewY());
    copy->setColor(getColor());
    copy->setOpacity(getOpacity());
    copy->_originalContentSize = _originalContentSize;
}

} // namespace fw::ui
