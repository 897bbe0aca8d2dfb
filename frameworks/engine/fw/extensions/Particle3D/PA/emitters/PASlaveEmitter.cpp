/*
 * Turns each accepted particle of a master technique into one particle of this emitter.
 * prepareEmitter finds the master by name among the parent's children and registers as its
 * listener. From then on onParticleEmitted stores the master particle's position, direction and
 * pointer in members and forces one emission, during which initPosition and initDirection read
 * them back. When the master drops the listener or is unprepared, forgetMasters clears the stored
 * pointer and those held by slave behaviours.
 */
#include "extensions/Particle3D/PA/emitters/PASlaveEmitter.h"

#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

namespace {

template <class F>
void eachRecord(const ParticlePool& pool, F f)
{
    // Both lists are walked, so a record waiting for reuse is handled as well as a live one.
    for (const ParticlePool::PoolList* list : {&pool.getActiveParticleList(), &pool.getFreeParticleList()}) {
        for (Particle3D* record : *list) {
            f(static_cast<PAParticle3D*>(record));
        }
    }
}

// The behaviour as a slave behaviour when its type name says it is one.
PASlaveBehaviour* slaveBehaviour(PABehaviour* behaviour)
{
    // The behaviour must not be null. A matching type name on some other class still gives null,
    // through the dynamic_cast.
    return behaviour->getBehaviourType() == "Slave" ? dynamic_cast<PASlaveBehaviour*>(behaviour) : nullptr;
}

} // namespace

PASlaveEmitter* PASlaveEmitter::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PASlaveEmitter(), "Slave");
}

PASlaveEmitter::~PASlaveEmitter()
{
    if (PAParticleSystem3D* master = _masterTechnique) {
        // Cleared first: the particles are going with this emitter's
        // technique, so nothing is walked when the master drops us.
        _masterTechnique = nullptr;
        master->removeListener(this);
    }
}

void PASlaveEmitter::setMasterEmitterName(const std::string& name)
{
    _masterEmitterName = name;
    // This flag is what turns the filter on in onParticleEmitted; while it is false, particles
    // from any emitter of the master are accepted.
    _masterEmitterNameSet = true;
}

void PASlaveEmitter::handleSystemStart()
{
    PAEmitter::handleSystemStart();
    // Comes after the base call so that the emitter ends up disabled whatever the base does to
    // that state.
    setEnabled(false);
}

// Looks only at direct children of the parent, and the first match wins when names repeat. The
// emitter's own technique is not excluded, which is one reason onParticleEmitted needs its
// _emitting guard.
PAParticleSystem3D* PASlaveEmitter::findMasterTechnique() const
{
    PAParticleSystem3D* system = getSystem();
    PAParticleSystem3D* parent = system ? system->getParentParticleSystem() : nullptr;
    if (!parent) {
        return nullptr;
    }
    for (Node* child : parent->getChildren()) {
        auto* technique = dynamic_cast<PAParticleSystem3D*>(child);
        if (technique && technique->getName() == _masterTechniqueName) {
            return technique;
        }
    }
    return nullptr;
}

void PASlaveEmitter::prepareEmitter()
{
    PAEmitter::prepareEmitter();
    if (!getSystem() || !getSystem()->getParentParticleSystem()) {
        return;
    }
    if (PAParticleSystem3D* master = findMasterTechnique()) {
        if (_masterTechnique && _masterTechnique != master) {
            PAParticleSystem3D* previous = _masterTechnique;
            // Cleared before the removal, so a drop notice from the old master no longer matches
            // in onListenerDropped.
            _masterTechnique = nullptr;
            previous->removeListener(this);
        }
        master->addListener(this);
        _masterTechnique = master;
    }
    // Reached whether or not a master was found; only the early return above, for a technique
    // without a parent, skips it.
    _isEnabled = false;
}

void PASlaveEmitter::unprepareEmitter()
{
    PAEmitter::unprepareEmitter();
    if (PAParticleSystem3D* master = findMasterTechnique()) {
        // _masterTechnique is still set here, so a drop notice caused by this removal matches in
        // onListenerDropped and makes the particles forget their masters.
        master->removeListener(this);
    }
}

PAEmitter* PASlaveEmitter::clone()
{
    return pa_component::copyOf(this);
}

void PASlaveEmitter::copyInto(PAEmitter* emitter)
{
    PAEmitter::copyInto(emitter);
    // Only the settings are copied. The copy has no master technique or master particle until it
    // is prepared and hears an emission itself.
    pa_component::copyMembers(this, emitter, &PASlaveEmitter::_masterTechniqueName, &PASlaveEmitter::_masterEmitterName,
                              &PASlaveEmitter::_masterEmitterNameSet);
}

void PASlaveEmitter::onParticleEmitted(PAParticleSystem3D* /*system*/, PAParticle3D* particle)
{
    PAParticleSystem3D* own = getSystem();
    if (_emitting || !own || !particle) {
        return;
    }
    // With the filter on, a particle that has no emitter recorded is refused too.
    if (_masterEmitterNameSet && (!particle->emittedBy || particle->emittedBy->getName() != _masterEmitterName)) {
        return;
    }
    // Stored before forceEmission, because initPosition and initDirection take their values from
    // these members and not from arguments.
    _masterPosition = particle->position;
    _masterDirection = particle->direction;
    _masterParticle = particle;
    _emitting = true;
    // Enabled just for the forced emission and disabled again after it, so the emitter's own
    // schedule finds it off. If the master emits five accepted particles, this runs five times and
    // asks for one particle each time.
    setEnabled(true);
    own->forceEmission(this, 1);
    setEnabled(false);
    _emitting = false;
}

void PASlaveEmitter::forgetMasters()
{
    // Cleared ahead of the system test, so the pointer goes even when the emitter belongs to no
    // technique.
    _masterParticle = nullptr;
    PAParticleSystem3D* own = getSystem();
    if (!own) {
        return;
    }
    auto forget = [this](PAParticle3D* record) {
        // Records of other emitters in the same pools are left alone, since their slave behaviours
        // may follow a different master.
        if (record->emittedBy != this) {
            return;
        }
        for (PABehaviour* behaviour : record->behaviours) {
            if (auto* slave = slaveBehaviour(behaviour)) {
                slave->setMasterParticle(nullptr);
            }
        }
    };
    eachRecord(own->getParticlePool(), forget);
    // Emitted emitters and emitted systems are kept in pools apart from the main one, so those are
    // walked as well.
    for (const auto& entry : own->getEmittedEmitterParticlePools()) {
        eachRecord(entry.second, forget);
    }
    for (const auto& entry : own->getEmittedSystemParticlePools()) {
        eachRecord(entry.second, forget);
    }
}

void PASlaveEmitter::onListenerDropped(PAParticleSystem3D* system)
{
    // Ignores notices from a technique that is no longer the current master, such as the one
    // prepareEmitter has just replaced.
    if (system != _masterTechnique) {
        return;
    }
    _masterTechnique = nullptr;
    forgetMasters();
}

void PASlaveEmitter::onSystemUnprepared(PAParticleSystem3D* system)
{
    if (system == _masterTechnique) {
        // The master is still being listened to, so _masterTechnique stays set and later emissions
        // are followed as before.
        forgetMasters();
    }
}

void PASlaveEmitter::initPosition(PAParticle3D* particle)
{
    particle->position = _masterPosition;
    particle->emissionPosition = _masterPosition;
}

void PASlaveEmitter::initDirection(PAParticle3D* particle)
{
    particle->direction = _masterDirection;
    particle->emissionDirection = _masterDirection;
    // The length is that of the master's direction, so the new particle starts with matching
    // direction and length.
    particle->emissionDirectionLength = _masterDirection.length();
    // The particle must already carry its behaviours when this runs, or they would not receive the
    // master particle.
    for (PABehaviour* behaviour : particle->behaviours) {
        if (auto* slave = slaveBehaviour(behaviour)) {
            slave->setMasterParticle(_masterParticle);
        }
    }
}

} // namespace fw
