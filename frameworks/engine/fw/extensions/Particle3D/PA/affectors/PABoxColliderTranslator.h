// Reads a box collider's size and side, then what every collider has.
#pragma once

#include "extensions/Particle3D/PA/affectors/PABaseColliderTranslator.h"

namespace fw {

class PABoxColliderTranslator : public PABaseColliderTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
