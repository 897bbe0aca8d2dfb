// What the SceneBuilder reader, its node loaders and the animation manager
// share: the kinds stored in documents and the rules that resolve a
// document's positions and scales against a container.
#pragma once

#include <cstdint>

#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {
class Node;
}

namespace scenebuilder {

// Who receives an outlet or a callback.
enum class TargetKind : int32_t {
    None = 0,
    DocumentRoot = 1,
    Owner = 2,
};

// The curve between two keyframes; kinds 2 to 4 take a rate, 5 to 7 a period.
enum class EasingKind : int32_t {
    Instant = 0,
    Linear = 1,
    EaseIn = 2,
    EaseOut = 3,
    EaseInOut = 4,
    ElasticIn = 5,
    ElasticOut = 6,
    ElasticInOut = 7,
    BounceIn = 8,
    BounceOut = 9,
    BounceInOut = 10,
    BackIn = 11,
    BackOut = 12,
    BackInOut = 13,
};

enum class PositionReference : int32_t {
    FromBottomLeft = 0,
    FromTopLeft = 1,
    FromTopRight = 2,
    FromBottomRight = 3,
    PercentOfContainer = 4,
    ResolutionScaled = 5,
};

enum class SizeMode : int32_t {
    Points = 0,
    PercentOfContainer = 1,
    InsetFromContainer = 2,
    WidthPercent = 3,
    HeightPercent = 4,
    ResolutionScaled = 5,
};

enum class ScaleMode : int32_t {
    Plain = 0,
    ResolutionScaled = 1,
};

// The point measured from the given corner of the container, as a percentage
// of it, or times the resolution scale; (0, 0) for a reference out of range
// (documents store the reference as a plain integer).
fw::Vec2 resolvePosition(const fw::Vec2& point, PositionReference reference, const fw::Size& container);

// Sets the node's X and Y scale, times the resolution scale in mode
// ResolutionScaled. A null node is left alone.
void setNodeScale(fw::Node* node, float x, float y, ScaleMode mode);

} // namespace scenebuilder
