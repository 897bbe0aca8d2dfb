// The parts most loaders are made of: a table of their class's own
// properties read before the loader they build on, and the making of a node
// of one class.
#pragma once

#include <string>

#include "base/fwCreate.h"
#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

// Reads the properties `Loader::ownProperties` (a PropertyApplier) sets
// before those of Base.
template <class Loader, class Base>
class TableLoader : public Base {
protected:
    bool applyListedProperty(fw::Node* node, PropertyKind kind, const std::string& name,
                             const PropertyValue& value) override
    {
        return Loader::ownProperties(node, kind, name, value) || Base::applyListedProperty(node, kind, name, value);
    }
};

// Makes a bare Made; `create` gives the loader, autoreleased.
template <class Loader, class Base, class Made>
class MadeLoader : public Base {
public:
    static Loader* create() { return fw::createAutoreleased<Loader>(); }

protected:
    fw::Node* makeNode(fw::Node*, SBReader*) override { return Made::create(); }
};

} // namespace scenebuilder
