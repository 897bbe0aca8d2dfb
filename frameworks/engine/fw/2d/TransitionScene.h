// A scene that leads from the running scene to an incoming one. No events are
// delivered while one runs: entering disables the event dispatcher and
// exiting enables it again. The director does not send a transition's
// neighbours their usual exit and enter calls at its switches.
#pragma once

#include "2d/Scene.h"

namespace fw {

class TransitionScene : public Scene {
public:
    // A transition of t seconds into the scene; null without a scene.
    static TransitionScene* create(float t, Scene* scene);
    bool initWithDuration(float t, Scene* scene);

    Scene* getInScene() const { return _inScene; }
    float getDuration() const { return _duration; }

    void onEnter() override;
    void onExit() override;

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    Scene* _inScene = nullptr;
    float _duration = 0.0f;
};

} // namespace fw
