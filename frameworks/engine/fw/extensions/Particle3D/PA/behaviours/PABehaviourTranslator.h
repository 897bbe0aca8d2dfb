// Turns a "behaviour" section of a particle script into a behaviour
// template of the enclosing technique; the type's own translator reads the
// body. A behaviour has no name: header values after the type are not read.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PABehaviour;

class PABehaviourTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

private:
    PABehaviour* _behaviour = nullptr;
};

} // namespace fw
