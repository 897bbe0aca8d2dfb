#include "2d/AtlasNode.h"

#include <GLES2/gl2.h>

#include "2d/Director.h"
#include "renderer/Texture2D.h"

namespace fw {

AtlasNode::~AtlasNode()
{
    FW_SAFE_RELEASE(_texture);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, ptrdiff_t itemsToRender)
{
    if (!texture) {
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _isOpacityModifyRGB = true;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setTexture(texture);
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    return true;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    FW_SAFE_RETAIN(texture);
    FW_SAFE_RELEASE(_texture);
    _texture = texture;
    updateBlendFunc();
    _isOpacityModifyRGB = _texture && _texture->hasPremultipliedAlpha();
}

void AtlasNode::updateBlendFunc()
{
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void AtlasNode::calculateMaxItems()
{
    Size size = _texture->getContentSizeInPixels();
    if (!_measureInPixels) {
        size = size / Director::getInstance()->getContentScaleFactor();
    }
    _itemsPerColumn = _itemHeight > 0 ? static_cast<int>(size.height / static_cast<float>(_itemHeight)) : 0;
    _itemsPerRow = _itemWidth > 0 ? static_cast<int>(size.width / static_cast<float>(_itemWidth)) : 0;
}

} // namespace fw
