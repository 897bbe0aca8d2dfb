/*
 * Sets up a texture atlas for a grid of tiles, keeps blending and colour in step with the
 * texture's alpha, and queues the quads for drawing. Initialisation creates the atlas first, then
 * derives the blend function, the opacity mode and the tile counts from the texture. The colour as
 * set is stored apart from the colour given to Node, so that opacity changes always scale the
 * original and rounding does not build up.
 */
#include "2d/AtlasNode.h"

#include <algorithm>

#include "2d/ColorOpacity.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace fw {

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    return createInitialized<AtlasNode>(&AtlasNode::initWithTileFile, tile, tileWidth, tileHeight, itemsToRender);
}

AtlasNode::~AtlasNode() = default;

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(tile) : nullptr;
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    // An atlas without a texture would queue commands that sample nothing.
    if (!texture) {
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    if (!replaceWithNewAtlas(texture, itemsToRender)) {
        return false;
    }

    refreshBlendFunc();
    // Replaces the provisional true set above: colour is scaled by opacity only when the texture's
    // own colours are premultiplied.
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();

    calculateMaxItems();
    // This may exceed the quads filled so far, as the atlas is new; draw limits the count to those
    // in use.
    _quadsToDraw = itemsToRender;

    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    return true;
}

void AtlasNode::calculateMaxItems()
{
    Texture2D* texture = getTexture();
    if (!texture) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    const Size size = _measureInPixels ? texture->getContentSizeInPixels() : texture->getContentSize();
    // A tile of no size fits nowhere rather than infinitely often.
    _itemsPerColumn = _itemHeight > 0 ? static_cast<int>(size.height / static_cast<float>(_itemHeight)) : 0;
    // The cast drops a partial tile: a texture 100 wide holds 3 tiles of 32, and the last 4 units
    // stay unused.
    _itemsPerRow = _itemWidth > 0 ? static_cast<int>(size.width / static_cast<float>(_itemWidth)) : 0;
}

void AtlasNode::updateAtlasValues()
{
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas) {
        return;
    }
    _textureAtlas->setTexture(texture);
    refreshBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::refreshBlendFunc()
{
    refreshBlendFuncForTexture(this, &_blendFunc, getTexture());
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A node made by the bare constructor has no atlas yet, so it queues nothing.
    if (!_textureAtlas || !getGLProgramState()) {
        return;
    }
    // Never hand the renderer more quads than the atlas has in use: a count
    // set by hand may exceed them, and the rest hold nothing to draw.
    const ssize_t count = std::clamp<ssize_t>(_quadsToDraw, 0, _textureAtlas->getTotalQuads());
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), count, transform, flags);
    // The renderer receives the address of a member, not of a local that would be gone when draw
    // returns.
    renderer->addCommand(&_quadCommand);
}

void AtlasNode::setColor(const Color3B& color)
{
    _colorUnmodified = color;
    Node::setColor(_isOpacityModifyRGB ? premultipliedColor(color, _displayedOpacity) : color);
}

const Color3B& AtlasNode::getColor() const
{
    if (_isOpacityModifyRGB) {
        return _colorUnmodified;
    }
    return Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    // The opacity goes to Node first, because setColor scales by the displayed opacity.
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB) {
        setColor(_colorUnmodified);
    }
}

void AtlasNode::setOpacityModifyRGB(bool value)
{
    // The colour is read before the flag changes and held by value. Once the flag is off, getColor
    // would answer Node's already scaled colour, and the colour as set would be lost.
    const Color3B oldColor = getColor();
    _isOpacityModifyRGB = value;
    setColor(oldColor);
}

} // namespace fw
