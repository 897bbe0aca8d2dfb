// Told by an animation manager when one of its sequences has ended.
#pragma once

namespace scenebuilder {

class SBAnimationManagerDelegate {
public:
    virtual ~SBAnimationManagerDelegate() = default;

    // The name is the finished sequence's own, valid during the call.
    virtual void animationSequenceFinished(const char* name) = 0;
};

} // namespace scenebuilder
