#include "extensions/Particle3D/PA/affectors/PAColorAffectorTranslator.h"

#include <cmath>
#include <iterator>

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAColorAffector.h"

namespace fw {

using namespace affector_support;

namespace {

// A time and three or four colour components. A line whose time does not
// read is dropped: there is no key to give its colour to. A time that is no
// number would unorder the keys.
bool readTimeColour(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                    PAColorAffector* affector)
{
    float time = 0.0f;
    if (!translator.passValidatePropertyNumberOfValuesRange(compiler, prop, prop->name, 4, 5) ||
        !PAScriptTranslator::getFloat(*prop->values.front(), &time) || std::isnan(time)) {
        return false;
    }
    float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int index = 0;
    for (auto value = std::next(prop->values.begin()); value != prop->values.end(); ++value, ++index) {
        PAScriptTranslator::getFloat(**value, &components[index]);
    }
    affector->addColor(time, Vec4(components[0], components[1], components[2], components[3]));
    return true;
}

} // namespace

bool PAColorAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    return readSettings<PAColorAffector>(
               *this, compiler, node,
               ReaderRow<PAColorAffector>{{"time_colour", "colour_aff_time_colour"}, &readTimeColour},
               ChoiceRow{{"colour_operation"},
                         {{"set", PAColorAffector::SET}, {"multiply", PAColorAffector::MULTIPLY}},
                         &PAColorAffector::setColorOperation})
        .value_or(false);
}

} // namespace fw
