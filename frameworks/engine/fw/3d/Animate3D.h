// The action that plays an Animation3D: on a Sprite3D it drives the bones of
// the skeleton (and the additional transform of nodes named like the other
// curves), elsewhere the named nodes below the target. It plays a window of
// the animation at any speed, backwards, at a blend weight, fires key-frame
// events, and cross-fades with the Animate3D it replaces on a target.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "2d/actions/ActionInterval.h"
#include "3d/Animation3D.h"
#include "base/Value.h"

namespace fw {

class Bone3D;
class EventCustom;

enum class Animate3DQuality {
    // Curves are not evaluated (fades still advance).
    None = 0,
    // Every curve takes its nearer key.
    Low = 1,
    // Linear translation and scale, spherical rotation.
    High = 2,
};

class Animate3D : public ActionInterval {
public:
    enum class State {
        FadeIn = 0,
        FadeOut = 1,
        Running = 2,
    };

    // The user data of the "FWAnimate3DDisplayedNotification" event a key
    // frame fires.
    struct KeyFrameEventInfo {
        int frame = 0;
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    static constexpr const char* kDisplayedEventName = "FWAnimate3DDisplayedNotification";

    // All autoreleased; null without an animation.
    static Animate3D* create(Animation3D* animation);
    // The window from `fromTime` lasting `duration` seconds, cut at the end.
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    // Frames start to end at the frame rate; null for a rate of 0 or below.
    static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate = 30.0f);

    bool init(Animation3D* animation);
    bool init(Animation3D* animation, float fromTime, float duration);
    bool initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate);

    // Negative plays the window backwards; the duration is the origin
    // interval over the magnitude.
    void setSpeed(float speed);
    float getSpeed() const { return _playReverse ? -_absSpeed : _absSpeed; }
    // The magnitude is kept.
    void setWeight(float weight);
    float getWeight() const { return _weight; }
    void setOriginInterval(float interval) { _originInterval = interval; }
    float getOriginInterval() const { return _originInterval; }
    void setQuality(Animate3DQuality quality);
    Animate3DQuality getQuality() const { return _quality; }
    State getState() const { return _state; }
    // The window as fractions of the animation's duration.
    float getStart() const { return _start; }
    float getLast() const { return _last; }
    float getFrameRate() const { return _frameRate; }
    Animation3D* getAnimation() const { return _animation; }

    // A copy, replacing the frame's earlier one.
    void setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo);
    // Null when the frame has none.
    const ValueMap* getKeyFrameUserInfo(int keyFrame) const;

    // Seconds a replaced animation takes to fade out while the new one fades
    // in; negative values are ignored. Shared by every Animate3D.
    static void setTransitionTime(float transitionTime);
    static float getTransitionTime() { return s_transitionTime; }

    // Takes this action out of its target's running and fading entries.
    void removeFromMap();

    // Same animation, window, speed, weight and elapsed time; no key-frame
    // user infos, and the configured quality.
    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // Empty until init; scripts construct one with new.
    Animate3D();
    ~Animate3D() override;

protected:
    void bindCurves(Node* target);
    void unbindCurves();
    // Fires the events of the key frames between the two animation times.
    void dispatchKeyFrames(float previousTime, float time);

    State _state = State::Running;
    Animation3D* _animation = nullptr;
    float _absSpeed = 1.0f;
    float _weight = 1.0f;
    float _start = 0.0f;
    float _last = 1.0f;
    bool _playReverse = false;
    float _accTransTime = 0.0f;
    float _lastTime = 0.0f;
    float _originInterval = 0.0f;
    float _frameRate = 30.0f;
    EvalType _translateEvaluate = EvalType::Linear;
    EvalType _roteEvaluate = EvalType::QuaternionSlerp;
    EvalType _scaleEvaluate = EvalType::Linear;
    Animate3DQuality _quality = Animate3DQuality::High;

    // Bound once per target; bones and nodes retained so that one taken out
    // of the tree while the action runs stays valid.
    Node* _boundTarget = nullptr;
    std::vector<std::pair<Bone3D*, const Animation3D::Curve*>> _boneCurves;
    std::vector<std::pair<Node*, const Animation3D::Curve*>> _nodeCurves;

    std::unordered_map<int, ValueMap> _keyFrameUserInfos;
    std::unordered_map<int, std::unique_ptr<EventCustom>> _keyFrameEvents;
    std::unordered_map<int, KeyFrameEventInfo> _displayedEventInfo;
    // Reused: the due frames of one update.
    std::vector<int> _dueFrames;

    static float s_transitionTime;
    static std::unordered_map<Node*, Animate3D*> s_runningAnimates;
    static std::unordered_map<Node*, Animate3D*> s_fadeInAnimates;
    static std::unordered_map<Node*, Animate3D*> s_fadeOutAnimates;
};

} // namespace fw
