// Translates a top-level section of a particle script into the system being
// loaded: its name, scale, scale velocity and keep-local setting, and its
// nested sections (techniques) through their own translators.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAParticleSystem3D;

class PAParticleSystem3DTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;
    bool isSystemTranslator() const override { return true; }

    // The system the next section is translated into; not retained. Null
    // translates nothing.
    void setParticleSystem3D(PAParticleSystem3D* system) { _system = system; }
    PAParticleSystem3D* getParticleSystem3D() const { return _system; }

private:
    PAParticleSystem3D* _system = nullptr;
};

} // namespace fw
