// A dynamic attribute slot a component owns outright: it starts as a
// constant, takes over any attribute put in it (deleting the one it held)
// and deletes what it holds when the component goes. The components hand
// out and take in plain pointers; only the slot deletes.
#pragma once

#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"

namespace fw {

class PAOwnedAttribute {
public:
    explicit PAOwnedAttribute(float constant) : _attribute(new PADynamicAttributeFixed())
    {
        static_cast<PADynamicAttributeFixed*>(_attribute)->setValue(constant);
    }
    PAOwnedAttribute(const PAOwnedAttribute&) = delete;
    PAOwnedAttribute& operator=(const PAOwnedAttribute&) = delete;
    ~PAOwnedAttribute() { delete _attribute; }

    PADynamicAttribute* get() const { return _attribute; }
    // Takes attribute (null empties the slot); putting back the one held
    // keeps it.
    void reset(PADynamicAttribute* attribute)
    {
        if (attribute != _attribute) {
            delete _attribute;
            _attribute = attribute;
        }
    }
    // The value at x, or fallback while the slot is empty.
    float value(float x, float fallback) const { return evaluateAttribute(_attribute, x, fallback); }
    // A copy for another owner; null while the slot is empty.
    PADynamicAttribute* clone() const { return _attribute ? _attribute->clone() : nullptr; }

private:
    PADynamicAttribute* _attribute;
};

} // namespace fw
