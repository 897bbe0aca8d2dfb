// Base of the listener families: the forwarding callback, the identifier the
// dispatcher files the listener under, and the dispatcher's bookkeeping
// (registered, fixed priority or node, paused, enabled).
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

namespace fw {

class Event;

class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override = default;

    // Whether the listener has what it needs to be registered.
    virtual bool checkAvailable() = 0;
    // A fresh, autoreleased, unregistered copy with the same callbacks.
    virtual EventListener* clone() = 0;

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // The dispatcher's side.
    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    int getFixedPriority() const { return _fixedPriority; }
    // The node of the scene graph whose listener this is (not retained),
    // known here only as a Ref; null for a fixed-priority listener.
    void setAssociatedNode(Ref* node) { _node = node; }
    Ref* getAssociatedNode() const { return _node; }
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }

    const std::function<void(Event*)>& getOnEvent() const { return _onEvent; }

protected:
    EventListener() = default;
    // Stores the three and starts unregistered, paused and enabled.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);
    // init with a callback that takes the family's own event type: the
    // dispatcher hands a listener only events of its type.
    template <typename EventType, typename Handle>
    bool initForwarding(Type type, const ListenerID& listenerID, Handle handle)
    {
        return init(type, listenerID, [handle](Event* event) { handle(static_cast<EventType*>(event)); });
    }
    // What clone() does for a kind made by T::create(): a fresh listener
    // with the named members (its callbacks and state) copied from source.
    template <typename T, typename... Members>
    static T* cloneWithMembers(const T& source, Members T::*... members)
    {
        T* copy = T::create();
        if (copy) {
            ((copy->*members = source.*members), ...);
        }
        return copy;
    }

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    // 0 means ordered by the node in the scene graph.
    int _fixedPriority = 0;
    Ref* _node = nullptr;
    bool _paused = false;
    bool _isEnabled = true;
};

} // namespace fw
