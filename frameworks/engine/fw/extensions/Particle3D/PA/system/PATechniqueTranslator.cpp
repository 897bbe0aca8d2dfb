/*
 * Builds one new particle system for each technique object in a script and hangs it under the
 * system its parent node carries as context. Each property is tried in turn as a plain setting, a
 * quota, the material and an ignored keyword; what none of these accepts is reported as an error.
 * Nested objects go to processNode once the technique is stored as this node's context. Quotas are
 * cut to fixed limits before they reach the technique.
 */
#include "extensions/Particle3D/PA/system/PATechniqueTranslator.h"

#include <string>

#include "base/fwLog.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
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

// A count equal to the limit passes unchanged and only a larger one is logged and cut: for visual
// particles 65536 stays 65536, while 70000 becomes 65536.
unsigned int boundedQuota(const std::string& key, unsigned int count, unsigned int most)
{
    if (count > most) {
        log("PATechniqueTranslator: %s %u is more than %u; %u is used", key.c_str(), count, most, most);
        return most;
    }
    return count;
}

// A quota a technique takes, and the most a script may ask for.
struct TechniqueQuota {
    const char* keyword;
    // The setter is held as a member pointer, so a single branch in translate can serve each row
    // of the table.
    void (PAParticleSystem3D::*set)(unsigned int);
    unsigned int most;
};

const TechniqueQuota* techniqueQuota(const std::string& key)
{
    // The table is static, so the row pointer handed out stays valid after the call. Keys must
    // match exactly, and null tells translate to go on to its next case.
    static const TechniqueQuota quotas[] = {
        {"visual_particle_quota", &PAParticleSystem3D::setParticleQuota, kMaxVisualParticleQuota},
        {"emitted_emitter_quota", &PAParticleSystem3D::setEmittedEmitterQuota, kMaxEmittedEmitterQuota},
        {"emitted_technique_quota", &PAParticleSystem3D::setEmittedSystemQuota, kMaxEmittedTechniqueQuota},
    };
    for (const TechniqueQuota& quota : quotas) {
        if (key == quota.keyword) {
            return &quota;
        }
    }
    return nullptr;
}

// Keywords a technique accepts without effect.
bool isIgnored(const std::string& key)
{
    // The word emitted_system_quota has no effect here; the setter named setEmittedSystemQuota is
    // reached through emitted_technique_quota instead.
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
    // The cast is not checked at run time, so a context set on a technique's parent node has to be
    // a PAParticleSystem3D. Without a parent or a context the technique is still made and filled,
    // but is added to no system here.
    if (node->parent && node->parent->context) {
        static_cast<PAParticleSystem3D*>(node->parent->context)->addChild(technique);
    }
    technique->setName(object->name);
    // Stored before the loop, so that nested sections can reach the technique through their parent
    // node while they are translated.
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
        using shape_translation::takeSetting;
        // The chain stops at the first call that returns true, and the property is then finished
        // with. Only a property that none of these calls takes goes on to the quotas, the material
        // and the ignored words.
        if (takeSetting(*this, compiler, prop, {"enabled"}, technique, &PAParticleSystem3D::setEnabled) ||
            takeSetting(*this, compiler, prop, {"position"}, technique, &PAParticleSystem3D::setPosition3D) ||
            takeSetting(*this, compiler, prop, {"keep_local"}, technique, &PAParticleSystem3D::setKeepLocal) ||
            takeSetting(*this, compiler, prop, {"default_particle_width"}, technique,
                        &PAParticleSystem3D::setDefaultWidth) ||
            takeSetting(*this, compiler, prop, {"default_particle_height"}, technique,
                        &PAParticleSystem3D::setDefaultHeight) ||
            takeSetting(*this, compiler, prop, {"default_particle_depth"}, technique,
                        &PAParticleSystem3D::setDefaultDepth) ||
            takeSetting(*this, compiler, prop, {"max_velocity"}, technique, &PAParticleSystem3D::setMaxVelocity)) {
            continue;
        }
        if (const TechniqueQuota* quota = techniqueQuota(key)) {
            unsigned int count = 0;
            if (passValidateProperty(compiler, prop, key, PAValidateType::UINT) && getUInt(*first, &count)) {
                (technique->*quota->set)(boundedQuota(key, count, quota->most));
            }
        } else if (key == "material") {
            std::string name;
            if (first && passValidateProperty(compiler, prop, key, PAValidateType::STRING) &&
                getString(*first, &name)) {
                // The name is kept even when the library has no such material; the blend function
                // is replaced only when one is found.
                technique->setMaterialName(name);
                if (const PAMaterial* material = PAMaterialLibrary::getInstance()->findMaterial(name)) {
                    technique->setBlendFunc(material->getBlendFunc());
                }
            }
        } else if (!isIgnored(key)) {
            // Reporting does not end the translation: the loop goes on with the next child.
            errorUnexpectedProperty(compiler, prop);
        }
    }
}

} // namespace fw
