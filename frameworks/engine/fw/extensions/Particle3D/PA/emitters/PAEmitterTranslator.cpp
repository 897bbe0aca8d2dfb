#include "extensions/Particle3D/PA/emitters/PAEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAEmitterRegistry.h"
#include "extensions/Particle3D/PA/script/PADynamicAttributeTranslator.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

namespace {

using Setter = void (PAEmitter::*)(PADynamicAttribute*);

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

const DynamicSetting* dynamicSetting(const std::string& keyword)
{
    for (const DynamicSetting& setting : kDynamicSettings) {
        if (keyword == setting.keyword) {
            return &setting;
        }
    }
    return nullptr;
}

} // namespace

void PAEmitterTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const PAEmitterRegistry& registry = *PAEmitterRegistry::getInstance();
    PAEmitter* emitter = makeSectionComponent<PAParticleSystem3D>(object, registry, &PAEmitterRegistry::createEmitter,
                                                                  &PAEmitter::setTypeName,
                                                                  &PAParticleSystem3D::addEmitter, &PAEmitter::setName);
    if (!emitter) {
        return;
    }
    _emitter = emitter;

    // The shared translator may be re-entered through processNode: each
    // child finds its emitter again.
    translateComponentChildren(
        compiler, object, registry.getTranslator(object->name),
        [&](PAObjectAbstractNode* section) {
            _emitter = emitter;
            return translateCommonObject(compiler, section);
        },
        [&](PAPropertyAbstractNode* prop) {
            _emitter = emitter;
            return translateCommonProperty(compiler, prop);
        });
    _emitter = nullptr;
}

bool PAEmitterTranslator::translateCommonObject(PAScriptCompiler* compiler, PAObjectAbstractNode* child)
{
    if (child->className == "camera_dependency") {
        return true;
    }
    const DynamicSetting* setting = dynamicSetting(child->className);
    if (!setting) {
        return false;
    }
    PADynamicAttributeTranslator attributeTranslator;
    attributeTranslator.translate(compiler, child);
    auto* attribute = static_cast<PADynamicAttribute*>(child->context);
    // The compiled tree outlives this emitter: it keeps no pointer to what
    // the emitter now owns.
    child->context = nullptr;
    (_emitter->*setting->setter)(attribute);
    return true;
}

bool PAEmitterTranslator::translateCommonProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop)
{
    const std::string& key = prop->name;
    PAEmitter* emitter = _emitter;
    auto valid = [&](PAValidateType type) { return passValidateProperty(compiler, prop, key, type); };
    const auto begin = prop->values.begin();
    const auto end = prop->values.end();

    if (const DynamicSetting* setting = dynamicSetting(key)) {
        float value = 0.0f;
        if (valid(PAValidateType::REAL) && getFloat(*prop->values.front(), &value)) {
            (emitter->*setting->setter)(pa_component::fixedAttribute(value));
        }
        return true;
    }
    if (isAny(key, {"enabled", "auto_direction", "keep_local", "force_emission"})) {
        bool value = false;
        if (valid(PAValidateType::BOOL) && getBoolean(*prop->values.front(), &value)) {
            if (key == "enabled") {
                emitter->setEnabled(value);
            } else if (key == "auto_direction") {
                emitter->setAutoDirection(value);
            } else if (key == "keep_local") {
                emitter->setKeepLocal(value);
            } else {
                emitter->setForceEmission(value);
            }
        }
        return true;
    }
    if (isAny(key, {"position", "direction"})) {
        Vec3 value;
        if (valid(PAValidateType::VECTOR3) && getVector3(begin, end, &value)) {
            key == "position" ? emitter->setPosition(value) : emitter->setParticleDirection(value);
        }
        return true;
    }
    if (isAny(key, {"orientation", "start_orientation_range", "range_start_orientation", "end_orientation_range",
                    "range_end_orientation"})) {
        Quaternion value;
        if (valid(PAValidateType::QUATERNION) && getQuaternion(begin, end, &value)) {
            if (key == "orientation") {
                emitter->setParticleOrientation(value);
            } else if (key == "start_orientation_range" || key == "range_start_orientation") {
                emitter->setOrientationRangeStart(value);
            } else {
                emitter->setOrientationRangeEnd(value);
            }
        }
        return true;
    }
    if (isAny(key, {"start_texture_coords_range", "start_texture_coords", "end_texture_coords_range",
                    "end_texture_coords", "texture_coords"})) {
        unsigned int value = 0;
        if (valid(PAValidateType::UINT) && getUInt(*prop->values.front(), &value)) {
            const auto index = static_cast<unsigned short>(value & 0xFFFFu);
            if (key == "texture_coords") {
                emitter->setParticleTextureCoords(index);
            } else if (key.compare(0, 6, "start_") == 0) {
                emitter->setTextureCoordsRangeStart(index);
            } else {
                emitter->setTextureCoordsRangeEnd(index);
            }
        }
        return true;
    }
    if (isAny(key, {"start_colour_range", "end_colour_range", "colour"})) {
        Vec4 value;
        if (valid(PAValidateType::COLOUR) && getVector4(begin, end, &value)) {
            if (key == "colour") {
                emitter->setParticleColour(value);
            } else if (key == "start_colour_range") {
                emitter->setColourRangeStart(value);
            } else {
                emitter->setColourRangeEnd(value);
            }
        }
        return true;
    }
    if (key == "emits") {
        if (!passValidatePropertyNumberOfValuesRange(compiler, prop, key, 1, 2)) {
            return true;
        }
        std::string kind;
        if (getString(*prop->values.front(), &kind)) {
            static constexpr struct {
                const char* word;
                PAEmitter::EmitsType type;
            } kKinds[] = {
                {"visual_particle", PAEmitter::EmitsType::VisualParticle},
                {"technique_particle", PAEmitter::EmitsType::Technique},
                {"emitter_particle", PAEmitter::EmitsType::Emitter},
                {"affector_particle", PAEmitter::EmitsType::Affector},
                {"system_particle", PAEmitter::EmitsType::System},
            };
            for (const auto& entry : kKinds) {
                if (kind == entry.word) {
                    emitter->setEmitsType(entry.type);
                }
            }
        }
        std::string emitsName;
        if (prop->values.size() == 2 && getString(*prop->values.back(), &emitsName)) {
            emitter->setEmitsName(emitsName);
        }
        return true;
    }
    return false;
}

} // namespace fw
