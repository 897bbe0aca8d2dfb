// One node of an editor binary JSON document: a 16-byte record inside the
// loader's body. Every offset in it is relative to an area the loader knows,
// so each accessor takes the loader.
#pragma once

#include <cstdint>

namespace atelier {

class AtelierLoader;

struct stExpAtelierNode {
    static constexpr uint32_t kSize = 16;

    // Value types, numbered as RapidJSON numbers them.
    enum Type { kNull = 0, kFalse = 1, kTrue = 2, kObject = 3, kArray = 4, kString = 5, kNumber = 6 };

    int getType(AtelierLoader* loader);
    // The node's value text in the loader's memory; "" when the loader holds
    // no such text.
    char* getValue(AtelierLoader* loader);
    const char* getName(AtelierLoader* loader);
    // The number of consecutive child records; 0 for an element node, whose
    // count byte holds its value type.
    int getChildNum();
    stExpAtelierNode* getChildArray(AtelierLoader* loader);

    // The record's fields, read little-endian from its bytes (records need
    // not be aligned in the body).
    int16_t objectIndex() const;
    int16_t attribIndex() const;
    uint8_t countByte() const { return _bytes[4]; }
    uint32_t valueOffset() const;
    uint32_t childrenOffset() const;

    unsigned char _bytes[kSize];
};

static_assert(sizeof(stExpAtelierNode) == stExpAtelierNode::kSize, "node records are 16 bytes");

} // namespace atelier
