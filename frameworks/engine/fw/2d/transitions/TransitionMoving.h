// Transitions that move, turn and scale the two scenes with plain node
// actions: a spinning zoom, a jumping zoom, the incoming scene moving in over
// the outgoing one, both sliding side by side, and a shrink against a grow.
// Each builds its actions in onEnter from the window size at that moment.
#pragma once

#include "2d/transitions/TransitionScene.h"

namespace fw {

// The outgoing scene shrinks to nothing while spinning twice; then the
// incoming one grows back from nothing spinning the other way.
class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float t, Scene* scene);
    void onEnter() override;

    TransitionRotoZoom() = default;
};

// The outgoing scene shrinks to half and jumps out to the left; the incoming
// one jumps in from the right at half size and grows.
class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float t, Scene* scene);
    void onEnter() override;

    TransitionJumpZoom() = default;
};

// The incoming scene moves in from the left over the outgoing one, easing out.
class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float t, Scene* scene);

    // Moving the incoming scene to (0, 0) over the duration.
    virtual ActionInterval* action();
    // Eased out at rate 2.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;

    TransitionMoveInL() = default;

protected:
    // Where the incoming scene starts.
    virtual void placeInScene();
};

// ... from the right.
class TransitionMoveInR : public TransitionMoveInL {
public:
    static TransitionMoveInR* create(float t, Scene* scene);
    TransitionMoveInR() = default;

protected:
    void placeInScene() override;
};

// ... from the top.
class TransitionMoveInT : public TransitionMoveInL {
public:
    static TransitionMoveInT* create(float t, Scene* scene);
    TransitionMoveInT() = default;

protected:
    void placeInScene() override;
};

// ... from the bottom.
class TransitionMoveInB : public TransitionMoveInL {
public:
    static TransitionMoveInB* create(float t, Scene* scene);
    TransitionMoveInB() = default;

protected:
    void placeInScene() override;
};

// Both scenes slide right by a window width less half a point, the incoming
// one coming in from the left; they overlap by that half point so no gap
// shows between them.
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSlideInL* create(float t, Scene* scene);

    // One slide over the duration; each scene gets its own.
    virtual ActionInterval* action();
    // Eased out at rate 2.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;

    TransitionSlideInL() = default;

protected:
    void chooseSceneOrder() override { _isInSceneOnTop = false; }
    // Where the incoming scene starts.
    virtual void placeInScene();
};

// ... the incoming scene from the right, drawn on top.
class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float t, Scene* scene);
    ActionInterval* action() override;
    TransitionSlideInR() = default;

protected:
    void chooseSceneOrder() override { _isInSceneOnTop = true; }
    void placeInScene() override;
};

// ... the incoming scene from the top.
class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float t, Scene* scene);
    ActionInterval* action() override;
    TransitionSlideInT() = default;

protected:
    void chooseSceneOrder() override { _isInSceneOnTop = false; }
    void placeInScene() override;
};

// ... the incoming scene from the bottom, drawn on top.
class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float t, Scene* scene);
    ActionInterval* action() override;
    TransitionSlideInB() = default;

protected:
    void chooseSceneOrder() override { _isInSceneOnTop = true; }
    void placeInScene() override;
};

// The outgoing scene shrinks towards the left third while the incoming one
// grows from the right third, both easing out.
class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float t, Scene* scene);

    // Eased out at rate 2.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    void onEnter() override;

    TransitionShrinkGrow() = default;
};

} // namespace fw
