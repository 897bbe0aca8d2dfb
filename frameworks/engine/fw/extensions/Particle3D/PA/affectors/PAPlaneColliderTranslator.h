// Reads a plane collider's normal, then what every collider has.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseColliderTranslator.h"

namespace fw {

class PAPlaneColliderTranslator : public PABaseColliderTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
