// A key frame of one bone in one movement; the base part is the bone's
// transform and colour at this frame.
#pragma once

#include <string>
#include <vector>

#include "editor-support/atelier/armature/BaseData.h"
#include "math/BlendFunc.h"

namespace atelier {

class FrameData : public BaseData {
public:
    static FrameData* create();

    // Takes the transform and colour, and from another key frame its timing,
    // display, easing (with its own copy of the curve) and blend function;
    // never its index nor its names.
    void copy(const BaseData* other) override;

    int frameIndex = 0;
    int duration = 1;
    int easing = 0; // a tween type; -1 is the curve in easingParams
    std::vector<float> easingParams;
    bool tweened = true;
    int displayIndex = 0; // negative: no display
    fw::BlendFunc blendFunc = fw::BlendFunc::ALPHA_PREMULTIPLIED;
    std::string eventName;
    std::string movementName; // played by a child armature from this frame
    std::string soundName;
    std::string soundEffectName;
};

} // namespace atelier
