// Transitions that break a scene up through a grid: its tiles switched off in
// a fixed shuffled order or faded out in a sweep (towards the top right, the
// bottom left, upwards or downwards), its columns or rows split apart and
// back together, or its page turned over.
//
// A scene carries no grid of its own, so each transition draws it through a
// grid node of its own, the proxy: the proxy's target is the scene, the grid
// effect runs on the proxy, and the proxy's grid is switched off when the
// effect ends. On exit the proxy lets go of its scene.
//
// The tile grids have 12 rows and as many columns as keep the tiles roughly
// square: (window width / window height) x 12, truncated.
#pragma once

#include "2d/transitions/TransitionScene.h"
#include "math/Geometry.h"

namespace fw {

class NodeGrid;

// The outgoing scene's tiles go out one by one in an order shuffled with
// seed 0, uncovering the incoming scene.
class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionTurnOffTiles* create(float t, Scene* scene);

    // The action itself.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    // The incoming scene, then the outgoing scene through the proxy.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    // Also stops the effect of a transition dropped half way.
    void cleanup() override;

    TransitionTurnOffTiles();
    ~TransitionTurnOffTiles() override;

protected:
    void chooseSceneOrder() override { _isInSceneOnTop = false; }

    NodeGrid* _outSceneProxy = nullptr;
};

// The outgoing scene splits into three columns sliding up and down; half way
// the proxy takes the incoming scene, whose columns slide back together. Eased
// in and out at rate 3.
class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSplitCols* create(float t, Scene* scene);

    // One half of the split: three columns over half the duration.
    virtual ActionInterval* action();
    // Eased in and out at rate 3.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    // Only the proxy: it shows whichever scene is its target.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    // Also stops the effect of a transition dropped half way.
    void cleanup() override;

    TransitionSplitCols();
    ~TransitionSplitCols() override;

protected:
    // The proxy shows the incoming scene from now on.
    void retargetToInScene();

    NodeGrid* _gridProxy = nullptr;
};

// ... three rows sliding left and right.
class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float t, Scene* scene);

    ActionInterval* action() override;

    TransitionSplitRows() = default;
};

// The outgoing scene's tiles fade out in a sweep from the bottom left to the
// top right, uncovering the incoming scene.
class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionFadeTR* create(float t, Scene* scene);

    // The tile effect over the duration on a grid of this size.
    virtual ActionInterval* actionWithSize(const Size& size);
    // The action itself.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    // The incoming scene, then the outgoing scene through the proxy.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    // Also stops the effect of a transition dropped half way.
    void cleanup() override;

    TransitionFadeTR();
    ~TransitionFadeTR() override;

protected:
    void chooseSceneOrder() override { _isInSceneOnTop = false; }

    NodeGrid* _outSceneProxy = nullptr;
};

// ... from the top right to the bottom left.
class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;
    TransitionFadeBL() = default;
};

// ... from the bottom row up.
class TransitionFadeUp : public TransitionFadeTR {
public:
    static TransitionFadeUp* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;
    TransitionFadeUp() = default;
};

// ... from the top row down.
class TransitionFadeDown : public TransitionFadeTR {
public:
    static TransitionFadeDown* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;
    TransitionFadeDown() = default;
};

// The outgoing scene's page curls away over the incoming scene, from the
// bottom right corner towards the left edge; played backwards, the incoming
// scene's page is laid down over the outgoing one. Each scene is drawn
// through a proxy of its own. The page is cut into 16 x 12 cells on a
// landscape window and 12 x 16 on a portrait one.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float t, Scene* scene, bool backwards);
    // The flag first (the drawing order follows it), then the base
    // initialiser; false when the base refuses the scene.
    bool initWithDuration(float t, Scene* scene, bool backwards);

    // The page turn over the duration on a grid of this size, played
    // backwards when this transition is.
    ActionInterval* actionWithSize(const Size& vector);

    // Backwards, the incoming scene's page over the outgoing one; otherwise
    // the outgoing page over the incoming scene.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    // Also stops the turn of a transition dropped half way.
    void cleanup() override;

    TransitionPageTurn();
    ~TransitionPageTurn() override;

protected:
    void chooseSceneOrder() override { _isInSceneOnTop = _back; }

    NodeGrid* _inSceneProxy = nullptr;
    NodeGrid* _outSceneProxy = nullptr;
    bool _back = false;
};

} // namespace fw
