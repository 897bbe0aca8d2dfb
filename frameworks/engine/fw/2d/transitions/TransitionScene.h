// A scene that leads from the running scene (the outgoing one) to an incoming
// one while both are animated, then asks the director to run the incoming
// scene. The director does not send a transition's neighbours their usual
// exit and enter calls at its switches: the transition drives them itself.
// No events are delivered while one runs: entering disables the event
// dispatcher and exiting enables it again.
//
// Subclasses build the actions that animate the two scenes in onEnter (after
// the base's) and end them with finishAction(), which calls finish.
#pragma once

#include <functional>
#include <memory>

#include "2d/Scene.h"

namespace fw {

class ActionInterval;
class CallFunc;
class RenderTexture;

class TransitionScene : public Scene {
public:
    // A transition of t seconds into the scene; null without a scene or when
    // the scene is the one running now (the hand-over would clean it up and
    // then run it).
    static TransitionScene* create(float t, Scene* scene);
    // The outgoing scene is the director's running scene, or a new empty
    // scene when it runs none. Both scenes are retained.
    bool initWithDuration(float t, Scene* scene);

    Scene* getInScene() const { return _inScene; }
    float getDuration() const { return _duration; }
    bool isTransition() const override { return true; }

    // Both scenes back at rest (position (0, 0), scale 1, rotation 0, no
    // additional transform; the incoming one visible, the outgoing one not),
    // and the hand-over scheduled for the next tick.
    void finish();
    // The incoming scene visible, the outgoing one hidden.
    void hideOutShowIn();

    // Visits both scenes, the one on top last.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Disables input, starts the outgoing scene's exit and enters the incoming one.
    void onEnter() override;
    // Enables input, exits the outgoing scene and completes the incoming
    // scene's entry, then asks the script engine to collect garbage.
    void onExit() override;
    // Also cleans the outgoing scene when the transition was started by a
    // replace (not a push). A transition dropped before its hand-over stops
    // the animation it started on the two scenes.
    void cleanup() override;

    // Defaults only: no scenes, duration 0. Public so that scripts can make
    // one with "new".
    TransitionScene() = default;
    ~TransitionScene() override;

protected:
    // Sets whether the incoming scene is drawn over the outgoing one.
    virtual void chooseSceneOrder() { _isInSceneOnTop = true; }
    // An action that calls finish while this transition lives, and does
    // nothing once it is gone.
    CallFunc* finishAction();
    // An action that runs `func` while this transition lives, and does
    // nothing once it is gone.
    CallFunc* callWhileAlive(std::function<void()> func);
    // A render texture of the window's size (in whole points, RGBA8888 with
    // a depth-stencil buffer) whose sprite covers the window; null, with a
    // log line, when none can be made.
    static RenderTexture* createWindowTexture();

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;

private:
    // Dropped half way (the director ends, or another scene came first):
    // stops the animation on both scenes, which leaves no paused action
    // holding a scene (and its action manager) for ever.
    void stopAnimation();

    // From entering (when the subclasses start their actions on the two
    // scenes) to the hand-over.
    bool _animating = false;
    // This transition while it lives, for the finish actions.
    std::shared_ptr<TransitionScene*> _self;

    // The hand-over: runs the incoming scene in place of the transition.
    void commitNewScene(float dt);
};

// A transition with a direction, read by the flips; 1 when not given.
class TransitionSceneOriented : public TransitionScene {
public:
    static TransitionSceneOriented* create(float t, Scene* scene, int orientation);
    // The base initialiser, then the orientation; false (and no orientation)
    // when the base refuses the scene.
    bool initWithDuration(float t, Scene* scene, int orientation);
    using TransitionScene::initWithDuration;

    int getOrientation() const { return _orientation; }

    TransitionSceneOriented() = default;

protected:
    int _orientation = 0;
};

// Transitions whose main action can be eased.
class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

} // namespace fw
