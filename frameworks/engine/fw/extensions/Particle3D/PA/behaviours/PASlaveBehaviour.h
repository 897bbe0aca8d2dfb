// Makes a particle follow a master particle, chosen by a slave emitter,
// until the master's record is marked expired.
#pragma once

#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"

namespace fw {

class PASlaveBehaviour : public PABehaviour {
public:
    static PASlaveBehaviour* create();

    // Takes the master's position and direction.
    void updateBehaviour(PAParticle3D* particle, float deltaTime) override;
    // A copy has no master.
    PABehaviour* clone() override;
    void copyAttributesTo(PABehaviour* behaviour) override;

    // Not owned: a record of the master technique's pools.
    PAParticle3D* getMasterParticle() const { return _masterParticle; }
    void setMasterParticle(PAParticle3D* master) { _masterParticle = master; }

protected:
    PASlaveBehaviour() = default;

    PAParticle3D* _masterParticle = nullptr;
};

} // namespace fw
