// Reads a constant force: it has only the settings every force shares.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseForceAffectorTranslator.h"

namespace fw {

class PALinearForceAffectorTranslator : public PABaseForceAffectorTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
