// The second stage of the particle script compiler: builds a tree of concrete
// nodes that mirrors the script's layout (statement heads with their words,
// braces with the statements between them).
#pragma once

#include <list>
#include <string>

#include "extensions/Particle3D/PA/script/PAScriptLexer.h"

namespace fw {

enum class PAConcreteNodeType {
    VARIABLE = 0,
    VARIABLE_ASSIGNMENT = 1,
    WORD = 2,
    IMPORT = 3,
    QUOTE = 4,
    LBRACE = 5,
    RBRACE = 6,
    COLON = 7,
};

struct PAConcreteNode;
using PAConcreteNodeList = std::list<PAConcreteNode*>;

struct PAConcreteNode {
    PAConcreteNode() = default;
    PAConcreteNode(const PAConcreteNode&) = delete;
    PAConcreteNode& operator=(const PAConcreteNode&) = delete;
    // Deletes the children, depth first.
    ~PAConcreteNode();

    std::string token;
    std::string file;
    unsigned int line = 0;
    PAConcreteNodeType type = PAConcreteNodeType::WORD;
    PAConcreteNodeList children;
    PAConcreteNode* parent = nullptr;
};

class PAScriptParser {
public:
    // Braces open deeper than this are ignored with a message, so that the
    // tree, and every walk over it, stays shallow whatever the file holds.
    static constexpr int kMaxBraceDepth = 64;

    // Appends the roots built from tokens to nodes; the caller owns them.
    // Errors are printed and parsing goes on.
    void parse(PAConcreteNodeList& nodes, const PAScriptTokenList& tokens);
};

} // namespace fw
