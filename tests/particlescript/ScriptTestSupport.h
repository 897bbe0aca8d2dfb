// Runs the compiler's stages over a script text in a test and frees what they
// made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/script/PAScriptLexer.h"
#include "extensions/Particle3D/PA/script/PAScriptParser.h"
#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw::test {

struct Tokens {
    PAScriptTokenList list;
    Tokens() = default;
    Tokens(const Tokens&) = delete;
    Tokens& operator=(const Tokens&) = delete;
    ~Tokens()
    {
        for (PAScriptToken* token : list) {
            delete token;
        }
    }
};

inline std::unique_ptr<Tokens> tokenize(const std::string& text)
{
    auto tokens = std::make_unique<Tokens>();
    PAScriptLexer().tokenize(text, "test.pu", tokens->list);
    return tokens;
}

struct Roots {
    PAConcreteNodeList list;
    Roots() = default;
    Roots(const Roots&) = delete;
    Roots& operator=(const Roots&) = delete;
    ~Roots()
    {
        for (PAConcreteNode* root : list) {
            delete root;
        }
    }
};

inline std::unique_ptr<Roots> parse(const std::string& text)
{
    auto tokens = tokenize(text);
    auto roots = std::make_unique<Roots>();
    PAScriptParser().parse(roots->list, tokens->list);
    return roots;
}

// A concrete tree as text: a node's text, then its children in brackets;
// LBRACE and RBRACE nodes print as { and }, COLON as :, IMPORT and set as
// their words, VARIABLE with its $, QUOTE as <text>.
inline std::string describe(const PAConcreteNode* node)
{
    std::string out = node->type == PAConcreteNodeType::QUOTE ? "<" + node->token + ">" : node->token;
    if (!node->children.empty()) {
        out += "(";
        bool first = true;
        for (const PAConcreteNode* child : node->children) {
            out += first ? "" : " ";
            out += describe(child);
            first = false;
        }
        out += ")";
    }
    return out;
}

inline std::string describe(const PAConcreteNodeList& roots)
{
    std::string out;
    for (const PAConcreteNode* root : roots) {
        out += out.empty() ? "" : " | ";
        out += describe(root);
    }
    return out;
}

// The abstract tree of text, held by compiler under name (a compiler keeps
// the first tree of a name); null when the text holds no statement.
inline const PAAbstractNodeList* compileText(PAScriptCompiler& compiler, const std::string& text,
                                             const std::string& name = "inline.pu")
{
    auto roots = parse(text);
    if (!compiler.convertToAST(roots->list, name)) {
        return nullptr;
    }
    bool first = false;
    return compiler.compile(name, first);
}

// Translates the sections of a technique written as text into a new
// technique.
inline PAParticleSystem3D* translateTechnique(PAScriptCompiler& compiler, const std::string& body)
{
    PAParticleSystem3D* technique = PAParticleSystem3D::create();
    const PAAbstractNodeList* nodes = test::compileText(compiler, "technique t\n{\n" + body + "\n}\n");
    if (!nodes || nodes->empty()) {
        ADD_FAILURE() << body;
        return technique;
    }
    nodes->front()->context = technique;
    PAScriptTranslator dispatcher;
    for (PAAbstractNode* child : static_cast<PAObjectAbstractNode*>(nodes->front())->children) {
        dispatcher.processNode(&compiler, child);
    }
    return technique;
}

} // namespace fw::test
