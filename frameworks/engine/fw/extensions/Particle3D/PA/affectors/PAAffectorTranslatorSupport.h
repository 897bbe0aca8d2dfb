// What the affector types and their translators share: the affector a
// property belongs to (its section's context), the uniform draws the rules
// use, owned dynamic attributes, and the translators' readers, which
// answer false when a value does not pass its check so the property counts
// as unread.
#pragma once

#include <cstdlib>

#include "base/RandomHelper.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/script/PADynamicAttributeTranslator.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"

namespace fw::affector_support {

using shape_translation::isAny;
using shape_translation::readBool;
using shape_translation::readReal;
using shape_translation::readVector3;

// The affector of the section that holds node, or null.
template <class Affector>
Affector* affectorOf(PAAbstractNode* node)
{
    return node && node->parent && node->parent->context ? static_cast<Affector*>(node->parent->context) : nullptr;
}

// The property node is, or null when it is a section.
inline PAPropertyAbstractNode* propertyOf(PAAbstractNode* node)
{
    return node && node->type == PAAbstractNodeType::PROPERTY ? static_cast<PAPropertyAbstractNode*>(node) : nullptr;
}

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

// The section node is, or null when it is not one.
inline PAObjectAbstractNode* sectionOf(PAAbstractNode* node)
{
    return node && node->type == PAAbstractNodeType::OBJECT ? static_cast<PAObjectAbstractNode*>(node) : nullptr;
}

} // namespace fw::affector_support
