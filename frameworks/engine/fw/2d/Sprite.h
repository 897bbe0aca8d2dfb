// A node that shows a texture as one textured quad.
#pragma once

#include "2d/Node.h"
#include "math/BlendFunc.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Texture2D;

class Sprite : public Node {
public:
    // A sprite showing the whole texture; null when the texture is null or
    // initialisation fails.
    static Sprite* createWithTexture(Texture2D* texture);

    ~Sprite() override;

    bool initWithTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite() = default;

    void updateQuad();

    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad _quad{};
    QuadCommand _quadCommand;
};

} // namespace fw
