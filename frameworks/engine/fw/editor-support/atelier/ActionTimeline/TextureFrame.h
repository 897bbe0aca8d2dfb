// A timeline key frame: shows a sprite frame of the cache, or else an image file, on a sprite
// node, keeping the sprite's blending.
#pragma once

#include <string>

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace fw {
class Sprite;
}

namespace atelier {
namespace timeline {

class TextureFrame : public Frame {
public:
    static TextureFrame* create();
    TextureFrame() = default;

    // Also keeps the node as a sprite when it is one.
    void setNode(fw::Node* node) override;
    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setTextureName(std::string textureName) { _textureName = std::move(textureName); }
    const std::string& getTextureName() const { return _textureName; }

protected:
    std::string _textureName;
    fw::Sprite* _sprite = nullptr;
};

} // namespace timeline
} // namespace atelier
