/*
 * Plays frame-based timelines on a node tree. Each step adds scaled time to _time, turns it into a
 * frame number, moves the timelines to that frame and then runs the callbacks filed under it. The
 * goto methods set the frame range, current frame and time together, because step measures
 * progress from _currentFrame. Timelines sit both in _timelineMap, used to bind them to nodes by
 * action tag, and in _timelineList, used to move them, so adding and removing must change both.
 * Animation infos name frame ranges for play and file their end callbacks by end frame.
 */
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"

#include <cmath>
#include <new>
#include <utility>

#include "2d/Node.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineData.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineNode.h"
#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "editor-support/atelier/ActionTimeline/Timeline.h"
#include "editor-support/atelier/ComExtensionData.h"

namespace atelier {
namespace timeline {

// ---------------------------------------------------------------- ActionTimelineData

ActionTimelineData* ActionTimelineData::create(int actionTag)
{
    return fw::createInitialized<ActionTimelineData>(
        [&](ActionTimelineData* object) { return object->init(actionTag); });
}

bool ActionTimelineData::init(int actionTag)
{
    _actionTag = actionTag;
    return true;
}

// ---------------------------------------------------------------- ActionTimelineNode

ActionTimelineNode* ActionTimelineNode::create(fw::Node* root, ActionTimeline* action)
{
    return fw::createInitialized<ActionTimelineNode>(
        [&](ActionTimelineNode* node) { return node->init(root, action); });
}

bool ActionTimelineNode::init()
{
    return true;
}

// A null root is accepted and leaves the node without that child. The action is only stored, not
// started.
bool ActionTimelineNode::init(fw::Node* root, ActionTimeline* action)
{
    _root = root;
    _action = action;
    if (root) {
        // The old parent may hold the only reference to the root.
        root->retain();
        root->removeFromParent();
        addChild(root);
        root->release();
    }
    return true;
}

// ---------------------------------------------------------------- ActionTimeline

ActionTimeline* ActionTimeline::create()
{
    return fw::createInitialized<ActionTimeline>(&ActionTimeline::init);
}

ActionTimeline::ActionTimeline() = default;

ActionTimeline::~ActionTimeline()
{
    // A timeline kept elsewhere must not point at a deleted action.
    for (Timeline* timeline : _timelineList) {
        if (timeline->getActionTimeline() == this) {
            timeline->setActionTimeline(nullptr);
        }
    }
}

bool ActionTimeline::init()
{
    return true;
}

// Copies the duration, speed, timelines and animation infos with their end callbacks. Playback
// state, listeners and callbacks added directly by frame are not carried over. Timelines are added
// tag by tag, so their order in the copy's list can differ from the source.
ActionTimeline* ActionTimeline::clone() const
{
    ActionTimeline* copy = create();
    if (!copy) {
        return nullptr;
    }
    copy->setDuration(_duration);
    copy->setTimeSpeed(_timeSpeed);
    for (const auto& entry : _timelineMap) {
        for (Timeline* timeline : entry.second) {
            copy->addTimeline(timeline->clone());
        }
    }
    for (const auto& entry : _animationInfos) {
        copy->addAnimationInfo(entry.second);
    }
    return copy;
}

ActionTimeline* ActionTimeline::reverse() const
{
    return nullptr;
}

// Stays false even after a run without looping has ended. From then on step returns early because
// _playing is false, and a later play can start the same action again.
bool ActionTimeline::isDone() const
{
    return false;
}

void ActionTimeline::startWithTarget(fw::Node* target)
{
    fw::Action::startWithTarget(target);
    if (!target) {
        return;
    }
    // Replaces whatever tag the action had with the target's.
    setTag(target->getTag());
    bindTimelines(target);
}

// Visits the whole tree below node, parents before children. A node without extension data or
// without a matching tag is skipped, but its children are still searched. When two nodes share a
// tag, setNode is called again for the one visited later.
void ActionTimeline::bindTimelines(fw::Node* node)
{
    auto* data = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME));
    if (data) {
        auto found = _timelineMap.find(data->getActionTag());
        if (found != _timelineMap.end()) {
            // The copy retains each timeline and keeps this loop valid even if setNode leads to a
            // change of the map entry.
            const fw::Vector<Timeline*> timelines = found->second;
            for (Timeline* timeline : timelines) {
                timeline->setNode(node);
            }
        }
    }
    for (fw::Node* child : node->getChildren()) {
        bindTimelines(child);
    }
}

// Only pauses: target, time and frame stay as they are, so resume carries on from the same place.
void ActionTimeline::stop()
{
    pause();
}

void ActionTimeline::start()
{
    gotoFrameAndPlay(0);
}

void ActionTimeline::step(float delta)
{
    if (!_playing || _timelineMap.empty() || _duration == 0) {
        return;
    }
    _time += static_cast<double>(delta * _timeSpeed);
    const float currentTime = static_cast<float>(_currentFrame) * _frameInternal;
    // The distance is absolute, so a negative speed steps backwards too. At frame 10, a time worth
    // 10.7 frames waits here, while one worth 11 or 9 goes on; the waiting time stays in _time.
    if (static_cast<float>(std::fabs(_time - static_cast<double>(currentTime))) < _frameInternal) {
        return; // less than one frame since the current frame
    }

    // A callback may drop the last reference to this action.
    retain();
    // How far the time is past the start of the end frame. With _endFrame 20, a time worth 20.4
    // frames still shows frame 20 and calls the last-frame listener; from 21 frames on the run is
    // over.
    const float endOffset =
        static_cast<float>(_time - static_cast<double>(static_cast<float>(_endFrame) * _frameInternal));
    if (endOffset < _frameInternal) {
        const double frames = _time / static_cast<double>(_frameInternal);
        // Kept within int so that a huge speed or time cannot overflow.
        _currentFrame = frames >= 2147483647.0 ? 2147483647
                                               : (frames <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(frames));
        // Only the frame landed on is handled: going from frame 10 to a time worth 13.5 frames
        // steps to 13, and callbacks filed under 11 and 12 do not run.
        stepTimelinesToFrame(_currentFrame);
        runFrameEndCallFuncs(_currentFrame);
        if (endOffset >= 0.0f && _lastFrameListener) {
            // Call a copy, since the listener may replace _lastFrameListener while it runs.
            const auto listener = _lastFrameListener;
            listener();
        }
    } else {
        // Set before any callback below, so that a callback which starts playback again is not
        // overruled afterwards.
        _playing = _loop;
        if (_loop) {
            // Time restarts exactly at _startFrame; the overshoot is not carried into the next
            // round.
            gotoFrameAndPlay(_startFrame, _endFrame, true);
        } else {
            _time = static_cast<double>(static_cast<float>(_endFrame) * _frameInternal);
            // If an earlier step already landed on the end frame, its callbacks and the listener
            // ran then and must not run twice.
            if (_currentFrame != _endFrame) {
                _currentFrame = _endFrame;
                stepTimelinesToFrame(_endFrame);
                runFrameEndCallFuncs(_endFrame);
                if (_lastFrameListener) {
                    const auto listener = _lastFrameListener;
                    listener();
                }
            }
        }
    }
    release();
}

// An unknown name changes nothing, so whatever is playing goes on.
void ActionTimeline::play(std::string animationName, bool loop)
{
    auto found = _animationInfos.find(animationName);
    if (found == _animationInfos.end()) {
        return;
    }
    gotoFrameAndPlay(found->second.startIndex, found->second.endIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex)
{
    gotoFrameAndPlay(startIndex, true);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop)
{
    _startFrame = startIndex;
    _endFrame = endIndex;
    _currentFrame = currentFrameIndex;
    _loop = loop;
    _time = static_cast<double>(static_cast<float>(currentFrameIndex) * _frameInternal);
    // Resume comes before the timelines move, so a pause made by code that runs during the move
    // stays in force.
    resume();
    gotoFrameOnTimelines(currentFrameIndex);
}

void ActionTimeline::gotoFrameAndPause(int startIndex)
{
    // The start of the range moves too: after resume, a loop returns to this frame, while
    // _endFrame and _loop keep their values.
    _startFrame = _currentFrame = startIndex;
    _time = static_cast<double>(static_cast<float>(startIndex) * _frameInternal);
    pause();
    gotoFrameOnTimelines(startIndex);
}

void ActionTimeline::pause()
{
    _playing = false;
}

void ActionTimeline::resume()
{
    _playing = true;
}

bool ActionTimeline::isPlaying() const
{
    return _playing;
}

// Accepts both ends of the current range and ignores anything outside it. Only the counters move
// here; the timelines follow at a later step.
void ActionTimeline::setCurrentFrame(int frameIndex)
{
    if (frameIndex >= _startFrame && frameIndex <= _endFrame) {
        _currentFrame = frameIndex;
        _time = static_cast<double>(static_cast<float>(frameIndex) * _frameInternal);
    }
}

void ActionTimeline::addTimeline(Timeline* timeline)
{
    if (!timeline) {
        return;
    }
    // The tag read here is the key, and removeTimeline looks the timeline up by its tag at that
    // time, so the tag must stay the same while it is held.
    fw::Vector<Timeline*>& list = _timelineMap[timeline->getActionTag()];
    if (list.contains(timeline)) {
        return;
    }
    _timelineList.pushBack(timeline);
    list.pushBack(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline)
{
    if (!timeline) {
        return;
    }
    auto found = _timelineMap.find(timeline->getActionTag());
    if (found == _timelineMap.end() || !found->second.contains(timeline)) {
        return;
    }
    // Both containers give up their references below, so this one keeps the timeline alive until
    // its back pointer is cleared.
    timeline->retain();
    found->second.eraseObject(timeline);
    _timelineList.eraseObject(timeline);
    timeline->setActionTimeline(nullptr);
    timeline->release();
}

// The first info of a name wins. The name is also the callback key, so animations ending on the
// same frame keep separate callbacks.
void ActionTimeline::addAnimationInfo(const AnimationInfo& info)
{
    if (_animationInfos.count(info.name) != 0) {
        return;
    }
    _animationInfos.emplace(info.name, info);
    addFrameEndCallFunc(info.endIndex, info.name, info.endCallback);
}

void ActionTimeline::removeAnimationInfo(std::string animationName)
{
    auto found = _animationInfos.find(animationName);
    if (found == _animationInfos.end()) {
        return;
    }
    // Must come before the erase, which invalidates the entry that endIndex is read from.
    removeFrameEndCallFunc(found->second.endIndex, animationName);
    _animationInfos.erase(found);
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& animationName) const
{
    return _animationInfos.count(animationName) != 0;
}

// An unknown name gives a shared default info. A known one gives a reference into the map, not to
// be used after that info is removed.
const AnimationInfo& ActionTimeline::getAnimationInfo(const std::string& animationName) const
{
    static const AnimationInfo empty;
    auto found = _animationInfos.find(animationName);
    return found == _animationInfos.end() ? empty : found->second;
}

void ActionTimeline::setAnimationEndCallFunc(std::string animationName, std::function<void()> func)
{
    auto found = _animationInfos.find(animationName);
    if (found == _animationInfos.end()) {
        return;
    }
    // Stored here as well as by frame, because clone rebuilds the frame callbacks from the infos.
    found->second.endCallback = func;
    addFrameEndCallFunc(found->second.endIndex, animationName, std::move(func));
}

// An empty function is ignored; the same key on the same frame replaces the earlier callback.
void ActionTimeline::addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func)
{
    if (!func) {
        return;
    }
    _frameEndCallFuncs[frameIndex][funcKey] = std::move(func);
}

void ActionTimeline::removeFrameEndCallFunc(int frameIndex, const std::string& funcKey)
{
    auto found = _frameEndCallFuncs.find(frameIndex);
    if (found == _frameEndCallFuncs.end()) {
        return;
    }
    found->second.erase(funcKey);
    if (found->second.empty()) {
        _frameEndCallFuncs.erase(found);
    }
}

void ActionTimeline::removeFrameEndCallFuncs(int frameIndex)
{
    _frameEndCallFuncs.erase(frameIndex);
}

void ActionTimeline::clearFrameEndCallFuncs()
{
    _frameEndCallFuncs.clear();
}

void ActionTimeline::gotoFrameOnTimelines(int frameIndex)
{
    // Without a target the caller's frame and time are still set, but the timelines do not move.
    if (!_target) {
        return;
    }
    const ptrdiff_t count = _timelineList.size();
    for (ptrdiff_t i = 0; i < count && i < _timelineList.size(); ++i) {
        _timelineList.at(i)->gotoFrame(frameIndex);
    }
}

void ActionTimeline::stepTimelinesToFrame(int frameIndex)
{
    const ptrdiff_t count = _timelineList.size();
    // The count is taken once, so timelines added during the pass wait for the next one. The
    // second bound stops the loop in time if some are removed, and indexes survive changes that
    // would invalidate iterators.
    for (ptrdiff_t i = 0; i < count && i < _timelineList.size(); ++i) {
        _timelineList.at(i)->stepToFrame(frameIndex);
    }
}

void ActionTimeline::runFrameEndCallFuncs(int frameIndex)
{
    auto found = _frameEndCallFuncs.find(frameIndex);
    if (found == _frameEndCallFuncs.end()) {
        return;
    }
    // A callback may add or remove callbacks: run a copy.
    const auto callbacks = found->second;
    for (const auto& entry : callbacks) {
        entry.second();
    }
}

void ActionTimeline::dispatchFrameEvent(Frame* frame)
{
    if (_frameEventListener) {
        const auto listener = _frameEventListener;
        listener(frame);
    }
}

} // namespace timeline
} // namespace atelier
