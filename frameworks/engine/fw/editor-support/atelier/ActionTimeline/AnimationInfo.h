// A named range of frames of an editor timeline animation.
#pragma once

#include <functional>
#include <string>

namespace atelier {
namespace timeline {

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
    // Run when the range's last frame is stepped to; may be empty.
    std::function<void()> endCallback;

    AnimationInfo() = default;
    AnimationInfo(const std::string& animationName, int start, int end)
        : name(animationName), startIndex(start), endIndex(end)
    {
    }
};

} // namespace timeline
} // namespace atelier
