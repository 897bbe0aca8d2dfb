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
using shape_translation::ReaderRow;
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

// When node is a nested attribute section of an Owner's section that one of
// rows names: the attribute it makes, handed to the owner through the first
// such row's setter. True when it made one.
template <class Owner, class... Targets>
bool readAttributeSettings(PAScriptCompiler* compiler, PAAbstractNode* node,
                           const SettingRow<Targets, PADynamicAttribute*>&... rows)
{
    auto* owner = sectionOwnerOf<Owner>(node);
    PAObjectAbstractNode* section = sectionOf(node);
    if (!owner || !section) {
        return false;
    }
    bool made = false;
    auto readRow = [&](const auto& row) {
        if (!PAScriptTranslator::isAny(section->className, row.names)) {
            return false;
        }
        if (PADynamicAttribute* attribute = readAttributeSection(compiler, section)) {
            (owner->*row.set)(attribute);
            made = true;
        }
        return true;
    };
    static_cast<void>((readRow(rows) || ...));
    return made;
}

// As readAttributeSettings, for an owner with one such setting.
template <class Owner, class Target>
bool readAttributeSetting(PAScriptCompiler* compiler, PAAbstractNode* node, std::initializer_list<const char*> names,
                          void (Target::*set)(PADynamicAttribute*))
{
    return readAttributeSettings<Owner>(compiler, node, SettingRow<Target, PADynamicAttribute*>{names, set});
}

} // namespace fw::affector_support
