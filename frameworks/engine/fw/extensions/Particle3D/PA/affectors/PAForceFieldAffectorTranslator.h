// Reads a force field's settings; translation only stores them, the field
// is built when the affector is prepared. Declines nested sections.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAForceFieldAffectorTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
    bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) override { return false; }
};

} // namespace fw
