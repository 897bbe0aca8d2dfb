// A material's pass section: lighting colours, blending and depth settings,
// and its texture units. A later pass overwrites what an earlier one set.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAMaterialPassTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
