#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"

namespace fw {

using namespace observer_translation;

bool PADoEnableComponentEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [handler, prop] = sectionPropertyOf<PADoEnableComponentEventHandler>(node);
    if (!prop) {
        return false;
    }
    // A component word, a name and a state: all three, or nothing is read.
    if (prop->name != "enable_component" || prop->values.size() != 3) {
        return false;
    }
    auto value = prop->values.begin();
    std::string word;
    std::string name;
    bool enable = false;
    if (!getString(**value, &word) || !getString(**std::next(value), &name) ||
        !getBoolean(**std::next(value, 2), &enable)) {
        return false;
    }
    static constexpr struct {
        const char* word;
        PADoEnableComponentEventHandler::ComponentType type;
    } kTypes[] = {
        {"emitter_component", PADoEnableComponentEventHandler::EMITTER_COMPONENT},
        {"affector_component", PADoEnableComponentEventHandler::AFFECTOR_COMPONENT},
        {"observer_component", PADoEnableComponentEventHandler::OBSERVER_COMPONENT},
        {"technique_component", PADoEnableComponentEventHandler::TECHNIQUE_COMPONENT},
    };
    for (const auto& entry : kTypes) {
        if (word == entry.word) {
            handler->setComponentType(entry.type);
        }
    }
    handler->setComponentName(name);
    handler->setComponentEnabled(enable);
    return true;
}

} // namespace fw
