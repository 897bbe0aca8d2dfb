#include "2d/Sprite.h"

#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw {

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite && sprite->initWithTexture(texture)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite::~Sprite()
{
    FW_SAFE_RELEASE(_texture);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (texture == nullptr) {
        return false;
    }
    texture->retain();
    FW_SAFE_RELEASE(_texture);
    _texture = texture;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(texture->getContentSize());
    updateQuad();
    return true;
}

void Sprite::updateQuad()
{
    // The whole texture, in points, with texture rows running top to bottom.
    const Size& size = getContentSize();
    const float maxS = _texture->getMaxS();
    const float maxT = _texture->getMaxT();
    _quad.bl.vertices = Vec3(0.0f, 0.0f, 0.0f);
    _quad.br.vertices = Vec3(size.width, 0.0f, 0.0f);
    _quad.tl.vertices = Vec3(0.0f, size.height, 0.0f);
    _quad.tr.vertices = Vec3(size.width, size.height, 0.0f);
    _quad.bl.texCoords = Tex2F(0.0f, maxT);
    _quad.br.texCoords = Tex2F(maxS, maxT);
    _quad.tl.texCoords = Tex2F(0.0f, 0.0f);
    _quad.tr.texCoords = Tex2F(maxS, 0.0f);
    const Color4B white(255, 255, 255, 255);
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_texture == nullptr || renderer == nullptr) {
        return;
    }
    const uint8_t opacity = getDisplayedOpacity();
    const Color3B& color = getDisplayedColor();
    Color4B tint(color.r, color.g, color.b, opacity);
    if (_texture->hasPremultipliedAlpha()) {
        tint.r = static_cast<uint8_t>(tint.r * opacity / 255);
        tint.g = static_cast<uint8_t>(tint.g * opacity / 255);
        tint.b = static_cast<uint8_t>(tint.b * opacity / 255);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = tint;
    _quadCommand.init(getGlobalZOrder(), _texture, getGLProgramState(), _blendFunc, &_quad, 1, transform, flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace fw
