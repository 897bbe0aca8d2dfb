// Base of every event: what happened (its type), whether a listener stopped
// it, and the node whose listener is being served. Events are short-lived
// data built by their producer and handed to the event dispatcher.
#pragma once

#include "base/Ref.h"

namespace fw {

class Event : public Ref {
public:
    enum class Type {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type) : _type(type) {}
    ~Event() override = default;

    Type getType() const { return _type; }

    // Once set by a callback it stays set for the rest of the dispatch.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // Not retained; set by the dispatcher before each callback. A node of
    // the scene graph, which this layer knows only as a Ref.
    Ref* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Ref* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    Ref* _currentTarget = nullptr;
};

} // namespace fw
