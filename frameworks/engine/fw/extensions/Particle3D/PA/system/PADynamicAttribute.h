// A number a particle component asks for at a point in time (the system's
// time since start, or a particle's life fraction): a constant, a random
// draw, a curve through control points, or an oscillation. The component
// that holds one owns it outright and deletes it when replaced.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace fw {

class PADynamicAttribute : public Ref {
public:
    enum Kind : int32_t {
        Fixed = 0,
        Random = 1,
        Curved = 2,
        Oscillate = 3,
    };

    ~PADynamicAttribute() override = default;

    virtual float getValue(float x) = 0;
    // Copies the settings into target when it is of the same kind.
    virtual void copyInto(PADynamicAttribute* target) = 0;
    // A new attribute with these settings; the caller owns it.
    virtual PADynamicAttribute* clone() = 0;

    Kind getKind() const { return _kind; }

protected:
    explicit PADynamicAttribute(Kind kind) : _kind(kind) {}

private:
    Kind _kind;
};

// The attribute's value at x, or fallback when there is no attribute.
float evaluateAttribute(PADynamicAttribute* attribute, float x, float fallback);

} // namespace fw
