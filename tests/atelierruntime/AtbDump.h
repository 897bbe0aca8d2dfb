// A whole container document as one line of text, so a test can compare a
// tree at a glance: name:type=value{children}.
#pragma once

#include <string>

#include "editor-support/atelier/container/AtelierLoader.h"

namespace fw::test {

inline std::string dumpAtb(atelier::AtelierLoader& loader, atelier::stExpAtelierNode* node, int depth = 0)
{
    if (!node || depth > 64) {
        return "?";
    }
    std::string out = std::string(node->getName(&loader)) + ":" + std::to_string(node->getType(&loader)) + "=" +
                      node->getValue(&loader);
    const int count = node->getChildNum();
    if (count > 0) {
        atelier::stExpAtelierNode* children = node->getChildArray(&loader);
        out += "{";
        for (int i = 0; i < count; ++i) {
            out += (i ? "," : "") + dumpAtb(loader, children ? children + i : nullptr, depth + 1);
        }
        out += "}";
    }
    return out;
}

} // namespace fw::test
