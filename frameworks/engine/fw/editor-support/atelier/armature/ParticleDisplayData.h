// A display that shows a particle system read from a file.
#pragma once

#include "editor-support/atelier/armature/DisplayData.h"

namespace atelier {

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();
    ParticleDisplayData() { displayType = PARTICLE_DISPLAY; }
};

} // namespace atelier
