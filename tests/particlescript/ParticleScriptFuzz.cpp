// Feeds arbitrary bytes through the particle script lexer, parser and
// converter, and holds the results to the shape they promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "extensions/Particle3D/PU/PAScriptCompiler.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::string deep;
    for (int i = 0; i < 200; ++i) {
        deep += "a{";
    }
    const std::string texts[] = {
        "system example\n{\n technique\n {\n  emitter Point\n  {\n   emission_rate 10\n  }\n }\n}\n",
        "affector Colour c { time_colour 0 1 1 1 1 // note\n time_colour 1 0 0 0 0 }",
        "emitter Box : base \"q\\\"x\" { $v }\n}}}\n{{{",
        "import",
        "import a",
        "import a of",
        "set",
        "set $v",
        "set x y",
        "a :",
        "a :\n\n",
        "/* open",
        "\"open",
        "a /*/ b */ c\r\r\n",
        deep,
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : texts) {
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
}
} // namespace fw::test

namespace {

void check(const fw::PAAbstractNode* node, const fw::PAAbstractNode* parent)
{
    if (node->parent != parent) {
        std::abort();
    }
    if (node->type == fw::PAAbstractNodeType::PROPERTY) {
        for (const fw::PAAbstractNode* value : static_cast<const fw::PAPropertyAbstractNode*>(node)->values) {
            check(value, node);
        }
    } else if (node->type == fw::PAAbstractNodeType::OBJECT) {
        auto* object = static_cast<const fw::PAObjectAbstractNode*>(node);
        for (const fw::PAAbstractNode* value : object->values) {
            if (value->type != fw::PAAbstractNodeType::ATOM) {
                std::abort();
            }
            check(value, node);
        }
        for (const fw::PAAbstractNode* child : object->children) {
            check(child, node);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fw::PAScriptTokenList tokens;
    fw::PAScriptLexer().tokenize(text, "fuzz.pu", tokens);
    fw::PAConcreteNodeList roots;
    fw::PAScriptParser().parse(roots, tokens);
    // A fresh compiler each time: the process-wide one would keep every input.
    fw::PAScriptCompiler compiler;
    if (compiler.convertToAST(roots, "fuzz.pu") == roots.empty()) {
        std::abort();
    }
    if (!roots.empty()) {
        // Served from the cache: no file is read.
        bool first = true;
        const fw::PAAbstractNodeList* nodes = compiler.compile("fuzz.pu", first);
        if (!nodes || first || nodes->size() != roots.size()) {
            std::abort();
        }
        for (const fw::PAAbstractNode* node : *nodes) {
            check(node, nullptr);
            delete node->clone();
        }
    }
    for (fw::PAConcreteNode* root : roots) {
        delete root;
    }
    for (fw::PAScriptToken* token : tokens) {
        delete token;
    }
    return 0;
}
