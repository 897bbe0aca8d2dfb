#include "2d/fwProtocols.h"

#include "2d/Node.h"
#include "renderer/Texture2D.h"

namespace fw {

void refreshBlendFuncForTexture(Node* node, BlendFunc* blendFunc, const Texture2D* texture)
{
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    *blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    node->setOpacityModifyRGB(premultiplied);
}

} // namespace fw
