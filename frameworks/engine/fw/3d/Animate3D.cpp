/*
 * Plays the curves of an Animation3D on a target's bones and named nodes. Starting binds each
 * curve to its bone or node and settles the action's role in three static maps: running, fading in
 * or fading out. If another action is already running on the target, the two cross-fade over the
 * shared transition time. Each update advances the fade, samples the curves at a position within
 * the chosen window, writes the pose and then announces the key frames passed. Stopping or
 * destroying the action takes it out of the maps and releases what was bound.
 */
#include "3d/Animate3D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/Configuration.h"
#include "base/EventCustom.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace fw {

// In seconds and shared by all actions; below 0.001 a new action takes over without a fade.
float Animate3D::s_transitionTime = 0.1f;
// The maps retain neither the nodes nor the actions, so an action has to remove its own entries
// before it goes.
std::unordered_map<Node*, Animate3D*> Animate3D::s_runningAnimates;
std::unordered_map<Node*, Animate3D*> Animate3D::s_fadeInAnimates;
std::unordered_map<Node*, Animate3D*> Animate3D::s_fadeOutAnimates;

namespace {

// The node itself when it bears the name, else the first match depth first,
// each node before its children.
Node* findNodeByName(Node* node, const std::string& name)
{
    if (node->getName() == name) {
        return node;
    }
    for (Node* child : node->getChildren()) {
        if (Node* found = findNodeByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Removes the target's entry when it is this action.
void eraseIfOwn(std::unordered_map<Node*, Animate3D*>& map, Node* target, const Animate3D* action)
{
    auto found = map.find(target);
    // A later action may have taken over the entry, and that one must survive when an older action
    // leaves.
    if (found != map.end() && found->second == action) {
        map.erase(found);
    }
}

Animate3DQuality configuredQuality()
{
    const int quality = Configuration::getInstance()->getAnimate3DQuality();
    return quality >= 0 && quality <= 2 ? static_cast<Animate3DQuality>(quality) : Animate3DQuality::High;
}

} // namespace

Animate3D* Animate3D::create(Animation3D* animation)
{
    return createInitialized<Animate3D>([&](Animate3D* object) { return object->init(animation); });
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration)
{
    return createInitialized<Animate3D>([&](Animate3D* object) { return object->init(animation, fromTime, duration); });
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate)
{
    return createInitialized<Animate3D>(
        [&](Animate3D* object) { return object->initWithFrames(animation, startFrame, endFrame, frameRate); });
}

bool Animate3D::init(Animation3D* animation)
{
    if (!animation) {
        return false;
    }
    animation->retain();
    FW_SAFE_RELEASE(_animation);
    _animation = animation;
    initWithDuration(animation->getDuration());
    // The length at speed 1, kept apart from the duration so that setSpeed can start from it each
    // time.
    _originInterval = animation->getDuration();
    setQuality(configuredQuality());
    return true;
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration)
{
    if (!animation) {
        return false;
    }
    const float length = animation->getDuration();
    // The window is cut at the animation's end. With a length of 4, a start of 1 and a duration of
    // 5, min(5, 3) leaves 3.
    float used = std::min(duration, length - fromTime);
    // Written as a negation so that a NaN is caught along with zero and negative values.
    if (!(used > 0.0f)) {
        // A start past the end plays nothing.
        used = 0.0f;
    }
    if (length > 0.0f) {
        // Both are fractions of the whole animation, and _last is the window's length, not its
        // end. The example above gives 0.25 and 0.75, so play runs from 0.25 to 1.
        _start = fromTime / length;
        _last = used / length;
    } else {
        // An animation without length has no window to choose: all of it.
        _start = 0.0f;
        _last = 1.0f;
    }
    animation->retain();
    FW_SAFE_RELEASE(_animation);
    _animation = animation;
    initWithDuration(used);
    _originInterval = used;
    setQuality(configuredQuality());
    return true;
}

bool Animate3D::initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate)
{
    // Refuses zero, negative and NaN rates before the division below.
    if (!(frameRate > 0.0f)) {
        return false;
    }
    _frameRate = frameRate;
    const float perFrame = 1.0f / frameRate;
    // Frames 30 to 60 at a rate of 30 become a start of 1 second and a duration of 1 second. The
    // frame numbers are converted before they are subtracted, which keeps the difference clear of
    // integer overflow.
    return init(animation, static_cast<float>(startFrame) * perFrame,
                (static_cast<float>(endFrame) - static_cast<float>(startFrame)) * perFrame);
}

void Animate3D::setSpeed(float speed)
{
    _absSpeed = std::fabs(speed);
    _playReverse = speed < 0.0f;
    // Derived from the original length and not from the current duration, so repeated calls do not
    // compound. An original length of 2 at speed -2 gives a duration of 1, played backwards.
    _duration = _originInterval / _absSpeed;
}

void Animate3D::setWeight(float weight)
{
    // Starting on a target where this action is not already the running one sets the weight to 0
    // or 1, and a fade recomputes it on each update. A value set here lasts only outside those
    // moments.
    _weight = std::fabs(weight);
}

void Animate3D::setQuality(Animate3DQuality quality)
{
    // None leaves the evaluation types as they were; update then returns before it samples any
    // curve.
    if (quality == Animate3DQuality::Low) {
        _translateEvaluate = EvalType::Nearest;
        _roteEvaluate = EvalType::Nearest;
        _scaleEvaluate = EvalType::Nearest;
    } else if (quality == Animate3DQuality::High) {
        _translateEvaluate = EvalType::Linear;
        _roteEvaluate = EvalType::QuaternionSlerp;
        _scaleEvaluate = EvalType::Linear;
    }
    _quality = quality;
}

void Animate3D::setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo)
{
    _keyFrameUserInfos[keyFrame] = userInfo;
}

const ValueMap* Animate3D::getKeyFrameUserInfo(int keyFrame) const
{
    auto found = _keyFrameUserInfos.find(keyFrame);
    return found == _keyFrameUserInfos.end() ? nullptr : &found->second;
}

void Animate3D::setTransitionTime(float transitionTime)
{
    if (transitionTime >= 0.0f) {
        s_transitionTime = transitionTime;
    }
}

void Animate3D::removeFromMap()
{
    if (_target) {
        eraseIfOwn(s_fadeInAnimates, _target, this);
        eraseIfOwn(s_fadeOutAnimates, _target, this);
        eraseIfOwn(s_runningAnimates, _target, this);
    }
}

Animate3D* Animate3D::clone() const
{
    // Creating from the animation selects all of it at normal speed, so the window, speed,
    // duration and original length are copied over afterwards.
    Animate3D* copy = Animate3D::create(_animation);
    if (!copy) {
        return nullptr;
    }
    copy->_absSpeed = _absSpeed;
    copy->_weight = _weight;
    copy->_elapsed = _elapsed;
    copy->_start = _start;
    copy->_last = _last;
    copy->_playReverse = _playReverse;
    copy->setDuration(_duration);
    copy->_originInterval = _originInterval;
    return copy;
}

Animate3D* Animate3D::reverse() const
{
    Animate3D* copy = clone();
    if (copy) {
        // Only the direction flips: the same window is read from its end to its start.
        copy->_playReverse = !copy->_playReverse;
    }
    return copy;
}

void Animate3D::unbindCurves()
{
    for (auto& bound : _boneCurves) {
        bound.first->release();
    }
    for (auto& bound : _nodeCurves) {
        bound.first->release();
    }
    _boneCurves.clear();
    _nodeCurves.clear();
    // Forgetting the target makes the next start bind again, even on the same node.
    _boundTarget = nullptr;
}

void Animate3D::bindCurves(Node* target)
{
    unbindCurves();
    _boundTarget = target;
    if (!target || !_animation) {
        return;
    }
    auto* sprite = dynamic_cast<Sprite3D*>(target);
    Skeleton3D* skeleton = sprite ? sprite->getSkeleton() : nullptr;
    for (const auto& [name, curve] : _animation->getBoneCurves()) {
        if (!curve) {
            continue;
        }
        // A bone wins over a node of the same name, and a curve that matches neither is left out.
        // What is bound is retained, because it may leave the scene graph while the action still
        // writes to it.
        if (Bone3D* bone = skeleton ? skeleton->getBoneByName(name) : nullptr) {
            bone->retain();
            _boneCurves.emplace_back(bone, curve);
        } else if (Node* node = findNodeByName(target, name)) {
            node->retain();
            _nodeCurves.emplace_back(node, curve);
        }
    }
}

void Animate3D::startWithTarget(Node* target)
{
    // Starting again on the same target without a stop keeps the bindings and saves the search by
    // name.
    if (target != _boundTarget) {
        bindCurves(target);
    }
    ActionInterval::startWithTarget(target);

    auto running = s_runningAnimates.find(target);
    // Also the way in while another action is still fading in, since the start of a fade takes the
    // running entry out.
    if (running == s_runningAnimates.end()) {
        s_fadeInAnimates.erase(target);
        s_runningAnimates[target] = this;
        _state = State::Running;
        _weight = 1.0f;
        return;
    }
    Animate3D* previous = running->second;
    // A restart of the running action keeps its state and weight, so it does not fade against
    // itself.
    if (previous == this) {
        return;
    }
    // Besides skipping the fade, this keeps a zero transition time away from the divisions in
    // update.
    if (s_transitionTime < 0.001f) {
        running->second = this;
        _state = State::Running;
        _weight = 1.0f;
        return;
    }
    // The old action fades from 1 to 0 while this one rises from 0 to 1. The target has no running
    // entry until a fade-in completes or another action starts on it.
    s_fadeOutAnimates[target] = previous;
    previous->_state = State::FadeOut;
    previous->_weight = 1.0f;
    previous->_accTransTime = 0.0f;
    previous->_lastTime = 0.0f;
    s_runningAnimates.erase(running);
    s_fadeInAnimates[target] = this;
    _state = State::FadeIn;
    _weight = 0.0f;
    _accTransTime = 0.0f;
    // A last time of 0 makes update skip the first fade step, as there is no earlier position to
    // measure from.
    _lastTime = 0.0f;
}

void Animate3D::stop()
{
    // The entries are looked up by target, so they have to go while the target is still set.
    removeFromMap();
    unbindCurves();
    ActionInterval::stop();
}

void Animate3D::update(float t)
{
    if (!_target) {
        return;
    }
    if (_state == State::FadeIn && _lastTime > 0.0f) {
        // The step in t times the duration gives seconds. With a duration of 2 and a transition
        // time of 0.1, going from 0.50 to 0.52 adds 0.04 seconds, which raises the weight by 0.4.
        _accTransTime += (t - _lastTime) * _duration;
        _weight = _accTransTime / s_transitionTime;
        if (_weight >= 1.0f) {
            _accTransTime = s_transitionTime;
            _weight = 1.0f;
            _state = State::Running;
            eraseIfOwn(s_fadeInAnimates, _target, this);
            s_runningAnimates[_target] = this;
        }
    } else if (_state == State::FadeOut && _lastTime > 0.0f) {
        _accTransTime += (t - _lastTime) * _duration;
        _weight = 1.0f - _accTransTime / s_transitionTime;
        if (_weight <= 0.0f) {
            _accTransTime = s_transitionTime;
            _weight = 0.0f;
            eraseIfOwn(s_fadeOutAnimates, _target, this);
            // The action manager keeps this action alive to the end of its
            // step.
            _target->stopAction(this);
            // Stopping has unbound the curves, so nothing is left to pose.
            return;
        }
    }
    float previous = _lastTime;
    // Stored before the early return below, because a fade-in starts at weight 0 and needs this
    // value to get going. It stays in forward time even for reverse play, which keeps the fade's
    // steps positive.
    _lastTime = t;
    if (_quality == Animate3DQuality::None || _weight <= 0.0f) {
        return;
    }
    if (_playReverse) {
        t = 1.0f - t;
        previous = 1.0f - previous;
    }
    // Maps progress into the window: with a start of 0.25 and a length of 0.75, t = 0.5 reads the
    // curves at 0.625.
    const float time = _start + t * _last;
    const float previousTime = _start + previous * _last;

    float translation[3];
    float rotation[4];
    float scale[3];
    for (const auto& [bone, curve] : _boneCurves) {
        // A pointer left null tells the bone that this action has no curve for that part, so a
        // stale value in the shared buffers is not passed on.
        float* translationOut = nullptr;
        float* rotationOut = nullptr;
        float* scaleOut = nullptr;
        if (curve->translateCurve) {
            curve->translateCurve->evaluate(time, translation, _translateEvaluate);
            translationOut = translation;
        }
        if (curve->rotCurve) {
            curve->rotCurve->evaluate(time, rotation, _roteEvaluate);
            rotationOut = rotation;
        }
        if (curve->scaleCurve) {
            curve->scaleCurve->evaluate(time, scale, _scaleEvaluate);
            scaleOut = scale;
        }
        bone->setAnimationSample(translationOut, rotationOut, scaleOut, this, _weight);
    }
    for (const auto& [node, curve] : _nodeCurves) {
        // Rebuilt from identity on each update, so nothing accumulates. The order of translation,
        // rotation and scale affects the result. Unlike a bone, a node gets the transform without
        // the weight.
        Mat4 transform = Mat4::IDENTITY;
        if (curve->translateCurve) {
            curve->translateCurve->evaluate(time, translation, _translateEvaluate);
            transform.translate(translation[0], translation[1], translation[2]);
        }
        if (curve->rotCurve) {
            curve->rotCurve->evaluate(time, rotation, _roteEvaluate);
            transform.rotate(Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
        }
        if (curve->scaleCurve) {
            curve->scaleCurve->evaluate(time, scale, _scaleEvaluate);
            transform.scale(scale[0], scale[1], scale[2]);
        }
        node->setAdditionalTransform(&transform);
    }
    // Comes last, as a listener may stop this action, which empties the curve lists walked above.
    // Listeners also find the new pose already written.
    if (!_keyFrameUserInfos.empty()) {
        dispatchKeyFrames(previousTime, time);
    }
}

void Animate3D::dispatchKeyFrames(float previousTime, float time)
{
    // A duration of 2 at 30 frames a second makes 60 frames; moving from 0.49 to 0.51 covers 29.4
    // to 30.6, so frame 30 is due.
    const float frames = _duration * _frameRate;
    const float now = time * frames;
    const float before = previousTime * frames;
    _dueFrames.clear();
    for (const auto& entry : _keyFrameUserInfos) {
        const auto frame = static_cast<float>(entry.first);
        // One end of the range is open, so a frame that falls exactly on the border of two updates
        // is reported once. When the position jumps back, as on a restart, the range is empty and
        // nothing is due.
        const bool due = _playReverse ? (now <= frame && frame < before) : (before <= frame && frame < now);
        if (due) {
            // Collected before any dispatch, so a listener that sets key frame information does
            // not disturb this loop.
            _dueFrames.push_back(entry.first);
        }
    }
    if (_dueFrames.empty()) {
        return;
    }
    // Listeners get the frames in the order they are played, which is descending in reverse.
    if (_playReverse) {
        std::sort(_dueFrames.begin(), _dueFrames.end(), std::greater<int>());
    } else {
        std::sort(_dueFrames.begin(), _dueFrames.end());
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    Node* target = _target;
    // A listener may stop this action or remove the target: the action and
    // the target stay alive until every due frame has been dispatched.
    retain();
    target->retain();
    for (int frame : _dueFrames) {
        // Event and info are kept per frame and reused the next time the frame comes round.
        std::unique_ptr<EventCustom>& event = _keyFrameEvents[frame];
        if (!event) {
            event = std::make_unique<EventCustom>(kDisplayedEventName);
        }
        KeyFrameEventInfo& info = _displayedEventInfo[frame];
        info.target = target;
        info.frame = frame;
        info.userInfo = &_keyFrameUserInfos[frame];
        // Points into this action's own storage, so a listener can rely on it only while the
        // action lives.
        event->setUserData(&info);
        dispatcher->dispatchEvent(event.get());
        // A listener has stopped the action or moved it to another target, so the remaining frames
        // no longer apply.
        if (_target != target) {
            break;
        }
    }
    target->release();
    // May destroy this action, so no member is touched after it, here or in update.
    release();
}

Animate3D::Animate3D() = default;

Animate3D::~Animate3D()
{
    // The maps hold plain pointers, and an entry left behind would dangle.
    removeFromMap();
    unbindCurves();
    FW_SAFE_RELEASE(_animation);
}

} // namespace fw
