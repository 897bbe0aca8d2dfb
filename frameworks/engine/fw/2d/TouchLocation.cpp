// The GL-coordinate views of touch and mouse points. They read the
// director's projection, which belongs to the scene graph, so they are built
// here rather than with the event data.
#include "2d/core/Director.h"
#include "base/EventMouse.h"
#include "base/Touch.h"

namespace fw {

namespace {

Vec2 toGL(const Vec2& viewPoint)
{
    return Director::getInstance()->convertToGL(viewPoint);
}

} // namespace

Vec2 Touch::getLocation() const
{
    return toGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return toGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return toGL(_startPoint);
}

Vec2 Touch::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

Vec2 EventMouse::getLocation() const
{
    return toGL(_point);
}

Vec2 EventMouse::getPreviousLocation() const
{
    return toGL(_prevPoint);
}

Vec2 EventMouse::getStartLocation() const
{
    return toGL(_startPoint);
}

Vec2 EventMouse::getDelta() const
{
    return getLocation() - getPreviousLocation();
}

} // namespace fw
