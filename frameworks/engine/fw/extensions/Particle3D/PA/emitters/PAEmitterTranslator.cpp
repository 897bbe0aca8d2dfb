/*
 * Builds an emitter from its script section and applies the settings shared by the emitter types.
 * translate creates the emitter, then walks the section's children and passes nested sections to
 * translateCommonObject and plain properties to translateCommonProperty, along with the type's own
 * translator. Both look the keyword up in one table of dynamic settings, so a setting can be
 * written in either form and ends in the same setter. The emitter being filled travels in
 * _emitter, which is set again before each child and cleared at the end.
 */
#include "extensions/Particle3D/PA/emitters/PAEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAEmitterRegistry.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/script/PADynamicAttributeTranslator.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

namespace {

using Setter = void (PAEmitter::*)(PADynamicAttribute*);

// Pairs a script word with the setter it feeds. The setters take ownership of the attribute, so
// whoever calls one must not delete or reuse the pointer afterwards.
struct DynamicSetting {
    const char* keyword;
    Setter setter;
};

// The settings that take a dynamic attribute, as a plain number or as a
// nested section.
constexpr DynamicSetting kDynamicSettings[] = {
    {"emission_rate", &PAEmitter::setDynEmissionRate},
    {"time_to_live", &PAEmitter::setDynTotalTimeToLive},
    {"mass", &PAEmitter::setDynParticleMass},
    {"velocity", &PAEmitter::setDynVelocity},
    {"duration", &PAEmitter::setDynDuration},
    {"repeat_delay", &PAEmitter::setDynRepeatDelay},
    {"angle", &PAEmitter::setDynAngle},
    {"all_particle_dimensions", &PAEmitter::setDynAllDimensions},
    {"particle_width", &PAEmitter::setDynWidth},
    {"particle_height", &PAEmitter::setDynHeight},
    {"particle_depth", &PAEmitter::setDynDepth},
};

// Finds the row by exact, case-sensitive comparison. The result points into the constant table, so
// it stays valid and needs no freeing; null means the word is not a dynamic setting and the caller
// must try something else.
const DynamicSetting* dynamicSetting(const std::string& keyword)
{
    for (const DynamicSetting& setting : kDynamicSettings) {
        if (keyword == setting.keyword) {
            return &setting;
        }
    }
    return nullptr;
}

// What the emitter emits, a kind word and, for the kinds that are named
// parts of the system, that part's name.
bool readEmits(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
               PAEmitter* emitter)
{
    // The count is checked first because values.front() below needs at least one value. A wrong
    // count still returns true: the keyword was recognised, and the emitter keeps what it had.
    if (!translator.passValidatePropertyNumberOfValuesRange(compiler, prop, prop->name, 1, 2)) {
        return true;
    }
    std::string kind;
    if (PAScriptTranslator::getString(*prop->values.front(), &kind)) {
        static constexpr shape_translation::WordChoice<PAEmitter::EmitsType> kKinds[] = {
            {"visual_particle", PAEmitter::EmitsType::VisualParticle},
            {"technique_particle", PAEmitter::EmitsType::Technique},
            {"emitter_particle", PAEmitter::EmitsType::Emitter},
            {"affector_particle", PAEmitter::EmitsType::Affector},
            {"system_particle", PAEmitter::EmitsType::System},
        };
        // A word that matches no row leaves the emits type unchanged. The name below is read
        // independently of whether this word matched.
        for (const auto& choice : kKinds) {
            if (kind == choice.word) {
                emitter->setEmitsType(choice.value);
            }
        }
    }
    std::string emitsName;
    // With the values emitter_particle and sparks, the type becomes Emitter and the name sparks.
    // Only the name is stored here; the emitter resolves it to an entity later, in prepareEmitter.
    // With a single value any earlier name stays.
    if (prop->values.size() == 2 && PAScriptTranslator::getString(*prop->values.back(), &emitsName)) {
        emitter->setEmitsName(emitsName);
    }
    return true;
}

} // namespace

void PAEmitterTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The cast is unchecked, so the node passed in must be an object section.
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const PAEmitterRegistry& registry = *PAEmitterRegistry::getInstance();
    PAEmitter* emitter = makeSectionComponent<PAParticleSystem3D>(object, registry, &PAEmitterRegistry::createEmitter,
                                                                  &PAEmitter::setTypeName,
                                                                  &PAParticleSystem3D::addEmitter, &PAEmitter::setName);
    // Without an emitter there is nothing to apply settings to, so the section's children are not
    // read.
    if (!emitter) {
        return;
    }
    _emitter = emitter;

    // The shared translator may be re-entered through processNode: each
    // child finds its emitter again.
    translateComponentChildren(
        compiler, object, registry.getTranslator(object->name),
        [&](PAObjectAbstractNode* section) {
            // The captured local still names this section's emitter even if a nested translate
            // call has changed or cleared the member.
            _emitter = emitter;
            return translateCommonObject(compiler, section);
        },
        [&](PAPropertyAbstractNode* prop) {
            _emitter = emitter;
            return translateCommonProperty(compiler, prop);
        });
    // Cleared so that the shared translator holds no pointer to an emitter it does not own once
    // the section is done.
    _emitter = nullptr;
}

bool PAEmitterTranslator::translateCommonObject(PAScriptCompiler* compiler, PAObjectAbstractNode* child)
{
    // Reported as handled although nothing in the section is applied to the emitter.
    if (child->className == "camera_dependency") {
        return true;
    }
    // The section form: the class word of the child, such as emission_rate, selects the setter,
    // and the section's body describes the attribute.
    const DynamicSetting* setting = dynamicSetting(child->className);
    if (!setting) {
        return false;
    }
    PADynamicAttributeTranslator attributeTranslator;
    attributeTranslator.translate(compiler, child);
    // The attribute translator leaves its result in the child's context. The pointer is taken out
    // before the setter runs, so that ownership passes to the emitter alone.
    auto* attribute = static_cast<PADynamicAttribute*>(child->context);
    // The compiled tree outlives this emitter: it keeps no pointer to what
    // the emitter now owns.
    child->context = nullptr;
    (_emitter->*setting->setter)(attribute);
    return true;
}

bool PAEmitterTranslator::translateCommonProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop)
{
    // Every one of these counts as read, whether or not its value does.
    PAEmitter* emitter = _emitter;
    // The plain number form, tried before the ordinary rows. When the value cannot be read,
    // readFixed returns null and the setter is skipped, so the emitter keeps its present
    // attribute; the keyword still counts as handled.
    if (const DynamicSetting* setting = dynamicSetting(prop->name)) {
        if (PADynamicAttribute* attribute = shape_translation::readFixed(*this, compiler, prop)) {
            (emitter->*setting->setter)(attribute);
        }
        return true;
    }
    using shape_translation::SettingRow;
    // Each row ties one or more spellings of a keyword to a setter; where two are listed, both
    // reach the same one. An empty result means that no row took the keyword, and the false
    // returned then marks it as not shared by all emitters.
    return shape_translation::readRows(
               *this, compiler, prop, emitter, SettingRow{{"enabled"}, &PAEmitter::setEnabled},
               SettingRow{{"auto_direction"}, &PAEmitter::setAutoDirection},
               SettingRow{{"keep_local"}, &PAEmitter::setKeepLocal},
               SettingRow{{"force_emission"}, &PAEmitter::setForceEmission},
               SettingRow{{"position"}, &PAEmitter::setPosition},
               SettingRow{{"direction"}, &PAEmitter::setParticleDirection},
               SettingRow{{"orientation"}, &PAEmitter::setParticleOrientation},
               SettingRow{{"start_orientation_range", "range_start_orientation"}, &PAEmitter::setOrientationRangeStart},
               SettingRow{{"end_orientation_range", "range_end_orientation"}, &PAEmitter::setOrientationRangeEnd},
               SettingRow{{"texture_coords"}, &PAEmitter::setParticleTextureCoords},
               SettingRow{{"start_texture_coords_range", "start_texture_coords"},
                          &PAEmitter::setTextureCoordsRangeStart},
               SettingRow{{"end_texture_coords_range", "end_texture_coords"}, &PAEmitter::setTextureCoordsRangeEnd},
               SettingRow{{"colour"}, &PAEmitter::setParticleColour},
               SettingRow{{"start_colour_range"}, &PAEmitter::setColourRangeStart},
               SettingRow{{"end_colour_range"}, &PAEmitter::setColourRangeEnd},
               shape_translation::ReaderRow<PAEmitter>{{"emits"}, &readEmits})
        .has_value();
}

} // namespace fw
