/*
 * Forces emission from a named emitter and copies chosen attributes of the triggering particle to
 * the new ones. handle finds the emitter, listens to its technique and sets _baseParticle for the
 * length of the forced emission; onParticleEmitted does the copying as each new particle is
 * reported. _system, _emitter and _found are set and cleared together, by handle, forgetSystem and
 * onListenerDropped.
 */
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandler.h"

#include <algorithm>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PAComponentSearch.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

PADoPlacementParticleEventHandler* PADoPlacementParticleEventHandler::create()
{
    return autoreleased(new (std::nothrow) PADoPlacementParticleEventHandler());
}

PADoPlacementParticleEventHandler::~PADoPlacementParticleEventHandler()
{
    forgetSystem();
}

void PADoPlacementParticleEventHandler::forgetSystem()
{
    // The pointer is saved and the fields cleared before the removal, so a drop notice that
    // arrives during removeListener finds no match and changes nothing.
    PAParticleSystem3D* system = _system;
    _system = nullptr;
    _emitter = nullptr;
    _found = false;
    if (system) {
        system->removeListener(this);
    }
}

// The technique is already letting go of this listener, so the fields are cleared without calling
// removeListener.
void PADoPlacementParticleEventHandler::onListenerDropped(PAParticleSystem3D* system)
{
    if (system == _system) {
        _system = nullptr;
        _emitter = nullptr;
        _found = false;
    }
}

void PADoPlacementParticleEventHandler::handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed)
{
    if (!particle) {
        return;
    }
    if (!_found) {
        PAParticleSystem3D* where = nullptr;
        // The search also reports which technique owns the emitter, possibly a sibling of the one
        // that raised the event. That owner is the one to listen to and to force the emission on.
        // A failed search leaves _found false, so the next event tries again.
        PAEmitter* emitter = component_search::findEmitter(system, _forceEmitterName, &where);
        if (!emitter) {
            return;
        }
        _system = where;
        _emitter = emitter;
        _system->addListener(this);
        _found = true;
    }
    // The emitter may have been removed from its technique since it was
    // found: search again at the next event rather than emit from it.
    const auto& emitters = _system->getEmitters();
    // Only pointer values are compared, so _emitter is not dereferenced before it is known to be
    // in the list.
    if (std::find(emitters.begin(), emitters.end(), _emitter) == emitters.end()) {
        forgetSystem();
        return;
    }
    // Set only around the forced emission. Particles the same emitter produces at other times find
    // it null in onParticleEmitted and inherit nothing.
    _baseParticle = particle;
    _system->forceEmission(_emitter, _numberOfParticles);
    _baseParticle = nullptr;
}

void PADoPlacementParticleEventHandler::onParticleEmitted(PAParticleSystem3D* system, PAParticle3D* particle)
{
    // Particles of the technique's other emitters are reported here too, and are left as they are.
    if (!particle || !_baseParticle || particle->emittedBy != _emitter) {
        return;
    }
    const PAParticle3D& b = *_baseParticle;
    PAParticle3D& n = *particle;
    // Orientation, texture frames, colour and size are handed over only when both particles are
    // visual; the other attributes pass between any types.
    const bool visual = b.particleType == PAParticle3D::VISUAL && n.particleType == PAParticle3D::VISUAL;
    using pa_component::copyMembers;
    if (_inheritPosition) {
        n.position = b.position;
        n.emissionPosition = b.position;
    }
    if (_inheritDirection) {
        n.direction = b.direction;
        n.emissionDirection = b.direction;
        // The speed and lengths go with the direction, so the new particle's motion values agree
        // with each other.
        copyMembers(&b, &n, &PAParticle3D::emissionDirectionLength, &PAParticle3D::emissionSpeed,
                    &PAParticle3D::scaledDirectionLength);
    }
    if (_inheritOrientation && visual) {
        copyMembers(&b, &n, &PAParticle3D::orientation, &PAParticle3D::emissionOrientation);
    }
    if (_inheritTimeToLive) {
        // Remaining and total life are copied along with the fraction: if the base particle has 1
        // left of 4, the new one also starts with 1 left of 4.
        copyMembers(&b, &n, &PAParticle3D::timeToLive, &PAParticle3D::totalTimeToLive, &PAParticle3D::lifeFraction);
    }
    if (_inheritMass) {
        n.mass = b.mass;
    }
    if (_inheritTextureCoordinate && visual) {
        copyMembers(&b, &n, &PAParticle3D::textureFrameTime, &PAParticle3D::textureFrameClock,
                    &PAParticle3D::textureFrame, &PAParticle3D::textureFramesForward);
    }
    if (_inheritColour && visual) {
        copyMembers(&b, &n, &PAParticle3D::color, &PAParticle3D::emissionColor);
    }
    // One sizing for all three: a dimension not inherited is handed back as
    // it is, which the particle keeps.
    if (visual && (_inheritParticleWidth || _inheritParticleHeight || _inheritParticleDepth)) {
        // With only the width inherited, a base of 2 by 3 by 4 and a new particle of 1 by 1 by 1
        // give 2 by 1 by 1.
        n.setOwnSize(_inheritParticleWidth ? b.width : n.width, _inheritParticleHeight ? b.height : n.height,
                     _inheritParticleDepth ? b.depth : n.depth);
    }
}

void PADoPlacementParticleEventHandler::copyAttributesTo(PAEventHandler* handler)
{
    PAEventHandler::copyAttributesTo(handler);
    // The found emitter, its technique and the base particle are left out, so the copy does its
    // own search and registers itself as a listener.
    pa_component::copyMembers(
        this, handler, &PADoPlacementParticleEventHandler::_forceEmitterName,
        &PADoPlacementParticleEventHandler::_numberOfParticles, &PADoPlacementParticleEventHandler::_inheritPosition,
        &PADoPlacementParticleEventHandler::_inheritDirection, &PADoPlacementParticleEventHandler::_inheritOrientation,
        &PADoPlacementParticleEventHandler::_inheritTimeToLive, &PADoPlacementParticleEventHandler::_inheritMass,
        &PADoPlacementParticleEventHandler::_inheritTextureCoordinate,
        &PADoPlacementParticleEventHandler::_inheritColour, &PADoPlacementParticleEventHandler::_inheritParticleWidth,
        &PADoPlacementParticleEventHandler::_inheritParticleHeight,
        &PADoPlacementParticleEventHandler::_inheritParticleDepth);
}

} // namespace fw
