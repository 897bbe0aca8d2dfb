// Reads what every collider has: friction, bounce, and the intersection and collision types.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PABaseColliderTranslator : public PAScriptTranslator {
public:
    bool translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node) override;
};

} // namespace fw
