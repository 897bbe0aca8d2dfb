// The shared face of a component family's registry: the one instance of
// the family, and for each script type name the translator of that type's
// own properties and a new component of that type. A family's registry keeps
// its translators as members and adds a row for each type in its
// constructor, in the order of the family's types, as the types are built.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/system/PATypeTable.h"

namespace fw {

template <class Registry, class Component>
class PATypeRegistry {
public:
    static Registry* getInstance()
    {
        static Registry instance;
        return &instance;
    }

    PATypeRegistry(const PATypeRegistry&) = delete;
    PATypeRegistry& operator=(const PATypeRegistry&) = delete;

    // Null for a name that is no type of the family.
    PAScriptTranslator* getTranslator(const std::string& name) const { return _types.getTranslator(name); }

protected:
    PATypeRegistry() = default;
    ~PATypeRegistry() = default;

    // A type whose components Type::create() makes.
    template <class Type>
    void add(const char* name, PAScriptTranslator* translator)
    {
        _types.add(name, translator, []() -> Component* { return Type::create(); });
    }

    // A type that only has a translator: its name makes no component.
    void addWithoutClass(const char* name, PAScriptTranslator* translator) { _types.add(name, translator, nullptr); }

    // A new autoreleased component, or null when the name has no class.
    Component* create(const std::string& name) const { return _types.create(name); }

private:
    PATypeTable<Component> _types;
};

} // namespace fw
