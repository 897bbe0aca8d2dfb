// Base of nodes that show a grid of equal tiles cut from one texture: it
// keeps the texture, the tile size and how many tiles fit in a row and a
// column of the texture.
#pragma once

#include "2d/Node.h"
#include "math/BlendFunc.h"

namespace fw {

class Texture2D;

class AtlasNode : public Node {
public:
    // Retains the texture; fails without one.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, ptrdiff_t itemsToRender);

    // Fills the tiles from the subclass's content; nothing here.
    virtual void updateAtlasValues() {}

    virtual Texture2D* getTexture() const { return _texture; }
    virtual void setTexture(Texture2D* texture);
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    ptrdiff_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ptrdiff_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    // Count tiles against the texture's size in pixels rather than points;
    // the item counts are recomputed at the next initialisation.
    void setMeasureInPixels(bool measureInPixels) { _measureInPixels = measureInPixels; }
    bool isMeasureInPixels() const { return _measureInPixels; }

    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

protected:
    AtlasNode() = default;
    ~AtlasNode() override;

    void calculateMaxItems();
    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Texture2D* _texture = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc;
    ptrdiff_t _quadsToDraw = 0;
    bool _measureInPixels = false;
};

} // namespace fw
