#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerTranslator.h"

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerRegistry.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

void PAEventHandlerTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    const std::string& typeName = object->name;
    if (typeName.empty()) {
        return;
    }
    // Only an observer section's context is an observer; a handler written
    // anywhere else (an alias, say) has nothing to attach to.
    const PAAbstractNode* parent = object->parent;
    const bool inObserver = parent && parent->type == PAAbstractNodeType::OBJECT &&
                            static_cast<const PAObjectAbstractNode*>(parent)->className == "observer";
    if (!inObserver) {
        return;
    }
    PAEventHandlerRegistry* registry = PAEventHandlerRegistry::getInstance();
    PAScriptTranslator* typeTranslator = registry->getTranslator(typeName);
    if (!typeTranslator) {
        return;
    }
    PAEventHandler* handler = registry->createEventHandler(typeName);
    _eventHandler = handler;
    if (!handler) {
        return;
    }
    handler->setEventHandlerType(typeName);
    if (parent->context) {
        static_cast<PAObserver*>(parent->context)->addEventHandler(handler);
    }
    std::string name;
    if (!object->values.empty() && getString(*object->values.front(), &name)) {
        handler->setName(name);
    }
    object->context = handler;

    translateComponentChildren(compiler, object, typeTranslator, readsNothing, readsNothing);
}

} // namespace fw
