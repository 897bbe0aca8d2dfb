// One display a bone can show; the plain record shows nothing.
#pragma once

#include <string>

#include "base/Ref.h"

namespace atelier {

enum DisplayType { SPRITE_DISPLAY = 0, ARMATURE_DISPLAY = 1, PARTICLE_DISPLAY = 2, NO_DISPLAY = 3 };

class DisplayData : public fw::Ref {
public:
    static DisplayData* create();
    DisplayData() = default;

    // Takes the name and the type.
    virtual void copy(const DisplayData* other);
    // The name without its last extension ("a/b.png" -> "a/b").
    static std::string changeDisplayToTexture(const std::string& displayName);

    int displayType = NO_DISPLAY;
    // The image name, the armature name or the particle file path.
    std::string displayName;
};

} // namespace atelier
