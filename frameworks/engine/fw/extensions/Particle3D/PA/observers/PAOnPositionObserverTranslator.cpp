#include "extensions/Particle3D/PA/observers/PAOnPositionObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnPositionObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnPositionObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [observer, prop] = sectionPropertyOf<PAOnPositionObserver>(node);
    if (!prop) {
        return false;
    }
    static const char* const kAxes[] = {"position_x", "position_y", "position_z"};
    for (int axis = 0; axis < 3; ++axis) {
        if (prop->name != kAxes[axis]) {
            continue;
        }
        ComparisonOperator op = observer->getAxisCompare(axis);
        float threshold = 0.0f;
        if (!readThreshold(prop, &op, &threshold)) {
            return false;
        }
        observer->setAxisThreshold(axis, op, threshold);
        return true;
    }
    return false;
}

} // namespace fw
