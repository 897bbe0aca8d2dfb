// Reads a sine force's frequency range, then the settings every force shares.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseForceAffectorTranslator.h"

namespace fw {

class PASineForceAffectorTranslator : public PABaseForceAffectorTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
