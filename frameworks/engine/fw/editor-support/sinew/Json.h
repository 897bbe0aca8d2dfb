// The skeleton runtime's JSON reader: a text becomes a tree of nodes, each
// with its name (inside an object), its children (of an object or array) in
// order, and its value. Member lookups ignore letter case. Nodes are plain C
// structures so the runtime's loaders can walk them directly.
#pragma once

namespace sinew {

enum JsonType { Json_False, Json_True, Json_NULL, Json_Number, Json_String, Json_Array, Json_Object };

struct Json {
    Json* next;              // the next sibling
    Json* child;             // the first member or item
    int type;                // a JsonType
    int size;                // the number of children
    const char* valueString; // strings only, UTF-8
    int valueInt;
    float valueFloat;
    const char* name; // the member's name inside an object, else null
};

// Nesting deeper than this is refused, so a hostile text cannot exhaust the
// stack.
constexpr int kJsonMaxDepth = 512;

// The tree of a JSON text (leading control characters and blanks skipped;
// trailing blanks allowed); null when the text is not one JSON value.
Json* Json_create(const char* text);
// Frees a tree; nothing for null.
void Json_dispose(Json* json);
// The first child whose name equals the name without regard to letter case;
// null when there is none.
Json* Json_getItem(Json* object, const char* name);
// The string value of that child; the default when there is no such child;
// null when the child is not a string.
const char* Json_getString(Json* object, const char* name, const char* defaultValue);

} // namespace sinew
