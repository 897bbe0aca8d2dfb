#include "extensions/Particle3D/PA/affectors/PATextureAnimatorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PATextureAnimator.h"

namespace fw {

using namespace affector_support;

bool PATextureAnimatorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [affector, prop] = sectionPropertyOf<PATextureAnimator>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    if (auto read = readSetting(*this, compiler, prop, {"time_step", "time_step_animation"}, affector,
                                &PATextureAnimator::setAnimationTimeStep)) {
        return *read;
    }
    const bool start = isAny(key, {"start_texture_coords_range", "texture_coords_start"});
    if (start || isAny(key, {"end_texture_coords_range", "texture_coords_end"})) {
        unsigned int value = 0;
        if (!passValidateProperty(compiler, prop, key, PAValidateType::UINT) ||
            !getUInt(*prop->values.front(), &value)) {
            return false;
        }
        // Frames are 16-bit: only the low bits of a larger number count.
        const auto frame = static_cast<uint16_t>(value & 0xFFFFu);
        if (start) {
            affector->setTextureCoordsStart(frame);
        } else {
            affector->setTextureCoordsEnd(frame);
        }
        return true;
    }
    if (auto read = readChoice(*this, compiler, prop, {"texture_animation_type"},
                               {{"loop", PATextureAnimator::LOOP},
                                {"up_down", PATextureAnimator::UP_DOWN},
                                {"random", PATextureAnimator::RANDOM}},
                               affector, &PATextureAnimator::setTextureAnimationType)) {
        return *read;
    }
    bool random = false;
    if (key == "texture_start_random" && readBool(*this, compiler, prop, &random)) {
        affector->setStartRandom(random);
        return true;
    }
    return false;
}

} // namespace fw
