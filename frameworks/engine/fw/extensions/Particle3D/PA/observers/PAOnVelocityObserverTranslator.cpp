#include "extensions/Particle3D/PA/observers/PAOnVelocityObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnVelocityObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* observer = sectionOwnerOf<PAOnVelocityObserver>(node);
    if (!observer || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    if (prop->name != "velocity_threshold") {
        return false;
    }
    ComparisonOperator op = observer->getCompare();
    float threshold = 0.0f;
    if (!readThreshold(prop, &op, &threshold)) {
        return false;
    }
    observer->setCompare(op);
    observer->setThreshold(threshold);
    return true;
}

} // namespace fw
