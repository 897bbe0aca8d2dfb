// What the affector types and their translators share: the property a node
// is, the uniform draws the rules use and owned dynamic attributes (both
// from the components' shared helpers), and the translators' readers, which
// answer false when a value does not pass its check so the property counts
// as unread.
#pragma once

#include <initializer_list>
#include <optional>
#include <type_traits>

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/script/PADynamicAttributeTranslator.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw::affector_support {

using pa_component::cloneAttribute;
using pa_component::cUnit;
using pa_component::engineUnit;
using pa_component::fixedAttribute;
using pa_component::replaceAttribute;
using shape_translation::readBool;
using shape_translation::readReal;
using shape_translation::readVector3;

// The property node is, or null when it is a section.
inline PAPropertyAbstractNode* propertyOf(PAAbstractNode* node)
{
    return node && node->type == PAAbstractNodeType::PROPERTY ? static_cast<PAPropertyAbstractNode*>(node) : nullptr;
}

// The one real of prop as a new constant attribute the caller owns, or null
// when the value does not pass its check.
inline PADynamicAttribute* readFixed(PAScriptTranslator& translator, PAScriptCompiler* compiler,
                                     PAPropertyAbstractNode* prop)
{
    float value = 0.0f;
    return readReal(translator, compiler, prop, &value) ? fixedAttribute(value) : nullptr;
}

// The attribute a nested attribute section makes, handed to the caller
// (the compiled tree keeps no pointer to it), or null when it made none.
inline PADynamicAttribute* readAttributeSection(PAScriptCompiler* compiler, PAObjectAbstractNode* section)
{
    PADynamicAttributeTranslator translator;
    translator.translate(compiler, section);
    auto* attribute = static_cast<PADynamicAttribute*>(section->context);
    section->context = nullptr;
    return attribute;
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      float* value)
{
    return readReal(translator, compiler, prop, value);
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      bool* value)
{
    return readBool(translator, compiler, prop, value);
}

inline bool readValue(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                      Vec3* value)
{
    return readVector3(translator, compiler, prop, value);
}

// When prop is named one of names: reads its value (the kind set takes; a
// dynamic attribute reads as a constant one) and hands it to owner through
// set, answering whether it read. Otherwise answers nothing, so the caller
// tries its next setting.
template <class Owner, class Target, class Value>
std::optional<bool> readSetting(PAScriptTranslator& translator, PAScriptCompiler* compiler,
                                PAPropertyAbstractNode* prop, std::initializer_list<const char*> names, Owner* owner,
                                void (Target::*set)(Value))
{
    if (!PAScriptTranslator::isAny(prop->name, names)) {
        return std::nullopt;
    }
    using Stored = std::remove_cv_t<std::remove_reference_t<Value>>;
    if constexpr (std::is_same_v<Stored, PADynamicAttribute*>) {
        PADynamicAttribute* attribute = readFixed(translator, compiler, prop);
        if (!attribute) {
            return false;
        }
        (owner->*set)(attribute);
    } else {
        Stored value{};
        if (!readValue(translator, compiler, prop, &value)) {
            return false;
        }
        (owner->*set)(value);
    }
    return true;
}

// The section node is, or null when it is not one.
inline PAObjectAbstractNode* sectionOf(PAAbstractNode* node)
{
    return node && node->type == PAAbstractNodeType::OBJECT ? static_cast<PAObjectAbstractNode*>(node) : nullptr;
}

// When node is a nested attribute section named one of names in an Owner's
// section: the attribute it makes, handed to the owner through set. True
// when it made one.
template <class Owner, class Target>
bool readAttributeSetting(PAScriptCompiler* compiler, PAAbstractNode* node, std::initializer_list<const char*> names,
                          void (Target::*set)(PADynamicAttribute*))
{
    auto* owner = sectionOwnerOf<Owner>(node);
    PAObjectAbstractNode* section = sectionOf(node);
    if (!owner || !section || !PAScriptTranslator::isAny(section->className, names)) {
        return false;
    }
    PADynamicAttribute* attribute = readAttributeSection(compiler, section);
    if (!attribute) {
        return false;
    }
    (owner->*set)(attribute);
    return true;
}

} // namespace fw::affector_support
