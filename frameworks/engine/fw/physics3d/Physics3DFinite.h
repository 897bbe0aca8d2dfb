// The finite checks of the 3D physics' arguments (see base/FiniteArguments.h).
#pragma once

#include <utility>
#include <vector>

#include "base/FiniteArguments.h"
#include "math/Vec3.h"

namespace fw::physics3d_detail {

using finite_arguments::isFinite;
using finite_arguments::refusedNotFinite;

// The same for `count` points; a null array has none to check.
inline bool refusedNotFinite(const char* call, const Vec3* points, int count)
{
    for (int i = 0; points && i < count; ++i) {
        if (!isFinite(points[i])) {
            finite_arguments::logNotFinite(call);
            return true;
        }
    }
    return false;
}

} // namespace fw::physics3d_detail
