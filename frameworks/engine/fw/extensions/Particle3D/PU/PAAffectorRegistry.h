// The affector types a particle script may name: for each type name, the
// translator of that type's own properties and a new affector of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PU/PAAffector.h"
#include "extensions/Particle3D/PU/PATypeTable.h"

namespace fw {

class PAAffectorRegistry {
public:
    static PAAffectorRegistry* getInstance();

    PAAffectorRegistry();
    PAAffectorRegistry(const PAAffectorRegistry&) = delete;
    PAAffectorRegistry& operator=(const PAAffectorRegistry&) = delete;

    // Null for a name that is no affector type.
    PAScriptTranslator* getTranslator(const std::string& name) const { return _types.getTranslator(name); }
    // A new autoreleased affector, or null when the name has no class.
    PAAffector* createAffector(const std::string& name) const { return _types.create(name); }

private:
    PATypeTable<PAAffector> _types;
};

} // namespace fw
