// The two ends of the off-mesh link (a jump, a ladder) an agent is crossing.
#pragma once

#include "math/Vec3.h"

namespace fw {

struct OffMeshLinkData {
    Vec3 startPosition;
    Vec3 endPosition;
};

} // namespace fw
