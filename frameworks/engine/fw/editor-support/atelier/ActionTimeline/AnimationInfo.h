// A named range of frames of an editor timeline animation.
#pragma once

#include <string>

namespace atelier {
namespace timeline {

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;

    AnimationInfo() = default;
    AnimationInfo(const std::string& animationName, int start, int end)
        : name(animationName), startIndex(start), endIndex(end)
    {
    }
};

} // namespace timeline
} // namespace atelier
