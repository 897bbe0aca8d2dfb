// One 16-byte node record of the editor's binary JSON container: an object,
// an array, an object's member or an array's element, read through the
// container that holds it.
#pragma once

#include <cstdint>

namespace atelier {

class AtelierLoader;

struct stExpAtelierNode {
    // Value types, numbered as RapidJSON numbers them.
    enum Type { kNull = 0, kFalse = 1, kTrue = 2, kObject = 3, kArray = 4, kString = 5, kNumber = 6 };

    int16_t objectIndex;
    int16_t attribIndex;
    // The number of children; an element node keeps its value type here.
    uint8_t childCount;
    uint8_t reserved[3];
    uint32_t valueOffset;
    // The first child, relative to the node area; an element's name, in the string pool.
    uint32_t childrenOffset;

    // The value type (Type).
    int getType(AtelierLoader* loader) const;
    // The value as text, never null; a string whose text is "null" reads as "".
    char* getValue(AtelierLoader* loader);
    // The member's key, the element's name, or the object's or array's name.
    const char* getName(AtelierLoader* loader);
    // Element nodes have no children.
    int getChildNum() const;
    stExpAtelierNode* getChildArray(AtelierLoader* loader) const;
};

static_assert(sizeof(stExpAtelierNode) == 16, "node records are 16 bytes");

} // namespace atelier
