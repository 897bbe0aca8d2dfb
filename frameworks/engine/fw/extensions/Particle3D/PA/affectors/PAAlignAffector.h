// Turns each particle towards the one processed before it in the same
// update, optionally stretching it to the distance between the two.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PAAlignAffector : public PAAffector {
public:
    static PAAlignAffector* create();

    void onFirstParticle(PAParticle3D* particle, float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    bool isResize() const { return _resize; }
    void setResize(bool resize) { _resize = resize; }

protected:
    PAAlignAffector() = default;

    bool _resize = false;
    // Points into the system's pools, whose records live as long as it.
    PAParticle3D* _previousParticle = nullptr;
};

} // namespace fw
