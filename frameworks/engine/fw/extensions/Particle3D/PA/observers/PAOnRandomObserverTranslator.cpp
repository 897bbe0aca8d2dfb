#include "extensions/Particle3D/PA/observers/PAOnRandomObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnRandomObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnRandomObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* observer = sectionOwnerOf<PAOnRandomObserver>(node);
    if (!observer || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    float threshold = 0.0f;
    if (prop->name != "random_threshold" || !passValidateProperty(compiler, prop, prop->name, PAValidateType::REAL) ||
        !getFloat(*prop->values.front(), &threshold)) {
        return false;
    }
    observer->setThreshold(threshold);
    return true;
}

} // namespace fw
