// A material's technique section: its passes write into the material.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAMaterialTechniqueTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
