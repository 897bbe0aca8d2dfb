// What the rows of auto/data/camera.txt call: a camera viewport as scripts
// see it, a rectangle table {x, y, width, height}, through the rectangle
// conversions.
#pragma once

#include "2d/Camera.h"
#include "math/Geometry.h"

namespace fw::luamanual {

inline Rect viewportToRect(const CameraViewport& viewport)
{
    return Rect(viewport.x, viewport.y, viewport.width, viewport.height);
}

inline CameraViewport rectToViewport(const Rect& rect)
{
    CameraViewport viewport;
    viewport.x = rect.origin.x;
    viewport.y = rect.origin.y;
    viewport.width = rect.size.width;
    viewport.height = rect.size.height;
    return viewport;
}

} // namespace fw::luamanual
