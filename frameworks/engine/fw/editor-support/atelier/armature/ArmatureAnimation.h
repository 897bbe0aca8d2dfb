// Plays an armature's movements: drives the armature's own clock, starts
// every taking-part bone's tween, and delivers the frame and movement events
// they raise at the end of each update.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor-support/atelier/armature/ProcessBase.h"

namespace atelier {

class AnimationData;
class Armature;
class Bone;
class MovementData;
class Tween;

// The values reach scripts as these integers.
enum class MovementEventType { STARTED = 0, COMPLETED = 1, LOOP_COMPLETED = 2 };

class ArmatureAnimation : public ProcessBase {
public:
    using MovementEventCallback = std::function<void(Armature*, MovementEventType, const std::string&)>;
    using FrameEventCallback = std::function<void(Bone*, const std::string&, int, int)>;

    enum LoopState {
        LOOP_STATE_SINGLE = -4,
        LOOP_STATE_ONCE = -3,
        LOOP_STATE_ENTER_LOOP = -2,
        LOOP_STATE_LOOPING = 0,
        LOOP_STATE_DONE = 2,
    };

    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);

    virtual void setPlaybackScale(float scale) { setSpeedScale(scale); }
    virtual float getPlaybackScale() const { return getSpeedScale(); }
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }
    // Kept for old callers: the frame interval is fixed.
    virtual void setFrameInterval(float /*interval*/) {}

    // durationTo -1: the movement's own blend-in; loop < 0: the movement's own
    // loop flag. A name the data does not have forgets the current movement
    // and leaves the running tweens alone.
    virtual void play(const std::string& name, int durationTo = -1, int loop = -1);
    using ProcessBase::play;
    virtual void playAtIndex(int index, int durationTo = -1, int loop = -1) { playWithIndex(index, durationTo, loop); }
    // An index outside the movement-name list is ignored.
    virtual void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Plays the movements one after another, each once; loop restarts the
    // list after its last entry.
    virtual void playWithNames(const std::vector<std::string>& names, int durationTo = -1, bool loop = true);
    // As playWithNames; indexes outside the movement-name list are dropped.
    virtual void playWithIndexes(const std::vector<int>& indexes, int durationTo = -1, bool loop = true);

    // A jump raises no frame events; a frame outside the current movement
    // does nothing.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float delta) override;
    void onProgress() override;

    // Zero without animation data.
    ptrdiff_t getMovementCount() const;
    // "" once the movement completed.
    std::string getCurrentMovementID() const;
    MovementData* getCurrentMovement() const { return _currentMovement; }

    void setMovementEventCallFunc(MovementEventCallback callback) { _movementEventCallback = std::move(callback); }
    void setFrameEventCallFunc(FrameEventCallback callback) { _frameEventCallback = std::move(callback); }

    // Retained; null clears it.
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual void setUserObject(fw::Ref* object);
    virtual const fw::Ref* getUserObject() const { return _userObject; }
    virtual fw::Ref* getUserObject() { return _userObject; }

    // Raised by the tweens; recorded only when a callback will take them.
    void queueFrameEvent(Bone* bone, const std::string& eventName, int originFrameIndex, int currentFrameIndex);
    void queueMovementEvent(Armature* armature, MovementEventType type, const std::string& movementID);
    bool isSuppressingFrameEvents() const { return _suppressFrameEvents; }

    // A bone that leaves the armature or rebuilds its parts drops its tween
    // from the running set before the tween is freed.
    void forgetTween(Tween* tween);

protected:
    struct FrameEvent {
        Bone* bone;
        std::string eventName;
        int originFrameIndex;
        int currentFrameIndex;
    };
    struct MovementEvent {
        Armature* armature;
        MovementEventType type;
        std::string movementID;
    };

    void playNextInPlaylist();

    AnimationData* _animationData = nullptr;
    float _speedScale = 1.0f;
    MovementData* _currentMovement = nullptr;
    Armature* _armature = nullptr;
    std::string _currentMovementID;
    std::vector<Tween*> _activeTweens;
    bool _suppressFrameEvents = false;
    std::deque<std::unique_ptr<FrameEvent>> _pendingFrameEvents;
    std::deque<std::unique_ptr<MovementEvent>> _pendingMovementEvents;
    std::vector<std::string> _playlist;
    bool _playlistActive = false;
    bool _playlistLoop = false;
    size_t _playlistIndex = 0;
    int _playlistDurationTo = -1;
    fw::Ref* _userObject = nullptr;
    MovementEventCallback _movementEventCallback;
    FrameEventCallback _frameEventCallback;
};

} // namespace atelier
