// The skeleton runtime's JSON reader: a text becomes a tree of nodes, each
// with its name (inside an object), its children (of an object or array) in
// order, and its value. Member lookups ignore letter case. Nodes are plain C
// structures so the runtime's loaders can walk them directly; every node and
// string comes from the runtime's allocation hooks.
#pragma once

namespace sinew {

enum JsonType { Json_False, Json_True, Json_NULL, Json_Number, Json_String, Json_Array, Json_Object };

struct Json {
    Json* next;              // the next sibling
    Json* child;             // the first member or item
    int type;                // a JsonType
    int size;                // the number of children
    const char* valueString; // strings only, UTF-8
    int valueInt;            // a number truncated toward zero; 1 for true
    float valueFloat;        // a number's value; 0 for everything else
    const char* name;        // the member's name inside an object, else null
};

// Nesting deeper than this is refused, so a hostile text cannot exhaust the
// stack.
constexpr int kJsonMaxDepth = 512;

// The tree of the first JSON value of a text (leading bytes 1 to 32 skipped,
// anything after the value ignored); null when the text does not start with
// one, or memory ran out.
Json* Json_create(const char* text);
// Where this thread's last failed parse stopped (the rest of its text), or
// null when it did not fail on the text.
const char* Json_getError();
// Frees a node, its following siblings and all their children; nothing for
// null.
void Json_dispose(Json* json);
// The first child whose name equals the name without regard to letter case;
// null when there is none.
Json* Json_getItem(Json* object, const char* name);
// The string value of that child; the default when there is no such child;
// null when the child is not a string.
const char* Json_getString(Json* object, const char* name, const char* defaultValue);
// That child's float or integer reading; the default when there is none.
float Json_getFloat(Json* object, const char* name, float defaultValue);
int Json_getInt(Json* object, const char* name, int defaultValue);

} // namespace sinew
