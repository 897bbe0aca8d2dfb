// Reads a randomiser's deviations, step and what it jitters; declines nested sections.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PARandomiserTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
    bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) override { return false; }
};

} // namespace fw
