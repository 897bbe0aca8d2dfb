// What the scene reader hands a component it created by class name, for the
// component to read its own entry of the scene file: the entry's JSON value,
// or its node in an editor binary JSON file. It lives only during the call.
#pragma once

#include <rapidjson/document.h>

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

struct SceneComponentData {
    // The entry of a JSON scene file; null for a binary one.
    const rapidjson::Value* json = nullptr;
    // The entry's first member (binary form; null otherwise).
    stExpAtelierNode* node = nullptr;
    // The container that holds the entry (binary form; null otherwise).
    AtelierLoader* loader = nullptr;
    // The entry itself (binary form): its member count bounds every read by
    // position, so an entry shorter than its kind is refused, not read past.
    stExpAtelierNode* entry = nullptr;
};

} // namespace atelier
