/*
 * Decides when an observer's condition is tested and runs its handlers when it holds.
 * preUpdateObserver has to run before the frame's updateObserver calls, because it sets the
 * _observe flag they depend on. updateObserver applies the particle type filter, handleObserve
 * checks the remaining gates and calls observe, and handleEvent runs the handlers. The observer
 * owns one reference to each handler in its list.
 */
#include "extensions/Particle3D/PA/observers/PAObserver.h"

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerRegistry.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

PAObserver::~PAObserver()
{
    destroyAllEventHandlers();
}

void PAObserver::setEnabled(bool enabled)
{
    _enabled = enabled;
    // If the first call is setEnabled(false), a later setEnabled(true) lasts only until the next
    // handleSystemStart, which goes back to false.
    if (!_initialEnabledSet) {
        _initialEnabled = enabled;
        _initialEnabledSet = true;
    }
}

void PAObserver::handleSystemStart()
{
    _eventHandlersExecuted = false;
    _observe = true;
    // When setEnabled was never called before, this is the first call and records the default,
    // true, as the start state.
    setEnabled(_initialEnabled);
}

void PAObserver::handleRescale(const Vec3& scale)
{
    _observerScale = scale;
    for (PAEventHandler* handler : _eventHandlers) {
        handler->handleRescale(scale);
    }
}

void PAObserver::setObserveInterval(float interval)
{
    _observeInterval = interval;
    _observeIntervalSet = true;
}

void PAObserver::setParticleTypeToObserve(PAParticle3D::ParticleType type)
{
    _particleTypeToObserve = type;
    _particleTypeToObserveSet = true;
}

void PAObserver::preUpdateObserver(float deltaTime)
{
    if (!_enabled || !_observeIntervalSet) {
        return;
    }
    // The remainder carries over between frames. With an interval of 0.05 and frames of 0.02 it
    // goes 0 to -0.02, which tests and leaves 0.03; then 0.01, no test; then -0.01, which tests
    // and leaves 0.04.
    _observeIntervalRemainder -= deltaTime;
    if (_observeIntervalRemainder < 0.0f) {
        _observeIntervalRemainder += _observeInterval;
        _observe = true;
    } else {
        _observe = false;
    }
}

void PAObserver::updateObserver(PAParticle3D* particle, float deltaTime, bool firstParticle)
{
    if (!_enabled) {
        return;
    }
    // Runs before the type filter and the interval gate, so neither of them holds it back.
    if (firstParticle) {
        firstParticleUpdate(particle, deltaTime);
    }
    // With a type filter set, a null particle never passes, so a test of the whole technique is
    // skipped.
    if (!_particleTypeToObserveSet || (particle && particle->particleType == _particleTypeToObserve)) {
        handleObserve(particle, deltaTime);
    }
}

void PAObserver::handleObserve(PAParticle3D* particle, float deltaTime)
{
    // In until-event mode the first event also ends testing for the remaining particles of the
    // same frame; handleSystemStart re-arms it.
    if (!_enabled || !_observe || (_observeUntilEvent && _eventHandlersExecuted)) {
        return;
    }
    if (observe(particle, deltaTime)) {
        handleEvent(particle, deltaTime);
    }
}

void PAObserver::handleEvent(PAParticle3D* particle, float deltaTime)
{
    // Without handlers the event doesn't count as executed, so an until-event observer keeps
    // testing.
    if (_eventHandlers.empty()) {
        return;
    }
    for (size_t i = 0; i < _eventHandlers.size(); ++i) {
        _eventHandlers[i]->handle(_particleSystem, particle, deltaTime);
    }
    _eventHandlersExecuted = true;
}

void PAObserver::copyAttributesTo(PAObserver* observer)
{
    pa_component::copyMembers(this, observer, &PAObserver::_name, &PAObserver::_typeName,
                              &PAObserver::_particleTypeToObserve, &PAObserver::_particleTypeToObserveSet,
                              &PAObserver::_particleSystem, &PAObserver::_observerScale, &PAObserver::_observeInterval,
                              &PAObserver::_observeIntervalRemainder, &PAObserver::_observeIntervalSet,
                              &PAObserver::_observeUntilEvent, &PAObserver::_eventHandlersExecuted,
                              &PAObserver::_enabled, &PAObserver::_initialEnabled, &PAObserver::_initialEnabledSet);
    // Copying onto itself would append to the list being walked.
    if (observer == this) {
        return;
    }
    for (PAEventHandler* handler : _eventHandlers) {
        PAEventHandler* copy =
            PAEventHandlerRegistry::getInstance()->createEventHandler(handler->getEventHandlerType());
        // A handler whose type name isn't registered is left out of the copy.
        if (copy) {
            handler->copyAttributesTo(copy);
            // Must follow copyAttributesTo, which sets the copy's parent to the source observer;
            // adding it corrects the parent and applies the new observer's scale.
            observer->addEventHandler(copy);
        }
    }
}

void PAObserver::addEventHandler(PAEventHandler* handler)
{
    if (!handler) {
        return;
    }
    handler->retain();
    _eventHandlers.push_back(handler);
    handler->setParentObserver(this);
    handler->handleRescale(_observerScale);
}

void PAObserver::destroyAllEventHandlers()
{
    // The list is emptied before the first release, so code run by a handler's destruction finds
    // no half-released entries in it.
    std::vector<PAEventHandler*> handlers;
    handlers.swap(_eventHandlers);
    for (PAEventHandler* handler : handlers) {
        handler->release();
    }
}

} // namespace fw
