// The behaviour types a particle script may name: for each type name, the
// translator of that type's own properties and a new behaviour of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviourTranslator.h"
#include "extensions/Particle3D/PA/system/PATypeTable.h"

namespace fw {

class PABehaviourRegistry {
public:
    static PABehaviourRegistry* getInstance();

    PABehaviourRegistry();
    PABehaviourRegistry(const PABehaviourRegistry&) = delete;
    PABehaviourRegistry& operator=(const PABehaviourRegistry&) = delete;

    // Null for a name that is no behaviour type.
    PAScriptTranslator* getTranslator(const std::string& name) const { return _types.getTranslator(name); }
    // A new autoreleased behaviour, or null when the name has no class.
    PABehaviour* createBehaviour(const std::string& name) const { return _types.create(name); }

private:
    PASlaveBehaviourTranslator _slaveTranslator;
    PATypeTable<PABehaviour> _types;
};

} // namespace fw
