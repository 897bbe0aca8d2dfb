// What the scene reader hands a component it creates, for the component to
// read its own settings from its entry in the scene file: the JSON entry, or
// the entry's members in the editor binary JSON container. It lives only for
// the call.
#pragma once

#include <rapidjson/document.h>

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

struct SceneComponentData {
    // The entry of a JSON scene; null for a binary one.
    const rapidjson::Value* json = nullptr;
    // The entry's first member node of a binary scene; null for a JSON one.
    stExpAtelierNode* node = nullptr;
    AtelierLoader* loader = nullptr;
    // How many member nodes start at `node`: reads by position stay inside
    // the entry.
    int memberCount = 0;
};

} // namespace atelier
