/*
 * Compiles small scripts and compares the abstract tree that comes back with its text form. The
 * fixture's tests share the process-wide compiler, which remembers results by path. Text goes
 * through write to compile, which also captures what was printed, and describe turns the nodes
 * into the string to compare. The last two tests skip the disk: they hand parsed nodes to
 * convertToAST under a name, then fetch the result by calling compile with that name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"

namespace fw {
namespace {

// The compiler's cache lives as long as the process, so every test writes
// files of its own names.
class PAScriptCompilerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The counter separates the tests of one process and the process id separates runs going
        // on at once; in process 4242 the first two directories end in 4242-0 and 4242-1.
        static std::atomic<int> serial{0};
        _dir = std::filesystem::temp_directory_path() /
               ("particlescript-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (_dir / name).string();
        // Binary mode keeps line ends byte for byte. The temporary stream closes at the end of the
        // statement, so the file is complete before its path, which is also its cache key, is
        // returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // On return, first is true unless the list was already in the cache. The list stays with the
    // compiler, so callers only read it; _printed holds the output of the latest call alone.
    const PAAbstractNodeList* compile(const std::string& path, bool& first)
    {
        testing::internal::CaptureStdout();
        const PAAbstractNodeList* nodes = PAScriptCompiler::getInstance()->compile(path, first);
        _printed = testing::internal::GetCapturedStdout();
        return nodes;
    }

    std::filesystem::path _dir;
    std::string _printed;
};

// An abstract tree as text: atoms as their value; properties as
// name(values); objects as class[name](values){children}.
std::string describe(const PAAbstractNode* node);

std::string describeList(const PAAbstractNodeList& nodes)
{
    std::string out;
    for (const PAAbstractNode* node : nodes) {
        out += out.empty() ? "" : " ";
        out += describe(node);
    }
    return out;
}

// Casts by the type tag and recurses through describeList for nested nodes: "a 1" is a property
// named a holding the atom 1, which gives a(1).
std::string describe(const PAAbstractNode* node)
{
    switch (node->type) {
    case PAAbstractNodeType::ATOM:
        return static_cast<const PAAtomAbstractNode*>(node)->value;
    case PAAbstractNodeType::PROPERTY: {
        auto* property = static_cast<const PAPropertyAbstractNode*>(node);
        return property->name + "(" + describeList(property->values) + ")";
    }
    case PAAbstractNodeType::OBJECT: {
        auto* object = static_cast<const PAObjectAbstractNode*>(node);
        return object->className + "[" + object->name + "](" + describeList(object->values) + "){" +
               describeList(object->children) + "}";
    }
    }
    return "?";
}

struct CompileCase {
    const char* what;
    std::string text;
    std::string tree;
};

TEST_F(PAScriptCompilerTest, ConvertsStatementsIntoObjectsPropertiesAndAtoms)
{
    // In an object header the first word becomes the class and a bare second word the name; in
    // "affector Colour myColour" the third lands among the values. A header whose brace never
    // closes stays a property: "e Box {" followed by "rate 10" gives e the values Box and a nested
    // property called {, which holds rate(10).
    const CompileCase cases[] = {
        {"nested objects", "system example { technique { } }", "system[example](){technique[](){}}"},
        {"component with its own name", "affector Colour myColour { colour_operation multiply }",
         "affector[Colour](myColour){colour_operation(multiply)}"},
        {"colon keeps its atom and drops the base", "emitter Box : base {}", "emitter[Box](:){}"},
        {"quoted second word is a value", "system \"my fx\" {}", "system[](my fx){}"},
        {"variable value stays as written", "s { size $width }", "s[](){size($width)}"},
        {"import and set become properties", "import a of b\nset $v 2\n", "import(a b) set($v 2)"},
        {"word alone on its line is an atom", "lonely\n", "lonely"},
        {"unclosed header becomes a property named {", "e Box {\nrate 10\n", "e(Box {(rate(10)))"},
        {"statement that starts with a brace child", "s {\n a 1\n b\n}", "s[](){a(1) b}"},
    };
    // A reused name would be answered from the cache with the earlier tree, so each row gets a
    // numbered file.
    int serial = 0;
    for (const CompileCase& c : cases) {
        bool first = false;
        const PAAbstractNodeList* nodes = compile(write("case" + std::to_string(serial++) + ".pu", c.text), first);
        ASSERT_NE(nodes, nullptr) << c.what;
        EXPECT_TRUE(first) << c.what;
        EXPECT_EQ(describeList(*nodes), c.tree) << c.what;
    }
}

TEST_F(PAScriptCompilerTest, NodesKnowTheirFileLineAndParent)
{
    bool first = false;
    const std::string path = write("fx.pu", "system fx\n{\n  technique\n  {\n    emission_rate 10\n  }\n}\n");
    const PAAbstractNodeList* nodes = compile(path, first);
    ASSERT_NE(nodes, nullptr);
    auto* system = static_cast<PAObjectAbstractNode*>(nodes->front());
    EXPECT_EQ(system->parent, nullptr);
    EXPECT_EQ(system->file, path);
    EXPECT_EQ(system->line, 1u);
    EXPECT_EQ(system->getValue(), "system");
    EXPECT_FALSE(system->abstract);
    EXPECT_EQ(system->context, nullptr);
    auto* technique = static_cast<PAObjectAbstractNode*>(system->children.front());
    EXPECT_EQ(technique->parent, system);
    EXPECT_EQ(technique->line, 3u);
    auto* rate = static_cast<PAPropertyAbstractNode*>(technique->children.front());
    EXPECT_EQ(rate->getValue(), "emission_rate");
    EXPECT_EQ(rate->parent, technique);
    EXPECT_EQ(rate->line, 5u);
    EXPECT_EQ(rate->values.front()->parent, rate);
    EXPECT_EQ(rate->values.front()->getValue(), "10");
}

TEST_F(PAScriptCompilerTest, CompilesAFileOnceAndKeepsItAfterTheFileIsGone)
{
    const std::string path = write("once.pu", "system once { }");
    bool first = false;
    const PAAbstractNodeList* nodes = compile(path, first);
    ASSERT_NE(nodes, nullptr);
    EXPECT_TRUE(first);

    // With the file gone, only the cache can answer the second call, with the very same list and
    // nodes.
    std::filesystem::remove(path);
    const PAAbstractNodeList* again = compile(path, first);
    EXPECT_FALSE(first);
    EXPECT_EQ(again, nodes);
    EXPECT_EQ(again->front(), nodes->front());
}

// An empty result is not remembered: null comes back with first true, and the path is compiled
// anew once it holds a statement. A missing file gives the same answer.
TEST_F(PAScriptCompilerTest, FilesWithNoStatementAreNotCached)
{
    const std::string inputs[] = {"// only a comment", "", "\n\n  \t\n", "/* a\nblock */"};
    int serial = 0;
    for (const std::string& text : inputs) {
        const std::string path = write("empty" + std::to_string(serial++) + ".pu", text);
        bool first = false;
        EXPECT_EQ(compile(path, first), nullptr) << text;
        EXPECT_TRUE(first) << text;

        // write puts the directory in front itself, so only the file name goes in. The same path
        // is overwritten to try the same cache key again.
        write(std::filesystem::path(path).filename().string(), "system later { }");
        const PAAbstractNodeList* nodes = compile(path, first);
        ASSERT_NE(nodes, nullptr) << text;
        EXPECT_TRUE(first) << text;
        EXPECT_EQ(describe(nodes->front()), "system[later](){}");
    }
    bool first = false;
    EXPECT_EQ(compile((_dir / "missing.pu").string(), first), nullptr);
    EXPECT_TRUE(first);
}

TEST_F(PAScriptCompilerTest, ReportsTheStagesMessagesAndKeepsTheTree)
{
    bool first = false;
    const PAAbstractNodeList* nodes = compile(write("bad.pu", "a b :\n\"open"), first);
    // The unclosed quote makes the lexer print the first line, and the colon with no name after it
    // brings the parser's message. The tokens read before the quote still make a tree.
    EXPECT_EQ(_printed, "Exception\nexpected object identifier at line 1 ScriptParser::parse\n");
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(describeList(*nodes), "a(b :)");
}

TEST(PAScriptCompiler, ConvertingANameAlreadyCachedKeepsTheFirstNodes)
{
    PAScriptCompiler compiler;
    auto first = test::parse("a 1");
    auto second = test::parse("b 2");
    EXPECT_TRUE(compiler.convertToAST(first->list, "same.pu"));
    bool isFirst = true;
    const PAAbstractNodeList* nodes = compiler.compile("same.pu", isFirst);
    EXPECT_FALSE(isFirst);
    // Success is reported, yet the list stored first stays: the tree is still a(1), not b(2).
    EXPECT_TRUE(compiler.convertToAST(second->list, "same.pu"));
    EXPECT_EQ(compiler.compile("same.pu", isFirst), nodes);
    EXPECT_EQ(describe(nodes->front()), "a(1)");
    EXPECT_FALSE(compiler.convertToAST(PAConcreteNodeList{}, "other.pu"));
}

TEST(PAAbstractNode, CloneCopiesDeeplyAndReparentsTheCopy)
{
    PAScriptCompiler compiler;
    auto roots = test::parse("emitter Box named {\nrate 10\ndyn { min 1 }\n}");
    ASSERT_TRUE(compiler.convertToAST(roots->list, "clone.pu"));
    bool isFirst = false;
    auto* original = static_cast<PAObjectAbstractNode*>(compiler.compile("clone.pu", isFirst)->front());
    int engineObject = 0;
    // Only the address matters here. The cloned object takes over its context, while the cloned
    // property below it starts with null.
    original->context = &engineObject;
    original->children.front()->context = &engineObject;

    std::unique_ptr<PAAbstractNode> copy(original->clone());
    auto* object = static_cast<PAObjectAbstractNode*>(copy.get());
    EXPECT_EQ(describe(object), describe(original));
    EXPECT_EQ(object->parent, original->parent);
    EXPECT_EQ(object->context, &engineObject);
    // The file name comes from the parsed tokens, not from the cache name clone.pu.
    EXPECT_EQ(object->file, "test.pu");
    ASSERT_EQ(object->values.size(), 1u);
    EXPECT_NE(object->values.front(), original->values.front());
    EXPECT_EQ(object->values.front()->parent, object);
    auto* rate = static_cast<PAPropertyAbstractNode*>(object->children.front());
    EXPECT_NE(rate, original->children.front());
    EXPECT_EQ(rate->parent, object);
    EXPECT_EQ(rate->context, nullptr);
    EXPECT_EQ(rate->values.front()->parent, rate);
}

} // namespace
} // namespace fw
