#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserverTranslator.h"

#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"
#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserver.h"

namespace fw {

using namespace observer_translation;

bool PAOnEventFlagObserverTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [observer, prop] = sectionPropertyOf<PAOnEventFlagObserver>(node);
    if (!prop) {
        return false;
    }
    unsigned int flag = 0;
    if (prop->name != "event_flag" || !passValidateProperty(compiler, prop, prop->name, PAValidateType::UINT) ||
        !getUInt(*prop->values.front(), &flag)) {
        return false;
    }
    observer->setEventFlag(flag);
    return true;
}

} // namespace fw
