// Makes quad particle systems: emitter mode, rates, ranges of the particle
// values, colours, blending and texture.
#pragma once

#include "2d/particles/ParticleSystemQuad.h"
#include "editor-support/scenebuilder/LoaderBases.h"

namespace scenebuilder {

class ParticleSystemQuadLoader
    : public MadeLoader<ParticleSystemQuadLoader, TableLoader<ParticleSystemQuadLoader, NodeLoader>,
                        fw::ParticleSystemQuad> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
