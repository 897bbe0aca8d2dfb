// Draws every live particle as an axis-aligned box of its width, height and
// depth; the texture turns with the particle's rotation, the box does not.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/renderers/PAParticle3DEntityRender.h"

namespace fw {

class PAParticle3DBoxRender : public PAParticle3DEntityRender {
public:
    static PAParticle3DBoxRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    PARender* clone() override;

protected:
    PAParticle3DBoxRender() = default;
};

} // namespace fw
