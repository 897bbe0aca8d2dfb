// Colours each particle along its life from timed colour keys: the colour
// between two keys is on the line through them, the line through the first
// two continues before the first key, and the last colour holds after the
// last key. The colour replaces the particle's, or tints its emission
// colour.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "math/Vec4.h"

namespace fw {

class PAColorAffector : public PAAffector {
public:
    enum ColorOperation : int32_t {
        MULTIPLY = 0,
        SET = 1,
    };

    // A key: a life fraction (0 at emission, 1 at death) and its colour.
    using ColorKey = std::pair<float, Vec4>;

    static PAColorAffector* create();

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    // Adds a key, or gives a key of exactly that time the new colour.
    void addColor(float time, const Vec4& color);
    // Ascending by time, one colour per time.
    const std::vector<ColorKey>& getColorMap() const { return _colorMap; }
    void clearColorMap() { _colorMap.clear(); }
    ColorOperation getColorOperation() const { return _colorOperation; }
    void setColorOperation(ColorOperation operation) { _colorOperation = operation; }

    // The key colour at life fraction t; the map must not be empty.
    Vec4 colorAt(float t) const;

protected:
    PAColorAffector() = default;

    // A sorted array rather than a tree: the lookup runs for every particle
    // in every frame and a contiguous search is several times faster.
    std::vector<ColorKey> _colorMap;
    ColorOperation _colorOperation = SET;
};

} // namespace fw
