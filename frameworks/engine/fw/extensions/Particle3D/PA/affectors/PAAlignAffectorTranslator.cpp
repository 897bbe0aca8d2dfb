/*
 * Lets a script set the align affector's resizing, with two keywords that lead to the same setter.
 */
#include "extensions/Particle3D/PA/affectors/PAAlignAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAAlignAffector.h"

namespace fw {

using namespace affector_support;

bool PAAlignAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // A property that matches no row gives an empty result, which counts as false.
    return readSettings<PAAlignAffector>(*this, compiler, node,
                                         SettingRow{{"resize", "align_aff_resize"}, &PAAlignAffector::setResize})
        .value_or(false);
}

} // namespace fw
