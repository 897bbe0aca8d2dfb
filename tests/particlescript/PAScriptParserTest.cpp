/*
 * Parses script text into concrete nodes and compares the tree, its positions and the printed
 * messages. In the tree text, children stand in parentheses behind their node, quoted text in
 * angle brackets, and roots are parted by a bar. Table rows go through test::parse and
 * test::describe with stdout captured, because the parser reports trouble by printing and then
 * carries on. The nesting test walks the nodes by hand instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"

namespace fw {
namespace {

struct ParseCase {
    const char* what;
    std::string text;
    std::string tree;
};

TEST(PAScriptParser, BuildsTheLayoutOfStatementsAndBraces)
{
    // A head word owns its values and both braces, while the statements of the body hang below the
    // opening brace: "a b { c d }" gives a the children b, { and }, and { the child c(d). A quoted
    // base name after a colon keeps its quotes, an import target loses them. A comment swallows
    // the line end, so time_to_live and 5 join the values of emission_rate.
    const ParseCase cases[] = {
        {"the ten-line example", "system example\n{\ntechnique\n{\nemitter Point\n{\nemission_rate 10\n}\n}\n}\n",
         "system(example {(technique({(emitter(Point {(emission_rate(10)) })) })) })"},
        {"header and braces on one line", "a b { c d }", "a(b {(c(d)) })"},
        {"blank lines between a head and its brace", "a\n\n\n{\nb 1\n}", "a({(b(1)) })"},
        {"blank line between properties gives no node", "s {\na 1\n\nb 2\n}", "s({(a(1) b(2)) })"},
        {"brace at the start of the file is ignored", "{\na 1\n}", "a(1) | }"},
        {"brace on its own line inside a body is ignored", "s {\n{\na 1\n}\n}", "s({(a(1)) }) | }"},
        {"brace after a set statement is ignored", "set $v 1 {\na 1\n}", "set($v 1) | a(1) | }"},
        {"colon with a word and a quoted name", "emitter Box : base \"other\" {\n}",
         "emitter(Box :(base <\"other\">) { })"},
        {"colon names may follow on later lines", "e B :\nbase {\n}", "e(B :(base) { })"},
        {"statement starting with a quote or variable is skipped", "\"q\" $v x 1\n", "x(1)"},
        {"import target and source, middle word skipped", "import x of y\n", "import(x y)"},
        {"quoted import target loses its quotes", "import \"a b\" from \"c\"\n", "import(<a b> <c>)"},
        {"set with a variable and a value", "set $v 3\n", "set($v 3)"},
        {"import and set inside a statement are words", "a import set\n", "a(import set)"},
        {"quoted and variable values of a property", "p \"x y\" $w\n", "p(<x y> $w)"},
        {"property line followed by a comment takes the next line", "emission_rate 10 // r\ntime_to_live 5\n",
         "emission_rate(10 time_to_live 5)"},
        {"unmatched closing brace at top level is a root", "}\na 1", "} | a(1)"},
        {"unclosed brace keeps the rest inside it", "a {\nb 1\nc 2", "a({(b(1) c(2)))"},
        {"closing brace right after a property", "s {\na 1 }\nb 2", "s({(a(1)) }) | b(2)"},
        {"statements inside an import line", "s {\nimport a b c\nd 1\n}", "s({(import(a c) d(1)) })"},
    };
    for (const ParseCase& c : cases) {
        // Whatever the parser prints is dropped here, as only the tree counts.
        testing::internal::CaptureStdout();
        auto roots = test::parse(c.text);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(test::describe(roots->list), c.tree) << c.what;
    }
}

TEST(PAScriptParser, NodesCarryTypeFileLineAndParent)
{
    auto roots = test::parse("system s\n{\n  set $v \"q\"\n}\n");
    ASSERT_EQ(roots->list.size(), 1u);
    const PAConcreteNode* system = roots->list.front();
    EXPECT_EQ(system->type, PAConcreteNodeType::WORD);
    EXPECT_EQ(system->parent, nullptr);
    EXPECT_EQ(system->file, "test.pu");
    // The three children are the name s, the opening and the closing brace; set belongs to the
    // opening brace, not to system.
    ASSERT_EQ(system->children.size(), 3u);
    const PAConcreteNode* lbrace = *std::next(system->children.begin());
    EXPECT_EQ(lbrace->type, PAConcreteNodeType::LBRACE);
    EXPECT_EQ(lbrace->parent, system);
    EXPECT_EQ(lbrace->line, 2u);
    EXPECT_EQ(system->children.back()->type, PAConcreteNodeType::RBRACE);
    EXPECT_EQ(system->children.back()->parent, system);
    const PAConcreteNode* set = lbrace->children.front();
    EXPECT_EQ(set->type, PAConcreteNodeType::VARIABLE_ASSIGNMENT);
    EXPECT_EQ(set->line, 3u);
    EXPECT_EQ(set->parent, lbrace);
    EXPECT_EQ(set->children.front()->type, PAConcreteNodeType::VARIABLE);
    EXPECT_EQ(set->children.back()->type, PAConcreteNodeType::QUOTE);
    EXPECT_EQ(set->children.back()->token, "q");
}

struct MessageCase {
    const char* what;
    std::string text;
    std::string printed;
    std::string tree;
};

TEST(PAScriptParser, PrintsItsMessagesAndKeepsGoing)
{
    // For an import target, an import source or a set value, a token of the wrong kind is used up
    // and leaves empty text, whereas tokens that run out drop the statement. In "import { x y" the
    // brace is taken as the target, x is the skipped middle word and y the source, hence import(<>
    // y). In "set $v {}" the opening brace goes as the value, and the closing one becomes a root.
    const MessageCase cases[] = {
        {"colon at the end of the tokens", "a b :", "expected object identifier at line 1 ScriptParser::parse\n",
         "a(b :)"},
        {"colon followed by a brace", "a :\n\n{\nc 1\n}", "expected object identifier at line 1 ScriptParser::parse\n",
         "a(: {(c(1)) })"},
        {"import with a brace for a target", "import { x y\nb 1",
         "Except,expected import target at line :1,ScriptParser::parse", "import(<> y) | b(1)"},
        {"import ending before its target", "s 1\nimport",
         "Except,expected import target at line :2,ScriptParser::parse", "s(1)"},
        {"import ending before its source", "import x of", "expected import source at line :1,ScriptParser::parse", ""},
        {"import with a line end for a source", "import x of\ny 1",
         "expected import source at line :1,ScriptParser::parse", "import(x <>) | y(1)"},
        {"set without a variable", "set v 3\n", "Exception", "set(v 3)"},
        {"set ending before its variable", "set", "Exception", ""},
        {"set ending before its value", "set $v", "expected variable value at line 1 ScriptParser::parse\n", ""},
        {"set with a brace for a value", "set $v {}", "expected variable value at line 1 ScriptParser::parse\n",
         "set($v <>) | }"},
    };
    for (const MessageCase& c : cases) {
        testing::internal::CaptureStdout();
        auto roots = test::parse(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
        EXPECT_EQ(test::describe(roots->list), c.tree) << c.what;
    }
}

TEST(PAScriptParser, IgnoresBracesNestedBeyondTheLimit)
{
    std::string text;
    const int depth = PAScriptParser::kMaxBraceDepth + 3;
    for (int i = 0; i < depth; ++i) {
        text += "a {\n";
    }
    text += "leaf 1\n";
    for (int i = 0; i < depth; ++i) {
        text += "}\n";
    }
    testing::internal::CaptureStdout();
    auto roots = test::parse(text);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("braces nested too deeply at line 65 ScriptParser::parse\n"), std::string::npos);

    int braces = 0;
    const PAConcreteNode* node = roots->list.front();
    // Goes down one kept brace per round, by way of the first statement inside it, and stops at
    // the statement that has no brace left.
    while (!node->children.empty()) {
        const PAConcreteNode* next = nullptr;
        for (const PAConcreteNode* child : node->children) {
            if (child->type == PAConcreteNodeType::LBRACE) {
                next = child;
                ++braces;
            }
        }
        if (!next) {
            break;
        }
        // The text nests deeper than the limit, so every kept brace holds at least one statement
        // and front is valid.
        node = next->children.front();
    }
    EXPECT_EQ(braces, PAScriptParser::kMaxBraceDepth);
}

} // namespace
} // namespace fw
