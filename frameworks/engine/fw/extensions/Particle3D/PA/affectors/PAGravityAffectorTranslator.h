// Reads a gravity affector's strength.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAGravityAffectorTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
    // Turns down every nested section without looking at it, which leaves translateChildProperty
    // as the one way in here for settings.
    bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) override { return false; }
};

} // namespace fw
