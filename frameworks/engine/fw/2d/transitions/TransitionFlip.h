// Transitions that turn the outgoing scene away like a card during the first
// half and turn the incoming one in during the second, through orbiting
// camera actions: about the vertical axis (X), the horizontal axis (Y) or a
// diagonal (angular). The zooming kinds also shrink the outgoing scene to
// half size and grow the incoming one back.
//
// The orientation picks the direction of the turn. The X and angular kinds
// turn one way for orientation 1 and the other way for anything else; the Y
// kinds one way for orientation 0 and the other way for anything else. The
// creators without an orientation use 1.
#pragma once

#include "2d/transitions/TransitionScene.h"

namespace fw {

class TransitionFlipX : public TransitionSceneOriented {
public:
    static TransitionFlipX* create(float t, Scene* scene, int orientation);
    static TransitionFlipX* create(float t, Scene* scene);
    void onEnter() override;

    TransitionFlipX() = default;
};

class TransitionFlipY : public TransitionSceneOriented {
public:
    static TransitionFlipY* create(float t, Scene* scene, int orientation);
    static TransitionFlipY* create(float t, Scene* scene);
    void onEnter() override;

    TransitionFlipY() = default;
};

class TransitionFlipAngular : public TransitionSceneOriented {
public:
    static TransitionFlipAngular* create(float t, Scene* scene, int orientation);
    static TransitionFlipAngular* create(float t, Scene* scene);
    void onEnter() override;

    TransitionFlipAngular() = default;
};

class TransitionZoomFlipX : public TransitionSceneOriented {
public:
    static TransitionZoomFlipX* create(float t, Scene* scene, int orientation);
    static TransitionZoomFlipX* create(float t, Scene* scene);
    void onEnter() override;

    TransitionZoomFlipX() = default;
};

class TransitionZoomFlipY : public TransitionSceneOriented {
public:
    static TransitionZoomFlipY* create(float t, Scene* scene, int orientation);
    static TransitionZoomFlipY* create(float t, Scene* scene);
    void onEnter() override;

    TransitionZoomFlipY() = default;
};

class TransitionZoomFlipAngular : public TransitionSceneOriented {
public:
    static TransitionZoomFlipAngular* create(float t, Scene* scene, int orientation);
    static TransitionZoomFlipAngular* create(float t, Scene* scene);
    void onEnter() override;

    TransitionZoomFlipAngular() = default;
};

} // namespace fw
