// Reads a sphere collider's radius and side, then what every collider has.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseColliderTranslator.h"

namespace fw {

class PASphereColliderTranslator : public PABaseColliderTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
