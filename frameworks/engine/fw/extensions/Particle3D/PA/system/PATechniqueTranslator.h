// Translates a technique section into a new technique system under the
// system being loaded, with its quotas, defaults, speed limit and material.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAParticleSystem3D;

class PATechniqueTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

    // The technique made last; not retained.
    PAParticleSystem3D* getTechnique() const { return _technique; }

private:
    PAParticleSystem3D* _technique = nullptr;
};

} // namespace fw
