// The observer types a particle script may name: for each type name, the
// translator of that type's own properties and a new observer of that type.
#pragma once

#include <string>

#include "extensions/Particle3D/PU/PAObserver.h"
#include "extensions/Particle3D/PU/PATypeTable.h"

namespace fw {

class PAObserverRegistry {
public:
    static PAObserverRegistry* getInstance();

    PAObserverRegistry();
    PAObserverRegistry(const PAObserverRegistry&) = delete;
    PAObserverRegistry& operator=(const PAObserverRegistry&) = delete;

    // Null for a name that is no observer type.
    PAScriptTranslator* getTranslator(const std::string& name) const { return _types.getTranslator(name); }
    // A new autoreleased observer, or null when the name has no class.
    PAObserver* createObserver(const std::string& name) const { return _types.create(name); }

private:
    PATypeTable<PAObserver> _types;
};

} // namespace fw
