/*
 * Keeps one letter's quad in a shared texture atlas up to date instead of drawing a node.
 * updateTransform() rewrites the four corners and updateColor() the corner colours, both in the
 * same _quad, which is copied to slot _atlasIndex only when an atlas is set and the index lies
 * inside it. Hiding a letter feeds opacity 0 into its colours, so its slot stays where it is.
 */
#include "2d/text/LabelLetter.h"

#include <new>

#include "2d/ColorOpacity.h"
#include "base/fwCreate.h"
#include "renderer/TextureAtlas.h"

namespace fw {

LabelLetter::LabelLetter()
{
    _textureAtlas = nullptr;
}

LabelLetter* LabelLetter::create()
{
    return initAutoreleased(new (std::nothrow) LabelLetter(), &LabelLetter::init);
}

// The qualified Sprite::setVisible() call matters: the override here would clear _letterVisible
// and leave the node's own flag alone.
LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return initAutoreleased(new (std::nothrow) LabelLetter(), [&](LabelLetter* letter) {
        if (!letter->initWithTexture(texture, rect, rotated)) {
            return false;
        }
        // The node is not visited; the letter is drawn through the atlas.
        letter->Sprite::setVisible(false);
        return true;
    });
}

void LabelLetter::setVisible(bool visible)
{
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::updateTransform()
{
    // Label calls this for its letters on each draw, and twice when there is a shadow pass, so an
    // unmoved letter skips the work.
    if (isDirty()) {
        const float* m = getNodeToParentTransform().m;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        // The matrix is column-major, with the translation in m[12] and m[13]. With no rotation or
        // scale and a translation of (10, 20), an 8 by 12 rect at offset 0 spans (10, 20) to (18,
        // 32).
        auto place = [&](float x, float y) {
            return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], _positionZ);
        };
        _quad.bl.vertices = place(x1, y1);
        _quad.br.vertices = place(x2, y1);
        _quad.tl.vertices = place(x1, y2);
        _quad.tr.vertices = place(x2, y2);
        if (_textureAtlas && _atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads()) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        }
        setRecursiveDirty(false);
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor()
{
    if (!_textureAtlas) {
        return;
    }
    const uint8_t opacity = _letterVisible ? _displayedOpacity : 0;
    const Color4B color = vertexColor(_displayedColor, opacity, _opacityModifyRGB);
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    if (_atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads()) {
        _textureAtlas->updateQuad(&_quad, _atlasIndex);
    }
}

} // namespace fw
