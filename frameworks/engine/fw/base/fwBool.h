// A reference-counted boolean, for the older interfaces that pass plain values
// as engine objects (arrays and dictionaries of Ref).
#pragma once

#include <new>

#include "base/Ref.h"
#include "base/fwCreate.h"

namespace fw {

class __Bool : public Ref {
public:
    explicit __Bool(bool value) : _value(value) {}

    // Autoreleased; null only when allocation fails.
    static __Bool* create(bool value) { return createAutoreleased<__Bool>(value); }

    bool getValue() const { return _value; }

private:
    bool _value;
};

} // namespace fw
