// What the effect's components (emitters, affectors, renders) share without
// state: their create()'s naming, their copies' settings, a whole turn, the
// two uniform draws their rules use, and the owned dynamic attributes they
// hold, make, replace and copy.
#pragma once

#include <cstdlib>
#include <string>

#include "base/RandomHelper.h"
#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "math/Vec3.h"

namespace fw::pa_component {

// fresh named typeName and autoreleased, for a component type's create();
// null stays null.
template <class Component>
Component* autoreleasedOfType(Component* fresh, const char* typeName)
{
    if (fresh) {
        fresh->setTypeName(typeName);
    }
    return autoreleased(fresh);
}

// A fresh component of original's type with original's settings, as a
// component type's clone() makes it; null when none can be made.
template <class Component>
Component* copyOf(Component* original)
{
    Component* copy = Component::create();
    if (copy) {
        original->copyInto(copy);
    }
    return copy;
}

// Gives to, a component of from's own type, from's values of the listed
// members: what a copyInto adds after its base class has copied its own.
template <class Component, class Target, class... Members>
void copyMembers(const Component* from, Target* to, Members... members)
{
    auto* target = static_cast<Component*>(to);
    ((target->*members = from->*members), ...);
}

// A setting kept in slot and handed on through set to target, when there
// is one to take it.
template <class T, class Target, class Arg>
void keepAndForward(T& slot, const T& value, Target* target, void (Target::*set)(Arg))
{
    slot = value;
    if (target) {
        (target->*set)(value);
    }
}

// Moves particle by delta, how far its owner moved, when the owner keeps
// its particles local; true when it did, and for no particle at all.
template <class Particle>
bool moveWithOwner(Particle* particle, bool keepLocal, const Vec3& delta)
{
    if (!particle) {
        return true;
    }
    if (!keepLocal) {
        return false;
    }
    particle->position += delta;
    return true;
}

// name as a folder beside the one holding the file at path (an effect's
// scripts sit next to its materials and textures); name alone when path
// names no such folder.
inline std::string siblingFolderOf(const std::string& path, const char* name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return name;
    }
    const std::string folder = path.substr(0, slash);
    const size_t parentSlash = folder.rfind('/');
    if (parentSlash == std::string::npos) {
        return name;
    }
    return folder.substr(0, parentSlash + 1) + name;
}

// A whole turn in radians, for the rules that run along a circle or a wave.
constexpr double kTwoPi = 6.283185307179586;

// rand () scaled into [0, 1), from the C library's generator.
inline float cUnit()
{
    return static_cast<float>(std::rand() * (1.0 / 2147483648.0));
}

// The engine generator's next 32-bit output scaled into [0, 1).
inline double engineUnit()
{
    return static_cast<double>(RandomHelper::getEngine()()) * (1.0 / 4294967296.0);
}

// A new constant attribute; the caller owns it.
inline PADynamicAttribute* fixedAttribute(float value)
{
    auto* attribute = new PADynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// Puts attribute in slot, deleting the one it replaces.
inline void replaceAttribute(PADynamicAttribute*& slot, PADynamicAttribute* attribute)
{
    if (slot != attribute) {
        delete slot;
        slot = attribute;
    }
}

// A copy of attribute for another owner, or null for none.
inline PADynamicAttribute* cloneAttribute(PADynamicAttribute* attribute)
{
    return attribute ? attribute->clone() : nullptr;
}

} // namespace fw::pa_component
