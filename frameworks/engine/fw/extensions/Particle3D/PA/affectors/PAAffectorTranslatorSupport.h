// What the affector types and their translators share: the uniform draws
// the rules use and owned dynamic attributes (both from the components'
// shared helpers), and the translators' readers, which answer false when a
// value does not pass its check so the property counts as unread.
#pragma once

#include <initializer_list>

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/script/PADynamicAttributeTranslator.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw::affector_support {

using pa_component::cloneAttribute;
using pa_component::cUnit;
using pa_component::engineUnit;
using pa_component::fixedAttribute;
using pa_component::replaceAttribute;
using shape_translation::ChoiceRow;
using shape_translation::readBool;
using shape_translation::readChoice;
using shape_translation::readFixed;
using shape_translation::readReal;
using shape_translation::readSetting;
using shape_translation::readSettings;
using shape_translation::readVector3;
using shape_translation::SettingRow;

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
