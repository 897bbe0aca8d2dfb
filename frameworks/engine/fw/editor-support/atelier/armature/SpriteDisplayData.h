// A display that shows an image of a sprite sheet.
#pragma once

#include "editor-support/atelier/armature/BaseData.h"
#include "editor-support/atelier/armature/DisplayData.h"

namespace atelier {

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();
    SpriteDisplayData() { displayType = SPRITE_DISPLAY; }

    // Also takes the skin of another sprite display.
    void copy(const DisplayData* other) override;

    // The sprite's own offset, skew and scale inside its bone.
    BaseData skinData;
};

} // namespace atelier
