// The behaviour types a particle script may name: for each type name, the
// translator of that type's own properties and a new behaviour of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviourTranslator.h"
#include "extensions/Particle3D/PA/system/PATypeRegistry.h"

namespace fw {

class PABehaviourRegistry : public PATypeRegistry<PABehaviourRegistry, PABehaviour> {
public:
    PABehaviourRegistry();

    // A new autoreleased behaviour, or null when the name has no class.
    PABehaviour* createBehaviour(const std::string& name) const { return create(name); }

private:
    PASlaveBehaviourTranslator _slaveTranslator;
};

} // namespace fw
