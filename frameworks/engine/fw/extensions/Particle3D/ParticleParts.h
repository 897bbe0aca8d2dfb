// How a particle system keeps a list of its parts (affectors, emitters,
// observers, behaviour templates, listeners): each part once, in the order
// added; the counted ones retained while listed.
#pragma once

#include <algorithm>
#include <vector>

namespace fw::particle_parts {

template <class T>
bool holds(const std::vector<T*>& list, const T* part)
{
    return std::find(list.begin(), list.end(), part) != list.end();
}

// Appends part unless it is null or already listed; true when it was.
template <class T>
bool addOnce(std::vector<T*>& list, T* part)
{
    if (!part || holds(list, part)) {
        return false;
    }
    list.push_back(part);
    return true;
}

// addOnce for a counted part, which the list then retains.
template <class T>
bool addRetained(std::vector<T*>& list, T* part)
{
    if (!addOnce(list, part)) {
        return false;
    }
    part->retain();
    return true;
}

// Empties the list before releasing, so a part freed on the way finds the
// list already clear.
template <class T>
void releaseAll(std::vector<T*>& list)
{
    std::vector<T*> parts;
    parts.swap(list);
    for (T* part : parts) {
        part->release();
    }
}

// Puts part in a single-part slot of system: retained and pointed back at
// system, the part it replaces released.
template <class T, class System>
void replaceRetained(T*& slot, T* part, System* system)
{
    if (part == slot) {
        return;
    }
    if (part) {
        part->retain();
        part->setParticleSystem3D(system);
    }
    if (slot) {
        slot->release();
    }
    slot = part;
}

} // namespace fw::particle_parts
