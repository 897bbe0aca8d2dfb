/*
 * Connects script keywords to PATextureAnimator's setters. Range ends, time step and start switch
 * are taken as values, while the animation type is chosen from a fixed list of words.
 */
#include "extensions/Particle3D/PA/affectors/PATextureAnimatorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PATextureAnimator.h"

namespace fw {

using namespace affector_support;

bool PATextureAnimatorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The first three rows accept two spellings each. Giving a time step, even 0, also moves the
    // animator from per-particle clocks to the shared one, because its setter raises that flag. No
    // result from readSettings counts as false.
    return readSettings<PATextureAnimator>(
               *this, compiler, node,
               SettingRow{{"time_step", "time_step_animation"}, &PATextureAnimator::setAnimationTimeStep},
               SettingRow{{"start_texture_coords_range", "texture_coords_start"},
                          &PATextureAnimator::setTextureCoordsStart},
               SettingRow{{"end_texture_coords_range", "texture_coords_end"}, &PATextureAnimator::setTextureCoordsEnd},
               ChoiceRow{{"texture_animation_type"},
                         {{"loop", PATextureAnimator::LOOP},
                          {"up_down", PATextureAnimator::UP_DOWN},
                          {"random", PATextureAnimator::RANDOM}},
                         &PATextureAnimator::setTextureAnimationType},
               SettingRow{{"texture_start_random"}, &PATextureAnimator::setStartRandom})
        .value_or(false);
}

} // namespace fw
