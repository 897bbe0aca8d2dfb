// The action that plays an editor timeline animation on a node tree. Run on
// the root of a loaded layout, it binds each of its timelines to the
// descendant whose extension data carries the timeline's action tag, and every
// tick turns the elapsed time into a frame index and steps the timelines to
// it. It keeps named animations (ranges of frames), callbacks per frame, a
// frame-event listener for event frames and a last-frame listener. It is
// never done: stopping it only pauses it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "2d/Action.h"
#include "2d/fwProtocols.h"
#include "base/fwVector.h"
#include "editor-support/atelier/ActionTimeline/AnimationInfo.h"
#include "editor-support/atelier/ActionTimeline/Timeline.h"

namespace atelier {
namespace timeline {

class ActionTimeline : public fw::Action, public fw::PlayableProtocol {
public:
    static ActionTimeline* create();
    ActionTimeline();
    ~ActionTimeline() override;

    // Action
    ActionTimeline* clone() const override;
    // There is no reverse of a timeline.
    ActionTimeline* reverse() const override;
    bool isDone() const override;
    void startWithTarget(fw::Node* target) override;
    // Only pauses: the action stays with the action manager.
    void stop() override;
    void step(float delta) override;

    // Plays a named animation; an unknown name does nothing.
    virtual void play(std::string animationName, bool loop);
    virtual bool init();

    virtual void gotoFrameAndPlay(int startIndex);
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    virtual void gotoFrameAndPause(int startIndex);
    virtual void pause();
    virtual void resume();
    virtual bool isPlaying() const;

    virtual void setTimeSpeed(float speed) { _timeSpeed = speed; }
    virtual float getTimeSpeed() const { return _timeSpeed; }
    virtual void setDuration(int duration) { _duration = duration; }
    virtual int getDuration() const { return _duration; }
    virtual int getStartFrame() const { return _startFrame; }
    virtual int getEndFrame() const { return _endFrame; }
    // Ignored outside the range being played; moves no timeline.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return _currentFrame; }

    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    virtual const fw::Vector<Timeline*>& getTimelines() const { return _timelineList; }

    // A name already stored keeps its first range.
    virtual void addAnimationInfo(const AnimationInfo& info);
    virtual void removeAnimationInfo(std::string animationName);
    virtual bool IsAnimationInfoExists(const std::string& animationName) const;
    // An unknown name gives an empty range with no name.
    virtual const AnimationInfo& getAnimationInfo(const std::string& animationName) const;
    virtual void setAnimationEndCallFunc(std::string animationName, std::function<void()> func);

    // Run, in ascending key order, when a tick lands on the frame.
    virtual void addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func);
    virtual void removeFrameEndCallFunc(int frameIndex, const std::string& funcKey);
    virtual void removeFrameEndCallFuncs(int frameIndex);
    virtual void clearFrameEndCallFuncs();

    // PlayableProtocol: plays from frame 0, looping.
    void start() override;

    virtual void gotoFrameOnTimelines(int frameIndex);
    virtual void stepTimelinesToFrame(int frameIndex);
    virtual void runFrameEndCallFuncs(int frameIndex);
    virtual void dispatchFrameEvent(Frame* frame);

    void setFrameEventCallFunc(std::function<void(Frame*)> listener) { _frameEventListener = std::move(listener); }
    void clearFrameEventCallFunc() { _frameEventListener = nullptr; }
    void setLastFrameCallFunc(std::function<void()> listener) { _lastFrameListener = std::move(listener); }
    void clearLastFrameCallFunc() { _lastFrameListener = nullptr; }

protected:
    void bindTimelines(fw::Node* node);

    std::map<int, fw::Vector<Timeline*>> _timelineMap;
    fw::Vector<Timeline*> _timelineList;
    int _duration = 0;
    double _time = 0.0;
    float _timeSpeed = 1.0f;
    float _frameInternal = 1.0f / 60.0f;
    bool _playing = false;
    int _currentFrame = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    bool _loop = false;
    std::function<void(Frame*)> _frameEventListener;
    std::function<void()> _lastFrameListener;
    std::map<int, std::map<std::string, std::function<void()>>> _frameEndCallFuncs;
    std::map<std::string, AnimationInfo> _animationInfos;
};

} // namespace timeline
} // namespace atelier
