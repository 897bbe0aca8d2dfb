// Draws every live particle as a tessellated sphere of diameter `width`,
// turned by the particle's orientation.
#pragma once

#include <string>
#include <vector>

#include "extensions/Particle3D/PA/renderers/PAParticle3DEntityRender.h"

namespace fw {

class PASphereRender : public PAParticle3DEntityRender {
public:
    static PASphereRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    PARender* clone() override;

    unsigned short getNumberOfRings() const { return _numberOfRings; }
    unsigned short getNumberOfSlices() const { return _numberOfSlices; }

protected:
    PASphereRender() = default;
    void buildTemplate();

    unsigned short _numberOfRings = 16;
    unsigned short _numberOfSlices = 16;
    // The unit sphere, once: every particle's copy is transformed from it.
    std::vector<ParticleVertex> _vertexTemplate;
};

} // namespace fw
