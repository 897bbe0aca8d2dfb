#include "extensions/Particle3D/PA/system/PATechniqueTranslator.h"

#include <string>

#include "base/fwLog.h"
#include "extensions/Particle3D/PA/script/PAMaterial.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

namespace {

// Every record of a quota is made when the effect is first prepared, and each
// emitted technique carries pools of its own, so a script (which may come with
// a content update) must not be able to ask for more than a game can hold.
// The renders draw at most 16,384 quads anyway.
constexpr unsigned int kMaxVisualParticleQuota = 65536;
constexpr unsigned int kMaxEmittedEmitterQuota = 1024;
constexpr unsigned int kMaxEmittedTechniqueQuota = 64;

unsigned int boundedQuota(const std::string& key, unsigned int count, unsigned int most)
{
    if (count > most) {
        log("PATechniqueTranslator: %s %u is more than %u; %u is used", key.c_str(), count, most, most);
        return most;
    }
    return count;
}

// Keywords a technique accepts without effect.
bool isIgnored(const std::string& key)
{
    static const char* const ignored[] = {
        "emitted_affector_quota",
        "emitted_system_quota",
        "lod_index",
        "spatial_hashing_cell_dimension",
        "spatial_hashing_cell_overlap",
        "spatial_hashtable_size",
        "spatial_hashing_update_interval",
        "use_alias",
    };
    for (const char* word : ignored) {
        if (key == word) {
            return true;
        }
    }
    return false;
}

} // namespace

void PATechniqueTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (!node || node->type != PAAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    PAParticleSystem3D* technique = PAParticleSystem3D::create();
    _technique = technique;
    if (node->parent && node->parent->context) {
        static_cast<PAParticleSystem3D*>(node->parent->context)->addChild(technique);
    }
    technique->setName(object->name);
    object->context = technique;

    for (PAAbstractNode* child : object->children) {
        if (child->type == PAAbstractNodeType::OBJECT) {
            processNode(compiler, child);
            continue;
        }
        if (child->type != PAAbstractNodeType::PROPERTY) {
            errorUnexpectedToken(compiler, child);
            continue;
        }
        auto* prop = static_cast<PAPropertyAbstractNode*>(child);
        const std::string& key = prop->name;
        const PAAbstractNode* first = prop->values.empty() ? nullptr : prop->values.front();
        auto readReal = [&](float* value) {
            return first && passValidateProperty(compiler, prop, key, PAValidateType::REAL) && getFloat(*first, value);
        };
        auto readUInt = [&](unsigned int* value) {
            return first && passValidateProperty(compiler, prop, key, PAValidateType::UINT) && getUInt(*first, value);
        };
        auto readBool = [&](bool* value) {
            return first && passValidateProperty(compiler, prop, key, PAValidateType::BOOL) &&
                   getBoolean(*first, value);
        };
        bool flag = false;
        unsigned int count = 0;
        float real = 0.0f;
        if (key == "enabled") {
            if (readBool(&flag)) {
                technique->setEnabled(flag);
            }
        } else if (key == "position") {
            Vec3 position;
            if (passValidateProperty(compiler, prop, key, PAValidateType::VECTOR3) &&
                getVector3(prop->values.begin(), prop->values.end(), &position, 3)) {
                technique->setPosition3D(position);
            }
        } else if (key == "keep_local") {
            if (readBool(&flag)) {
                technique->setKeepLocal(flag);
            }
        } else if (key == "visual_particle_quota") {
            if (readUInt(&count)) {
                technique->setParticleQuota(boundedQuota(key, count, kMaxVisualParticleQuota));
            }
        } else if (key == "emitted_emitter_quota") {
            if (readUInt(&count)) {
                technique->setEmittedEmitterQuota(boundedQuota(key, count, kMaxEmittedEmitterQuota));
            }
        } else if (key == "emitted_technique_quota") {
            if (readUInt(&count)) {
                technique->setEmittedSystemQuota(boundedQuota(key, count, kMaxEmittedTechniqueQuota));
            }
        } else if (key == "material") {
            std::string name;
            if (first && passValidateProperty(compiler, prop, key, PAValidateType::STRING) &&
                getString(*first, &name)) {
                technique->setMaterialName(name);
                if (const PAMaterial* material = PAMaterialLibrary::getInstance()->findMaterial(name)) {
                    technique->setBlendFunc(material->getBlendFunc());
                }
            }
        } else if (key == "default_particle_width") {
            if (readReal(&real)) {
                technique->setDefaultWidth(real);
            }
        } else if (key == "default_particle_height") {
            if (readReal(&real)) {
                technique->setDefaultHeight(real);
            }
        } else if (key == "default_particle_depth") {
            if (readReal(&real)) {
                technique->setDefaultDepth(real);
            }
        } else if (key == "max_velocity") {
            if (readReal(&real)) {
                technique->setMaxVelocity(real);
            }
        } else if (!isIgnored(key)) {
            errorUnexpectedProperty(compiler, prop);
        }
    }
}

} // namespace fw
