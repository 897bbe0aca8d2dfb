// The two touch listener families. One by one: each touch separately; a
// listener claims a touch by answering true at its beginning, then gets its
// moves and its end, and may swallow it so that listeners below never see
// it. All at once: the touches of a phase that nobody swallowed, together.
// Neither has a forwarding function: the touch dispatch calls them.
#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"

namespace fw {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using ccTouchCallback = std::function<void(Touch*, Event*)>;

    // Autoreleased; null when allocation or initialisation fails.
    static EventListenerTouchOneByOne* create();

    EventListenerTouchOneByOne() = default;
    bool init();

    // Needs onTouchBegan: without it no touch can be claimed.
    bool checkAvailable() override;
    // Also takes the claimed touches and the swallow flag.
    EventListenerTouchOneByOne* clone() override;

    // A swallowed touch reaches no listener after this one.
    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // Touches claimed at their beginning and not yet ended or cancelled.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

private:
    friend class EventDispatcher;

    // Not retained.
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    EventListenerTouchAllAtOnce() = default;
    bool init();

    // Needs at least one of its four callbacks.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    ccTouchesCallback onTouchesBegan;
    ccTouchesCallback onTouchesMoved;
    ccTouchesCallback onTouchesEnded;
    ccTouchesCallback onTouchesCancelled;
};

} // namespace fw
