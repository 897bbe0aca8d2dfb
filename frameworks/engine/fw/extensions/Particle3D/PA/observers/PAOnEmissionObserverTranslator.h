// This observer type has no settings of its own: every property and nested
// section is declined.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAOnEmissionObserverTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override { return false; }
    bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) override { return false; }
};

} // namespace fw
