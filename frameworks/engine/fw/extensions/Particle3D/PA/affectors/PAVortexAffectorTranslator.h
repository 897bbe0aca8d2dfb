// Reads a vortex's axis and its speed, as a number or an attribute section.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAVortexAffectorTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
    bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
