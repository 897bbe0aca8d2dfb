// Where a pointer (a finger, the mouse) started, was and is, in view
// coordinates. Touches and mouse events keep their points in one of these;
// their GL-coordinate views are the scene graph's (the director projects).
#pragma once

#include "math/Vec2.h"

namespace fw {

class PointerTrail {
public:
    // As stored, in view coordinates.
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

protected:
    // Moves the pointer to (x, y): the old point becomes the previous point.
    // True for the first move, which also makes (x, y) the start point.
    bool moveTo(float x, float y)
    {
        _prevPoint = _point;
        _point.x = x;
        _point.y = y;
        if (_startPointCaptured) {
            return false;
        }
        _startPoint = _point;
        _startPointCaptured = true;
        return true;
    }

    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace fw
