// Reads a scale affector's rates, as numbers or attribute sections, and its clock.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAScaleAffectorTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
    bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
