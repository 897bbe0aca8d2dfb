// Transitions that blend instead of move. The fade covers the outgoing scene
// with a solid colour, swaps the scenes behind it at the middle and uncovers
// the incoming scene. The cross-fade takes one picture of each scene as it
// starts and fades the outgoing picture away over the incoming one, so
// neither scene is seen moving until the hand-over.
//
// Both draw through a layer of their own, a child with z order 2 and the tag
// kLayerTag, which goes when the transition exits.
#pragma once

#include "2d/transitions/TransitionScene.h"
#include "math/Color.h"

namespace fw {

class TransitionFade : public TransitionScene {
public:
    // 0xFADEFADE as a signed 32-bit tag.
    static constexpr int kLayerTag = -86050082;

    // Through the colour; without one, through black.
    static TransitionFade* create(float t, Scene* scene, const Color3B& color);
    static TransitionFade* create(float t, Scene* scene);
    // The base initialiser, then the colour; false (and no colour) when the
    // base refuses the scene.
    bool initWithDuration(float t, Scene* scene, const Color3B& color);
    bool initWithDuration(float t, Scene* scene);

    // Hides the incoming scene and starts the colour: in over the first
    // half, the scenes swapped, out over the second half, then finish.
    void onEnter() override;
    // Also drops the colour layer.
    void onExit() override;

    TransitionFade() = default;

protected:
    // The colour with alpha 0: the layer starts clear.
    Color4B _color{0, 0, 0, 0};
};

class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float t, Scene* scene);

    // Draws nothing of its own: the scenes show only through their pictures.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Takes both pictures and starts fading the outgoing one. When no
    // picture can be made (no frame buffer of the window's size), hands over
    // at once.
    void onEnter() override;
    // Drops the pictures' layer first.
    void onExit() override;

    TransitionCrossFade() = default;
};

} // namespace fw
