// Draws uniformly between min and max from the engine's shared generator;
// min above max draws from the reversed interval.
#pragma once

#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"

namespace fw {

class PADynamicAttributeRandom : public PADynamicAttribute {
public:
    PADynamicAttributeRandom() : PADynamicAttribute(Random) {}

    float getValue(float x) override;
    void copyInto(PADynamicAttribute* target) override;
    PADynamicAttribute* clone() override;

    void setMin(float min) { _min = min; }
    void setMax(float max) { _max = max; }
    float getMin() const { return _min; }
    float getMax() const { return _max; }

private:
    float _min = 0.0f;
    float _max = 0.0f;
};

} // namespace fw
