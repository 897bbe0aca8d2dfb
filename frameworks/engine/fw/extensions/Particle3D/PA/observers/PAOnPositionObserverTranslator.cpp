/*
 * Reads position_x, position_y and position_z, each through the same template reader bound to its
 * axis number, into a PAOnPositionObserver.
 */
#include "extensions/Particle3D/PA/observers/PAOnPositionObserverTranslator.h"

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnPositionObserver.h"

namespace fw {

using namespace observer_translation;

namespace {

// The comparison and threshold of one axis; a pair that does not read
// leaves the axis as it was.
template <int Axis>
bool readAxisThreshold(PAScriptTranslator&, PAScriptCompiler*, PAPropertyAbstractNode* prop,
                       PAOnPositionObserver* observer)
{
    // Starting from the axis's current relation keeps it in place should the reader fill in only
    // the number.
    ComparisonOperator op = observer->getAxisCompare(Axis);
    float threshold = 0.0f;
    if (!readThreshold(prop, &op, &threshold)) {
        return false;
    }
    // Reached only after a successful read, because this call also enables the axis; otherwise a
    // bad property would start a test against 0.
    observer->setAxisThreshold(Axis, op, threshold);
    return true;
}

} // namespace

bool PAOnPositionObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // An empty result, from a property that no row handles, becomes false.
    return shape_translation::readSettings<PAOnPositionObserver>(
               *this, compiler, node,
               shape_translation::ReaderRow<PAOnPositionObserver>{{"position_x"}, &readAxisThreshold<0>},
               shape_translation::ReaderRow<PAOnPositionObserver>{{"position_y"}, &readAxisThreshold<1>},
               shape_translation::ReaderRow<PAOnPositionObserver>{{"position_z"}, &readAxisThreshold<2>})
        .value_or(false);
}

} // namespace fw
