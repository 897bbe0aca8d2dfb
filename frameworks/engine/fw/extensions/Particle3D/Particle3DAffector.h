// The base of a 3D particle system's affectors. The system retains each one
// and sets the back pointer; an affector never retains its system.
#pragma once

#include "extensions/Particle3D/Particle3DComponent.h"

namespace fw {

class Particle3DAffector : public Particle3DComponent {
public:
    Particle3DAffector() = default;
    ~Particle3DAffector() override = default;
};

} // namespace fw
