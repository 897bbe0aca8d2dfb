// A sprite that can take any size without distorting its borders: cap insets
// cut its frame into three columns and three rows; the corners keep their
// size, the edges stretch along one axis and the centre along both. The
// drawing is the sprite's slice mode; this class keeps the insets in the
// untrimmed frame's points, turns them into the trimmed centre rectangle the
// sprite takes, reads insets from nine-patch pictures, switches between
// sliced and one-quad drawing, and has a grey look.
#pragma once

#include <cstdint>
#include <string>

#include "2d/Sprite.h"

namespace fw {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

namespace ui {

class Scale9Sprite : public Sprite {
public:
    enum class State : int32_t {
        NORMAL = 0,
        GRAY = 1,
    };
    enum class RenderingType : int32_t {
        SIMPLE = 0,
        SLICE = 1,
    };

    // Each returns null (nothing leaked) when its initialiser fails. A zero
    // rectangle of insets means a third of the frame on every side.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // Also logs when it fails.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);

    Scale9Sprite() = default;

    // A new sprite of this one's picture with other insets.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    // Every initialiser reports the sprite's own result; the insets are set
    // up even when that failed. A picture with nine-patch insets keeps its
    // own whatever the caller passes.
    bool init() override;
    using Sprite::initWithFile;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    using Sprite::initWithSpriteFrame;
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    using Sprite::initWithSpriteFrameName;
    bool initWithSpriteFrameName(const std::string& name) override;
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // A new frame of the sprite's texture; the values are taken as given. A
    // zero rect stands for the whole texture. A null sprite makes an empty one.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNodeTexture(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                          const Rect& capInsets);
    virtual bool initWithBatchNodeTexture(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);

    // Shows a new frame of the sprite's texture; rect, offset and size are
    // points, turned into the frame's pixels. Always true.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    using Sprite::setSpriteFrame;
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);

    // Insets as a rectangle of the untrimmed frame: origin at the top-left of
    // the centre area, size of the centre area. Out-of-range values are reset
    // one by one.
    void setCapInsets(const Rect& capInsets);
    // The centre as the sprite took it, in the trimmed picture's points; the
    // whole picture when not sliced.
    Rect getCapInsets() const;
    void setInsetLeft(float value) { setInset(_insetLeft, value); }
    void setInsetTop(float value) { setInset(_insetTop, value); }
    void setInsetRight(float value) { setInset(_insetRight, value); }
    void setInsetBottom(float value) { setInset(_insetBottom, value); }
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }

    // The preferred size is the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const { return _originalContentSize; }

    // A value other than GRAY counts as NORMAL: the sprite always has a
    // program to draw with.
    void setState(State state);
    State getState() const { return _brightState; }
    // Nothing in the polygon render mode.
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    // Off also draws the one quad at its natural size, centred.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _renderingType == RenderingType::SLICE; }

    Sprite* getSprite() { return this; }
    void resetRender() {}
    // Makes copy show this sprite as it is now.
    void copyTo(Scale9Sprite* copy) const;
    bool isCapInsetsFromImage() const { return _capInsetsFromImage; }

    std::string getDescription() const override { return "Scale9Sprite"; }

protected:
    ~Scale9Sprite() override = default;

    // Insets read from the texture's nine-patch information win over the
    // given ones; the picture's one-pixel border is cut off then.
    void setupNinePatch(Texture2D* texture, const Rect& capInsets);
    // The nine-patch setup the picture initialisers end with, on the texture
    // the sprite now has; passes the sprite's result on.
    bool afterSpriteInit(bool spriteReady, const Rect& capInsets);
    void refreshCapInsets();
    // Keeps one side's inset and applies the four again.
    void setInset(float& inset, float value);

    bool _capInsetsFromImage = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    State _brightState = State::NORMAL;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace ui
} // namespace fw
