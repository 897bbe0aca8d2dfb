// A display that shows another armature inside a bone.
#pragma once

#include "editor-support/atelier/armature/DisplayData.h"

namespace atelier {

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();
    ArmatureDisplayData() { displayType = ARMATURE_DISPLAY; }
};

} // namespace atelier
