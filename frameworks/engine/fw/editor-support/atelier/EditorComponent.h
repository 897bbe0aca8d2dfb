// What the studio's components share: each one names itself by its class's
// COMPONENT_NAME, create() makes an initialised one, and the object factory,
// which knows the class by name, makes a new one through createInstance.
#pragma once

#include "2d/Component.h"
#include "base/fwCreate.h"

namespace fw {
class Ref;
}

namespace atelier {

// Kind derives from EditorComponent<Kind, ...> and defines COMPONENT_NAME;
// Interfaces are further bases the kind implements.
template <class Kind, class... Interfaces>
class EditorComponent : public fw::Component, public Interfaces... {
public:
    static Kind* create() { return fw::createInitialized<Kind>(&Kind::init); }
    static fw::Ref* createInstance() { return create(); }

protected:
    EditorComponent() { _name = Kind::COMPONENT_NAME; }
};

} // namespace atelier
