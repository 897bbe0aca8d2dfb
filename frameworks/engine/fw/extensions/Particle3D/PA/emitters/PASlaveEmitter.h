// Emits nothing on its own: it listens to a sibling technique (the master)
// and, for each particle the master emits (optionally only those of one
// named emitter), emits one particle at once at that particle's place and
// in its direction, handing the master particle to the new particle's
// slave behaviours.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/system/PAListener.h"

namespace fw {

class PASlaveEmitter : public PAEmitter, public PAListener {
public:
    static PASlaveEmitter* create();
    // Stops listening to the master.
    ~PASlaveEmitter() override;

    // The base rule, then disabled: a slave never emits on its schedule.
    void handleSystemStart() override;
    // Starts listening to the first sibling technique of the master's name.
    void prepareEmitter() override;
    // Stops listening to it.
    void unprepareEmitter() override;
    PAEmitter* clone() override;
    void copyInto(PAEmitter* emitter) override;
    void initPosition(PAParticle3D* particle) override;
    void initDirection(PAParticle3D* particle) override;

    // Particles that arrive while the slave itself emits (a master that is
    // its own technique, or a ring of slaves) are ignored.
    void onParticleEmitted(PAParticleSystem3D* system, PAParticle3D* particle) override;
    void onParticleExpired(PAParticleSystem3D* system, PAParticle3D* particle) override {}
    // The master is going or gone: this slave's particles forget their
    // master particles, which are no longer the master's to hand out.
    void onListenerDropped(PAParticleSystem3D* system) override;
    void onSystemUnprepared(PAParticleSystem3D* system) override;

    const std::string& getMasterTechniqueName() const { return _masterTechniqueName; }
    void setMasterTechniqueName(const std::string& name) { _masterTechniqueName = name; }
    const std::string& getMasterEmitterName() const { return _masterEmitterName; }
    // Also makes the name a filter.
    void setMasterEmitterName(const std::string& name);
    bool isMasterEmitterNameSet() const { return _masterEmitterNameSet; }
    PAParticle3D* getMasterParticle() const { return _masterParticle; }
    // The technique listened to, or null.
    PAParticleSystem3D* getMasterTechnique() const { return _masterTechnique; }

protected:
    PASlaveEmitter() = default;

    // The first sibling technique of the master's name, or null.
    PAParticleSystem3D* findMasterTechnique() const;
    // The slave behaviours of every particle this emitter emitted lose
    // their master.
    void forgetMasters();

    // Not owned: a record of the master technique's pools.
    PAParticle3D* _masterParticle = nullptr;
    std::string _masterTechniqueName;
    std::string _masterEmitterName;
    Vec3 _masterPosition;
    Vec3 _masterDirection;
    bool _masterEmitterNameSet = false;
    // Not owned: set while listening; the technique says when it drops us.
    PAParticleSystem3D* _masterTechnique = nullptr;
    bool _emitting = false;
};

} // namespace fw
