#include "extensions/Particle3D/PA/affectors/PAColorAffectorTranslator.h"

#include <cmath>
#include <iterator>

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAColorAffector.h"

namespace fw {

using namespace affector_support;

bool PAColorAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [affector, prop] = sectionPropertyOf<PAColorAffector>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    if (isAny(key, {"time_colour", "colour_aff_time_colour"})) {
        // A line whose time does not read is dropped: there is no key to
        // give its colour to. A time that is no number would unorder the
        // keys.
        float time = 0.0f;
        if (!passValidatePropertyNumberOfValuesRange(compiler, prop, key, 4, 5) ||
            !getFloat(*prop->values.front(), &time) || std::isnan(time)) {
            return false;
        }
        float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int index = 0;
        for (auto value = std::next(prop->values.begin()); value != prop->values.end(); ++value, ++index) {
            getFloat(**value, &components[index]);
        }
        affector->addColor(time, Vec4(components[0], components[1], components[2], components[3]));
        return true;
    }
    return readChoice(*this, compiler, prop, {"colour_operation"},
                      {{"set", PAColorAffector::SET}, {"multiply", PAColorAffector::MULTIPLY}}, affector,
                      &PAColorAffector::setColorOperation)
        .value_or(false);
}

} // namespace fw
