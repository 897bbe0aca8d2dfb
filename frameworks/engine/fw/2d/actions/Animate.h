// Plays a frame animation on a sprite: shows each frame's picture as its time
// comes, keeps the sprite's blend function across the changes, can put the
// sprite's own frame back at the end, and announces frames that carry user
// information with a custom event.
#pragma once

#include <vector>

#include "2d/actions/ActionInterval.h"
#include "base/Value.h"

namespace fw {

class Animation;
class EventCustom;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // The custom event sent when a frame with user information is shown.
    static const char* const FRAME_DISPLAYED_NOTIFICATION;

    // What that event's user data points to.
    struct FrameDisplayedInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Null (after a log) for a missing animation.
    static Animate* create(Animation* animation);
    // Fixes when each frame shows from the frames the animation has now.
    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    // Swaps the animation played; the frame times stay those of the first.
    void setAnimation(Animation* animation);
    // The frame shown last.
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

    Animate* clone() const override;
    // The frames from the last to the first.
    Animate* reverse() const override;
    // Anything but a sprite is left untouched for the action's duration.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // Public so that scripts can make one with "new" (no init runs).
    Animate() = default;

protected:
    ~Animate() override;

    // For each frame, the progress within one loop at which it shows.
    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _originalFrame = nullptr;
    int _currentFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    // Made at the first announcement and reused for every later one.
    EventCustom* _frameDisplayedEvent = nullptr;
    FrameDisplayedInfo _frameDisplayedInfo;
};

} // namespace fw
