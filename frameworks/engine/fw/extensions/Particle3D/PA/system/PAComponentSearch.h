// Finds a component by name for the event handlers: first in the technique
// itself, then in its sibling techniques (the other technique children of
// the effect that holds it), never deeper.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw::component_search {

// lookup(technique, name) answers the technique's own component or null;
// where, when given, receives the technique the component was found in.
template <class Component, class Lookup>
Component* find(PAParticleSystem3D* system, const std::string& name, Lookup lookup,
                PAParticleSystem3D** where = nullptr)
{
    if (!system) {
        return nullptr;
    }
    if (Component* own = lookup(system, name)) {
        if (where) {
            *where = system;
        }
        return own;
    }
    PAParticleSystem3D* parent = system->getParentParticleSystem();
    if (!parent) {
        return nullptr;
    }
    for (Node* child : parent->getChildren()) {
        auto* technique = dynamic_cast<PAParticleSystem3D*>(child);
        if (!technique) {
            continue;
        }
        if (Component* found = lookup(technique, name)) {
            if (where) {
                *where = technique;
            }
            return found;
        }
    }
    return nullptr;
}

inline PAEmitter* findEmitter(PAParticleSystem3D* system, const std::string& name, PAParticleSystem3D** where = nullptr)
{
    return find<PAEmitter>(
        system, name, [](PAParticleSystem3D* s, const std::string& n) { return s->getEmitter(n); }, where);
}

inline PAAffector* findAffector(PAParticleSystem3D* system, const std::string& name)
{
    return find<PAAffector>(system, name,
                            [](PAParticleSystem3D* s, const std::string& n) { return s->getAffector(n); });
}

inline PAObserver* findObserver(PAParticleSystem3D* system, const std::string& name)
{
    return find<PAObserver>(system, name,
                            [](PAParticleSystem3D* s, const std::string& n) { return s->getObserver(n); });
}

} // namespace fw::component_search
