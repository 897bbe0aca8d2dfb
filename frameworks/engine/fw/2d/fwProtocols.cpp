/*
 * Chooses how a node blends its texture and manages the single reference an atlas holder keeps on
 * its atlas, whether the atlas was handed in or built here.
 */
#include "2d/fwProtocols.h"

#include <new>

#include "2d/Node.h"
#include "base/RefAssign.h"
#include "base/fwMacros.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace fw {

void refreshBlendFuncForTexture(Node* node, BlendFunc* blendFunc, const Texture2D* texture)
{
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    *blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    node->setOpacityModifyRGB(premultiplied);
}

AtlasTextureHolder::~AtlasTextureHolder()
{
    FW_SAFE_RELEASE(_textureAtlas);
}

Texture2D* AtlasTextureHolder::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasTextureHolder::setTextureAtlas(TextureAtlas* textureAtlas)
{
    assignRetained(_textureAtlas, textureAtlas);
}

bool AtlasTextureHolder::replaceWithNewAtlas(Texture2D* texture, ssize_t capacity)
{
    // The new atlas is built completely before the old one is touched, so a failure at either step
    // leaves the holder as it was.
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas || !atlas->initWithTexture(texture, capacity)) {
        FW_SAFE_RELEASE(atlas);
        return false;
    }
    FW_SAFE_RELEASE(_textureAtlas);
    // The reference that came with new passes straight to the member, so there is no extra retain.
    _textureAtlas = atlas;
    return true;
}

} // namespace fw
