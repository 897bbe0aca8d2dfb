// Any bytes either give a tree whose members can all be looked up, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "editor-support/sinew/Json.h"

namespace {

// Recurses through the child and next links and aborts at the first broken rule, since an abort is
// what the fuzzer reports as a failure. The size stored in a node has to match the length of its
// child list.
void walk(sinew::Json* node, sinew::Json* parent)
{
    int count = 0;
    for (sinew::Json* child = node->child; child; child = child->next) {
        ++count;
        // Only some match is required: with duplicate names the lookup returns the first member,
        // which need not be this child.
        if (node->type == sinew::Json_Object && (!child->name || !sinew::Json_getItem(node, child->name))) {
            std::abort();
        }
        walk(child, node);
    }
    if (count != node->size || (node->type == sinew::Json_String && !node->valueString)) {
        std::abort();
    }
    (void)parent;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Json_create takes no length, so the bytes are copied to gain a terminating zero. A zero byte
    // inside the data ends the text early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    sinew::Json* tree = sinew::Json_create(text.c_str());
    // A refused text stops inside itself (or at its end).
    if (const char* error = sinew::Json_getError()) {
        if (tree || error < text.c_str() || error > text.c_str() + text.size()) {
            std::abort();
        }
    }
    if (tree) {
        walk(tree, nullptr);
        // The results are dropped. The calls only have to survive any kind of root, including
        // arrays and plain values.
        sinew::Json_getString(tree, "PlayerLevel", "1");
        sinew::Json_getFloat(tree, "scale", 1.0f);
        sinew::Json_getInt(tree, "hash", 0);
        sinew::Json_dispose(tree);
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // The last two seeds are malformed on purpose: one has a one-digit escape and an unclosed
    // array, the other ends in a backslash.
    for (const char* text : {R"({"PlayerLevel":"12","RoleID":"r1","ServerID":7})", R"([1,{"a":[true,null]},"\u00e9"])",
                             R"({"url":"https://x.invalid/?a=1&b=2","nested":{"k":-1.5e-3}})",
                             R"({"bones":[{"name":"root","scaleX":-1},{"name":"a\u4","parent":"root"}],"drawOrder":[)",
                             R"(["\uD83D\uDE00\uD83D\u0041","tail\)"}) {
        const std::string s(text);
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
