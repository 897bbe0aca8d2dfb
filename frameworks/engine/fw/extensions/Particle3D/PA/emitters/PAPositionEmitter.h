// Emits from a list of positions relative to the emitter: at random among
// them, or one particle on each, in order, once per start.
#pragma once

#include <vector>

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"

namespace fw {

class PAPositionEmitter : public PAEmitter {
public:
    static PAPositionEmitter* create();

    PAEmitter* clone() override;
    void copyInto(PAEmitter* emitter) override;
    void handleSystemStart() override;
    // None without positions; in order, no more than the positions left.
    unsigned int requestedParticleCount(float deltaTime) override;
    void initPosition(PAParticle3D* particle) override;

    void addPosition(const Vec3& position) { _positions.push_back(position); }
    const std::vector<Vec3>& getPositions() const { return _positions; }
    void removeAllPositions() { _positions.clear(); }
    bool isRandom() const { return _random; }
    void setRandom(bool random) { _random = random; }

protected:
    PAPositionEmitter() = default;

    std::vector<Vec3> _positions;
    bool _random = true;
    unsigned int _nextIndex = 0;
};

} // namespace fw
