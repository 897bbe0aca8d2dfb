#include "extensions/Particle3D/PA/observers/PAOnTimeObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnTimeObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnTimeObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [observer, prop] = sectionPropertyOf<PAOnTimeObserver>(node);
    if (!prop) {
        return false;
    }
    if (prop->name == "on_time") {
        return readObserverThreshold<PAOnTimeObserver, float>(node, "on_time");
    }
    bool sinceStart = false;
    if (prop->name != "since_start_system" || !passValidateProperty(compiler, prop, prop->name, PAValidateType::BOOL) ||
        !getBoolean(*prop->values.front(), &sinceStart)) {
        return false;
    }
    observer->setSinceStartSystem(sinceStart);
    return true;
}

} // namespace fw
