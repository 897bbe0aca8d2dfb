// The rows of a component registry: a script type name, the translator that
// reads that type's own properties, and the function that makes a new
// component of it (none for a type that only has a translator). Names are
// compared exactly, case included, in row order.
#pragma once

#include <string>
#include <vector>

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

template <class Component>
class PATypeTable {
public:
    using Create = Component* (*)();

    void add(const char* name, PAScriptTranslator* translator, Create create)
    {
        _rows.push_back(Row{name, translator, create});
    }

    PAScriptTranslator* getTranslator(const std::string& name) const
    {
        const Row* row = find(name);
        return row ? row->translator : nullptr;
    }

    // A new autoreleased component, or null for a name without a class.
    Component* create(const std::string& name) const
    {
        const Row* row = find(name);
        return row && row->create ? row->create() : nullptr;
    }

private:
    struct Row {
        const char* name;
        PAScriptTranslator* translator;
        Create create;
    };

    const Row* find(const std::string& name) const
    {
        for (const Row& row : _rows) {
            if (name == row.name) {
                return &row;
            }
        }
        return nullptr;
    }

    std::vector<Row> _rows;
};

} // namespace fw
