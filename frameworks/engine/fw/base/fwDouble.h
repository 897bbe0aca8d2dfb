// A reference-counted double, for the older interfaces that pass plain values
// as engine objects (arrays and dictionaries of Ref).
#pragma once

#include <new>

#include "base/Ref.h"
#include "base/fwCreate.h"

namespace fw {

class __Double : public Ref {
public:
    explicit __Double(double value) : _value(value) {}

    // Autoreleased; null only when allocation fails.
    static __Double* create(double value) { return createAutoreleased<__Double>(value); }

    double getValue() const { return _value; }

private:
    double _value;
};

} // namespace fw
