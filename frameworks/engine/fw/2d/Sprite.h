// The node that draws a textured rectangle (or a textured triangle mesh, or a
// nine-slice grid) with its transform, colour and opacity, either by itself
// with one triangles command or as a quad inside a batch node's atlas.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/PolygonInfo.h"
#include "2d/fwProtocols.h"
#include "math/BlendFunc.h"
#include "math/Geometry.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// How a sprite turns its picture into geometry.
enum class SpriteRenderMode : int32_t {
    QUAD = 0,         // one quad, drawn by the sprite
    POLYGON = 1,      // the triangle mesh of its polygon info
    SLICE9 = 2,       // nine quads around a centre rect
    BATCHED_QUAD = 3, // one quad kept in a batch node's atlas
};

class Sprite : public Node, public TextureProtocol {
public:
    // Null (and nothing leaked) whenever the initialiser fails.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* create(const PolygonInfo& info);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    // Batch mode.
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Non-null enters BATCHED_QUAD; null returns to QUAD.
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    // Texture and picture.
    // Loads the image through the texture cache and shows all of it.
    virtual void setTexture(const std::string& filename);
    // Null stands for the shared 2x2 white texture.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // Stores the texture rect only.
    virtual void setVertexRect(const Rect& rect);

    // Nine-slice centre, as fractions of the texture rect with the origin at
    // the top-left; (0, 0, 1, 1) means none. QUAD and SLICE9 only.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    // The same in points of the texture rect.
    virtual void setCenterRect(const Rect& rectInPoints);
    virtual Rect getCenterRect() const;

    // Empty names do nothing.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame last set; without one, a new frame describing what is shown
    // (not stored, so each call makes another).
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* currentDisplayFrame() const { return getSpriteFrame(); }
    // Shows frame number frameIndex of the cached animation of that name; an
    // unknown name or an index outside its frames leaves the sprite as it is.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Batch mode: the quad's place in the batch atlas (-1 when none) and the
    // atlas itself (not retained).
    virtual ssize_t getAtlasIndex() const { return _atlasIndex; }
    virtual void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    virtual TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    virtual void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    virtual void markDirtyRecursive(bool value);
    virtual void markReorderDirtyUpward();
    bool isReorderChildDirty() const { return _reorderChildDirty; }

    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    // Takes a copy of the mesh and switches to POLYGON.
    void setPolygonInfo(const PolygonInfo& info);
    SpriteRenderMode getRenderMode() const { return _renderMode; }

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    // Draws with the gray-scale program while set; a later setTexture brings
    // the normal program back.
    void setGray(bool gray);
    bool isGray() const { return _gray; }

    // Without stretching the picture keeps its size inside a larger content
    // box; turning it off also drops the centre rect.
    void setStrechEnabled(bool enabled);
    bool isStrechEnabled() const { return _stretchEnabled; }

    const std::string& getResourceName() const { return _fileName; }
    // 0 made from an image file, 1 from a sprite-frame name.
    int getResourceType() const { return _fileType; }

    // Node.
    std::string getDescription() const override;
    void setContentSize(const Size& size) override;

    using Node::addChild;
    // In batch mode only sprites are accepted (others are refused with a log
    // line), and they join the batch's atlas.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Batch mode: places the quad in the batch's space when dirty.
    void updateTransform() override;

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    Sprite();

protected:
    ~Sprite() override;

    void updateColor() override;
    virtual void refreshTexCoords(const Rect& rect) { fillTexCoords(rect, &_quad); }
    virtual void fillTexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void fillVertexPositions(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void refreshBlendFunc();

    // Rebuilds the quad (or the nine slices) from rect, size, flips and
    // stretch; nothing in POLYGON.
    void updatePoly();
    // What a changed flip needs in each mode.
    void applyFlip(float Vec3::*axis, float extent);
    // The batch-mode side of adding a child: false when it is refused.
    bool admitChild(Node* child);
    void updateStretchFactor();
    void setSliceQuadsVertexColors();
    // Every placement setter ends here: the quad follows in batch mode.
    void onPlacementSet() override;
    // Its placement hook has work only while it is not marked.
    void setRecursiveDirty(bool dirty)
    {
        _recursiveDirty = dirty;
        setPlacementHook(!dirty);
    }
    // Positions of the quad from the offset position and rect, unscaled.
    void resetQuadPositions();

    // ---- Fields a frame reads or writes, first, so that they follow the
    // node's own per-frame fields (the last of Node's) in one block: the
    // material, the quad, the command that draws it and the triangles it
    // points at.

    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    SpriteRenderMode _renderMode = SpriteRenderMode::QUAD;
    bool _insideBounds = true;
    bool _dirty = false;
    bool _recursiveDirty = false;
    // Its triangles (which the command is given every frame) are its last
    // member, next to the command; the command's copy of the model-view,
    // used only for other matrices than the node's own, is the command's
    // last, before the quad the renderer reads.
    PolygonInfo _polygonInfo;
    TrianglesCommand _trianglesCommand;
    V3F_C4B_T2F_Quad _quad{};

    // ---- The rest.

    TextureAtlas* _textureAtlas = nullptr;
    ssize_t _atlasIndex = -1;
    SpriteBatchNode* _batchNode = nullptr;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;

    SpriteFrame* _spriteFrame = nullptr;

    Rect _rect;
    bool _rectRotated = false;
    Rect _centerRectNormalized{0.0f, 0.0f, 1.0f, 1.0f};
    Vec2 _stretchFactor{1.0f, 1.0f};
    Size _originalContentSize;

    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    // Nine quads from malloc while in SLICE9, else null.
    V3F_C4B_T2F_Quad* _trianglesVertex = nullptr;

    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;

    std::string _fileName;
    int _fileType = 0;
    bool _stretchEnabled = true;
    bool _gray = false;

private:
    // Remembers the file as the sprite's source and loads it; null for an
    // empty name or an image that cannot be loaded.
    Texture2D* sourceFileTexture(const std::string& filename);

    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
};

} // namespace fw
