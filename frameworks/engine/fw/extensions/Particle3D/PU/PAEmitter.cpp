/*
 * Links an emitter to what it emits and lets it carry its particles along. Lookups start from the
 * owning system, so _particleSystem must be set before prepareEmitter can find anything. Copies
 * and emitted particles take their data from this emitter.
 */
#include "extensions/Particle3D/PU/PAEmitter.h"

#include "extensions/Particle3D/PU/PAParticle3D.h"
#include "extensions/Particle3D/PU/PAParticleSystem3D.h"

namespace fw {

PAParticleSystem3D* PAEmitter::getSystem() const
{
    return dynamic_cast<PAParticleSystem3D*>(_particleSystem);
}

bool PAEmitter::applyKeepLocal(PAParticle3D* particle)
{
    if (!particle) {
        return true;
    }
    if (!_keepLocal) {
        return false;
    }
    particle->position += _positionDelta;
    return true;
}

// An Emitter name is looked up in this system, a Technique name among the children of its parent,
// where the first match wins; the other types find nothing. A failed lookup leaves _emitsEntity
// null, so a later call tries again.
void PAEmitter::prepareEmitter()
{
    PAParticleSystem3D* system = getSystem();
    if (_emitsEntity || !system) {
        return;
    }
    if (_emitsType == EmitsType::Emitter) {
        if (PAEmitter* emitted = system->getEmitter(_emitsName)) {
            emitted->setMarkedForEmission(true);
            _emitsEntity = emitted;
        }
    } else if (_emitsType == EmitsType::Technique) {
        PAParticleSystem3D* parent = system->getParentParticleSystem();
        if (!parent) {
            return;
        }
        for (Node* child : parent->getChildren()) {
            auto* technique = dynamic_cast<PAParticleSystem3D*>(child);
            if (technique && technique->getName() == _emitsName) {
                technique->setMarkedForEmission(true);
                _emitsEntity = technique;
                return;
            }
        }
    }
}

void PAEmitter::copyInto(PAEmitter* emitter)
{
    emitter->_name = _name;
    emitter->_typeName = _typeName;
    emitter->_emitsName = _emitsName;
    // The copy starts unresolved and runs its own lookup in prepareEmitter.
    emitter->_emitsEntity = nullptr;
    emitter->_emitsType = _emitsType;
    emitter->_position = _position;
    emitter->_isEnabled = _isEnabled;
    emitter->_markedForEmission = _markedForEmission;
    emitter->_particleSystem = _particleSystem;
    emitter->_emitterScale = _emitterScale;
    emitter->_keepLocal = _keepLocal;
}

void PAEmitter::initEmittedParticle(PAParticle3D* particle)
{
    particle->emittedBy = this;
}

} // namespace fw
