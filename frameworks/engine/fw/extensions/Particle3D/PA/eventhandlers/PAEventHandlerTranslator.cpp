/*
 * Builds an event handler from its script section in two steps: create it and attach it to the
 * enclosing observer, then let the type's translator read the body.
 */
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerTranslator.h"

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerRegistry.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

void PAEventHandlerTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    // Only an observer section's context is an observer; a handler written
    // anywhere else (an alias, say) has nothing to attach to.
    const PAAbstractNode* parent = object->parent;
    // The node type is tested before the cast, since className exists only on object nodes.
    const bool inObserver = parent && parent->type == PAAbstractNodeType::OBJECT &&
                            static_cast<const PAObjectAbstractNode*>(parent)->className == "observer";
    if (!inObserver) {
        return;
    }
    const PAEventHandlerRegistry& registry = *PAEventHandlerRegistry::getInstance();
    _eventHandler = makeSectionComponent<PAObserver>(object, registry, &PAEventHandlerRegistry::createEventHandler,
                                                     &PAEventHandler::setEventHandlerType, &PAObserver::addEventHandler,
                                                     &PAEventHandler::setName);
    // A type name without a class gives no handler, and the section's body is then left
    // untranslated.
    if (!_eventHandler) {
        return;
    }
    // Handlers share no common keywords, so both fallback readers are readsNothing; observers pass
    // translateCommonProperty as the last one.
    translateComponentChildren(compiler, object, registry.getTranslator(object->name), readsNothing, readsNothing);
}

} // namespace fw
