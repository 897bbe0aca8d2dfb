#include "extensions/Particle3D/PA/affectors/PALineAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PALineAffector.h"

namespace fw {

using namespace affector_support;

bool PALineAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PALineAffector>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    float value = 0.0f;
    if (auto read = readSetting(*this, compiler, prop, {"max_deviation", "line_aff_max_deviation"}, affector,
                                &PALineAffector::setMaxDeviation)) {
        return *read;
    }
    if (auto read = readSetting(*this, compiler, prop, {"time_step", "line_aff_time_step"}, affector,
                                &PALineAffector::setTimeStep)) {
        return *read;
    }
    if (auto read = readSetting(*this, compiler, prop, {"end", "line_aff_end"}, affector, &PALineAffector::setEnd)) {
        return *read;
    }
    if (isAny(key, {"drift", "line_aff_drift"}) && readReal(*this, compiler, prop, &value)) {
        affector->setDrift(value);
        return true;
    }
    return false;
}

} // namespace fw
