// One finger on the screen: the slot it occupies (0 to 14) and where it
// started, was and is, in view coordinates (design units, origin top left,
// y growing downwards). The GL view creates and fills touches; listeners
// read them.
#pragma once

#include "base/PointerTrail.h"
#include "base/Ref.h"

namespace fw {

class Touch : public Ref, public PointerTrail {
public:
    Touch() = default;

    // The slot index the GL view gave this finger.
    int getID() const { return _id; }

    // The trail's points in GL coordinates (origin bottom left), through the
    // director's current projection.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation() minus getPreviousLocation().
    Vec2 getDelta() const;

    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

    // Moves the touch to (x, y): the old point becomes the previous point.
    // The first call also makes (x, y) the start and previous point.
    void setTouchInfo(int id, float x, float y) { setTouchInfo(id, x, y, 0.0f, 0.0f); }
    void setTouchInfo(int id, float x, float y, float force, float maxForce)
    {
        _id = id;
        _curForce = force;
        _maxForce = maxForce;
        if (moveTo(x, y)) {
            _prevPoint = _point;
        }
    }

private:
    int _id = 0;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
};

} // namespace fw
