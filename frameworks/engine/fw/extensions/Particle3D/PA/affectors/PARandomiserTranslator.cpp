#include "extensions/Particle3D/PA/affectors/PARandomiserTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PARandomiser.h"

namespace fw {

using namespace affector_support;

bool PARandomiserTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* affector = sectionOwnerOf<PARandomiser>(node);
    PAPropertyAbstractNode* prop = propertyOf(node);
    if (!affector || !prop) {
        return false;
    }
    const std::string& key = prop->name;
    float value = 0.0f;
    struct Real {
        const char* name;
        const char* alias;
        void (PARandomiser::*set)(float);
    };
    static const Real reals[] = {
        {"max_deviation_x", "rand_aff_max_deviation_x", &PARandomiser::setMaxDeviationX},
        {"max_deviation_y", "rand_aff_max_deviation_y", &PARandomiser::setMaxDeviationY},
        {"max_deviation_z", "rand_aff_max_deviation_z", &PARandomiser::setMaxDeviationZ},
        {"time_step", "rand_aff_time_step", &PARandomiser::setTimeStep},
    };
    for (const Real& real : reals) {
        if (key == real.name || key == real.alias) {
            if (!readReal(*this, compiler, prop, &value)) {
                return false;
            }
            (affector->*real.set)(value);
            return true;
        }
    }
    bool direction = false;
    if (isAny(key, {"use_direction", "rand_aff_direction"}) && readBool(*this, compiler, prop, &direction)) {
        affector->setRandomDirection(direction);
        return true;
    }
    return false;
}

} // namespace fw
