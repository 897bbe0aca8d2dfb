// Interfaces shared by node classes of different families: nodes that blend,
// nodes that draw a texture, things that play, and labels that show a text.
#pragma once

#include <string>

#include "math/BlendFunc.h"

namespace fw {

class Node;
class Texture2D;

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
