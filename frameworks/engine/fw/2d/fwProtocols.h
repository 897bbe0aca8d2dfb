// Interfaces shared by node classes of different families: nodes that blend,
// nodes that draw a texture, things that play, and labels that show a text.
#pragma once

#include <sys/types.h>

#include <string>

#include "math/BlendFunc.h"

namespace fw {

class Node;
class Texture2D;
class TextureAtlas;

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

// A texture drawer whose texture is that of a texture atlas it keeps: the
// atlas (retained, released with the drawer) and the blend function it
// draws the atlas with.
class AtlasTextureHolder : public TextureProtocol {
public:
    // The atlas's texture; null without an atlas.
    Texture2D* getTexture() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Keeps a reference to the atlas it is given.
    void setTextureAtlas(TextureAtlas* textureAtlas);

protected:
    explicit AtlasTextureHolder(const BlendFunc& blendFunc) : _blendFunc(blendFunc) {}
    ~AtlasTextureHolder() override;

    // Replaces the atlas with a new one of `capacity` quads over the
    // texture; false, with the old atlas kept, when it cannot be made.
    bool replaceWithNewAtlas(Texture2D* texture, ssize_t capacity);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc;
};

// What a node that draws a texture blends with: premultiplied alpha (and the
// node's opacity then modifies its colour) when the texture has it, plain
// alpha otherwise, and plain alpha without a texture.
void refreshBlendFuncForTexture(Node* node, BlendFunc* blendFunc, const Texture2D* texture);

// Something that runs until stopped, such as an emitter.
class PlayableProtocol {
public:
    virtual ~PlayableProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace fw
