#include "extensions/Particle3D/PA/affectors/PAAlignAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAAlignAffector.h"

namespace fw {

using namespace affector_support;

bool PAAlignAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PAAlignAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    bool value = false;
    if (isAny(key, {"resize", "align_aff_resize"}) && readBool(*this, compiler, prop, &value)) {
        affector->setResize(value);
        return true;
    }
    return false;
}

} // namespace fw
