// The beam of one particle: the chain it draws on and the midpoints that
// bend it, with the destinations they move towards.
#pragma once

#include <cstddef>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace fw {

class PABillboardChain;

class PAParticle3DBeamVisualData : public Ref {
public:
    // The most midpoints a beam has.
    static constexpr size_t MAX_SEGMENTS = 100;

    PAParticle3DBeamVisualData(size_t chainIndex, PABillboardChain* chain) : _chainIndex(chainIndex), _chain(chain) {}
    ~PAParticle3DBeamVisualData() override = default;

    // Every element of the chain takes the width when visible, else 0.
    void setVisible(bool visible, float width = 0.0f);

    // Relative to the system's position.
    size_t _chainIndex;
    Vec3 _half[MAX_SEGMENTS];
    Vec3 _destinationHalf[MAX_SEGMENTS];
    // Counts down to the next draw of destinations.
    float _timeSinceLastUpdate = 0.0f;
    PABillboardChain* _chain;
};

} // namespace fw
