// Reads a texture rotator's start angle and speed, as numbers or attribute sections.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PATextureRotatorTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
    bool translateChildObject(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
