#include "extensions/Particle3D/PA/observers/PAOnCountObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnCountObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnCountObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* observer = sectionOwnerOf<PAOnCountObserver>(node);
    if (!observer || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    if (prop->name != "count_threshold") {
        return false;
    }
    ComparisonOperator op = observer->getCompare();
    unsigned int threshold = 0;
    if (!readThreshold(prop, &op, &threshold)) {
        return false;
    }
    observer->setCompare(op);
    observer->setThreshold(threshold);
    return true;
}

} // namespace fw
