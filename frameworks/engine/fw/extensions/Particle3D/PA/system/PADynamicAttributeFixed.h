// A dynamic attribute that is the same number at every point in time.
#pragma once

#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"

namespace fw {

class PADynamicAttributeFixed : public PADynamicAttribute {
public:
    PADynamicAttributeFixed() : PADynamicAttribute(Fixed) {}

    float getValue(float x) override { return _value; }
    void copyInto(PADynamicAttribute* target) override;
    PADynamicAttribute* clone() override;
    virtual void setValue(float value) { _value = value; }

private:
    float _value = 0.0f;
};

} // namespace fw
