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
    if (isAny(key, {"max_deviation", "line_aff_max_deviation"})) {
        if (!readReal(*this, compiler, prop, &value)) {
            return false;
        }
        affector->setMaxDeviation(value);
        return true;
    }
    if (isAny(key, {"time_step", "line_aff_time_step"})) {
        if (!readReal(*this, compiler, prop, &value)) {
            return false;
        }
        affector->setTimeStep(value);
        return true;
    }
    if (isAny(key, {"end", "line_aff_end"})) {
        Vec3 end;
        if (!readVector3(*this, compiler, prop, &end)) {
            return false;
        }
        affector->setEnd(end);
        return true;
    }
    if (isAny(key, {"drift", "line_aff_drift"}) && readReal(*this, compiler, prop, &value)) {
        affector->setDrift(value);
        return true;
    }
    return false;
}

} // namespace fw
