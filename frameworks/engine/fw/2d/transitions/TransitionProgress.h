// Transitions that wipe one scene over the other with a progress timer. The
// scene to be wiped is drawn once into a picture as the transition starts;
// a timer shows that picture (a child with z order 2 and the tag kTimerTag)
// and its percentage runs over the whole duration, uncovering or covering
// the other scene, which is drawn normally underneath.
//
// Every kind but the in-out one wipes the outgoing scene away (100 to 0 per
// cent) and hides the real outgoing scene from the first frame; the in-out
// kind grows the incoming scene's picture from the middle (0 to 100) over
// both real scenes.
#pragma once

#include "2d/transitions/TransitionScene.h"

namespace fw {

class ProgressTimer;
class RenderTexture;

class TransitionProgress : public TransitionScene {
public:
    // The timer's tag (0xC001).
    static constexpr int kTimerTag = 0xC001;

    static TransitionProgress* create(float t, Scene* scene);

    // Takes the picture, shows it through the timer and runs the timer from
    // the start to the end percentage, then finish. Hands over at once when
    // there is no timer: this base makes none, and none is made when the
    // window's picture cannot be.
    void onEnter() override;
    // Also removes (and cleans up) the timer.
    void onExit() override;

    TransitionProgress() = default;

protected:
    // How a kind's timer wipes: a radial sweep (clockwise when reversed) or
    // a bar with its midpoint and change rate; the outgoing scene's picture
    // from 100 to 0 per cent, or the incoming scene's from 0 to 100.
    struct Wipe {
        bool bar = false;
        bool reverse = false;
        Vec2 midpoint;
        Vec2 barChangeRate;
        bool growsIncoming = false;
    };
    explicit TransitionProgress(const Wipe& wipe) : _wipe(wipe), _wipes(true) {}

    // Which scene is wiped, and the range, as the wipe says.
    void setupProgress();
    void chooseSceneOrder() override { _isInSceneOnTop = false; }

    // A timer of this kind's wipe on the texture's sprite, over the window,
    // at the start percentage; null for the base, which has no wipe.
    ProgressTimer* makeProgressTimer(RenderTexture* texture);

    Wipe _wipe;
    bool _wipes = false;
    float _to = 0.0f;
    float _from = 0.0f;
    // One of the two scenes (not retained: the transition holds both).
    Scene* _sceneToBeModified = nullptr;
};

// The picture is swept away counter-clockwise around the middle.
class TransitionProgressRadialCCW : public TransitionProgress {
public:
    static TransitionProgressRadialCCW* create(float t, Scene* scene);
    TransitionProgressRadialCCW() : TransitionProgress(Wipe{false, false, Vec2::ZERO, Vec2::ZERO}) {}
};

// ... clockwise.
class TransitionProgressRadialCW : public TransitionProgress {
public:
    static TransitionProgressRadialCW* create(float t, Scene* scene);
    TransitionProgressRadialCW() : TransitionProgress(Wipe{false, true, Vec2::ZERO, Vec2::ZERO}) {}
};

// The picture shrinks towards the right edge, uncovering from the left.
class TransitionProgressHorizontal : public TransitionProgress {
public:
    static TransitionProgressHorizontal* create(float t, Scene* scene);
    TransitionProgressHorizontal() : TransitionProgress(Wipe{true, false, Vec2(1.0f, 0.0f), Vec2(1.0f, 0.0f)}) {}
};

// The picture shrinks towards the bottom edge, uncovering from the top.
class TransitionProgressVertical : public TransitionProgress {
public:
    static TransitionProgressVertical* create(float t, Scene* scene);
    TransitionProgressVertical() : TransitionProgress(Wipe{true, false, Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f)}) {}
};

// The incoming scene's picture grows from the middle over the outgoing scene.
class TransitionProgressInOut : public TransitionProgress {
public:
    static TransitionProgressInOut* create(float t, Scene* scene);
    TransitionProgressInOut() : TransitionProgress(Wipe{true, false, Vec2(0.5f, 0.5f), Vec2(1.0f, 1.0f), true}) {}
};

// The outgoing scene's picture shrinks into the middle.
class TransitionProgressOutIn : public TransitionProgress {
public:
    static TransitionProgressOutIn* create(float t, Scene* scene);
    TransitionProgressOutIn() : TransitionProgress(Wipe{true, false, Vec2(0.5f, 0.5f), Vec2(1.0f, 1.0f)}) {}
};

} // namespace fw
