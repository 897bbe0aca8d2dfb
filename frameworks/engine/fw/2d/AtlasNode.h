// Base of nodes that show a grid of equal tiles cut from one texture: it owns
// the texture atlas whose quads the subclass fills, knows how many tiles fit
// in a row and a column of the texture, premultiplies colour by opacity and
// draws the first quads-to-draw quads with one quad command.
#pragma once

#include <sys/types.h>

#include <string>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "math/BlendFunc.h"
#include "renderer/QuadCommand.h"

namespace fw {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public AtlasTextureHolder {
public:
    // Null when the image cannot be loaded or the atlas cannot be made.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
    // Fails without a texture or when the atlas cannot be allocated.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Fills the atlas quads from the subclass's content; nothing here.
    virtual void updateAtlasValues();

    void setTexture(Texture2D* texture) override;

    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ssize_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    // Count tiles against the texture's size in pixels rather than points;
    // the item counts are recomputed at the next initialisation.
    void setMeasureInPixels(bool measureInPixels) { _measureInPixels = measureInPixels; }
    bool isMeasureInPixels() const { return _measureInPixels; }

    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

    // Queues one quad command over the first quads-to-draw quads (never more
    // than the atlas has in use). No culling.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // With opacity modifying RGB the node's colour is the set colour scaled
    // by the displayed opacity, while getColor answers the set colour.
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // Public so that a script's constructor binding can make a bare node;
    // it draws nothing until an initialiser has run.
    AtlasNode() : AtlasTextureHolder(BlendFunc{0, 0}) {}

protected:
    ~AtlasNode() override;

    void calculateMaxItems();
    // Premultiplied textures blend with (ONE, ONE_MINUS_SRC_ALPHA), others
    // with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
    void refreshBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified;
    bool _isOpacityModifyRGB = false;
    ssize_t _quadsToDraw = 0;
    bool _measureInPixels = false;
    QuadCommand _quadCommand;
};

} // namespace fw
