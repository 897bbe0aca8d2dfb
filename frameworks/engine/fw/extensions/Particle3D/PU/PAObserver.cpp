/*
 * Keeps an observer's list of retained event handlers and copies its settings.
 */
#include "extensions/Particle3D/PU/PAObserver.h"

#include "extensions/Particle3D/PU/PAEventHandler.h"

namespace fw {

PAObserver::~PAObserver()
{
    destroyAllEventHandlers();
}

// Handlers are not copied; the target keeps its own list.
void PAObserver::copyAttributesTo(PAObserver* observer)
{
    observer->_name = _name;
    observer->_typeName = _typeName;
    observer->_enabled = _enabled;
    observer->_initialEnabled = _initialEnabled;
    observer->_observerScale = _observerScale;
    observer->_particleSystem = _particleSystem;
}

void PAObserver::addEventHandler(PAEventHandler* handler)
{
    if (!handler) {
        return;
    }
    handler->retain();
    _eventHandlers.push_back(handler);
    handler->setParentObserver(this);
    // A handler added after a rescale still gets the current scale.
    handler->handleRescale(_observerScale);
}

void PAObserver::destroyAllEventHandlers()
{
    std::vector<PAEventHandler*> handlers;
    // Swapped out first, so a handler freed here finds the list empty.
    handlers.swap(_eventHandlers);
    for (PAEventHandler* handler : handlers) {
        handler->release();
    }
}

} // namespace fw
