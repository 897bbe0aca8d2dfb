/*
 * Loads small texts in the Properties format and checks what can be read back: headers, property
 * lines, variables, typed values, cursors, lookups, inheritance and clones. The PropertiesTest
 * fixture gives each test its own folder and sends log output to g_log, so a test can check both
 * the resulting tree and the warning that was logged. load() writes the text to a file and passes
 * its path, with an optional "#path" suffix, to createNonRefCounted. Pointers from getNamespace()
 * belong to the tree and are used while its root is held, whereas load() and clone() results are
 * owned by the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/fwLog.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/Properties.h"

using fw::Properties;

namespace {

// Global because the log sink is a plain function without a context argument. SetUp() empties it,
// so a test sees just its own lines.
std::vector<std::string> g_log;
// Builds the string from pointer and length, so it does not depend on a terminator.
void captureLog(const char* line, size_t length)
{
    g_log.emplace_back(line, length);
}

class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests apart, whether they run in one process or
        // in several at once.
        _dir =
            std::filesystem::temp_directory_path() / ("fwprops." + std::to_string(::getpid()) + "." +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
        g_log.clear();
        // Installed before any load, since the messages the tests look for are logged while the
        // file is being read.
        fw::setLogSink(captureLog);
    }
    void TearDown() override
    {
        // Puts the default sink back first, so that nothing logged later ends up in g_log.
        fw::setLogSink(nullptr);
        std::filesystem::remove_all(_dir);
    }

    // Writes text to a file and loads it (with an optional "#path").
    std::unique_ptr<Properties> load(const std::string& text, const std::string& path = "")
    {
        const std::string file = (_dir / "test.material").string();
        // Binary mode writes "\n" unchanged on all platforms, and the temporary stream closes
        // before the file is read.
        std::ofstream(file, std::ios::binary) << text;
        // The name says the object is not reference counted, so the unique_ptr deletes it. The
        // result may be null when the path after '#' matches nothing.
        return std::unique_ptr<Properties>(Properties::createNonRefCounted(file + path));
    }

    // Searches for a part of a line, so tests need not repeat the whole message.
    bool logged(const std::string& part) const
    {
        for (const auto& line : g_log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::filesystem::path _dir;
};

// name=value pairs in file order, for whole-namespace comparisons.
std::string propertiesOf(Properties* p)
{
    // Rewinds first so that earlier cursor moves do not matter. getString() without a name reads
    // the property the cursor stands on. The loop runs past the last property, after which the
    // cursor starts again from the front.
    std::string out;
    p->rewind();
    while (const char* name = p->getNextProperty()) {
        out += std::string(name) + "=" + p->getString() + ";";
    }
    return out;
}

// Covers a header with an id, one with a parent, one with neither, and braces on the same line or
// on a later one. The property after "pass {}" shows that the enclosing namespace goes on being
// read once a nested one has closed.
TEST_F(PropertiesTest, ReadsNamespaceHeaders)
{
    auto root = load("material base\n{\n    a = 1\n}\n"
                     "material m : base\n{\n    b = 2\n}\n"
                     "pass {}\n"
                     "after = yes\n"
                     "technique t2{\n}\n");
    ASSERT_NE(root, nullptr);
    Properties* m = root->getNamespace("m");
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->getNamespace(), "material");
    EXPECT_STREQ(m->getId(), "m");
    // The parent named after ":" is inherited from.
    EXPECT_EQ(propertiesOf(m), "a=1;b=2;");

    // Passing true looks for the namespace's name instead of its id. It is needed here because
    // "pass" has no id to search for.
    Properties* pass = root->getNamespace("pass", true);
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->getId(), "");
    EXPECT_EQ(pass->getNextProperty(), nullptr);
    EXPECT_EQ(pass->getNextNamespace(), nullptr);
    // Reading goes on after a namespace that opens and closes on one line.
    EXPECT_STREQ(root->getString("after"), "yes");
    EXPECT_NE(root->getNamespace("t2"), nullptr);
}

TEST_F(PropertiesTest, ReadsPropertyLines)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"blend = true // on\n", "blend=true // on;"},
        {"a = b = c\n", "a=b = c;"},
        {"  spaced   =   value with  spaces  \n", "spaced=value with  spaces;"},
        {"path res/a.png\n", "path=res/a.png;"},
        {"path res/a:b.png\n", "path=res/a;"},
        // A bare final word without a newline is a property with no value.
        {"a = 1\nflag", "a=1;flag=;"},
        {"a = 1\n// b = 2\nc = 3\n", "a=1;c=3;"},
        // A comment opened by "/*" ignores a "*/" on its own first line.
        {"/* note */\na = 1\n*/\nb = 2\n", "b=2;"},
        {"/*\na = 1\nend */   \nb = 2\n", "b=2;"},
        // No name or no value ends the namespace being read.
        {"x = 1\n= c\ny = 2\n", "x=1;"},
        {"x = 1\na =\ny = 2\n", "x=1;"},
        {"x = 1\n}\ny = 2\n", "x=1;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        auto root = load(c.text);
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(propertiesOf(root.get()), c.expected) << c.text;
    }
}

// A line is read at most 2047 characters at a time. "a = " takes four of them, which leaves 2043
// of the 3000 for the value. The other 957 come in as a further piece, and they must not keep b
// from being read.
TEST_F(PropertiesTest, LongLinesAreReadInPieces)
{
    const std::string value(3000, 'v');
    auto root = load("a = " + value + "\nb = 2\n");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root->getString("a")), value.substr(0, 2047 - 4));
    EXPECT_STREQ(root->getString("b"), "2");
}

// A variable is looked up in its own namespace and then outwards: "other" finds ${top} in the
// root, but the root does not see ${dir} defined inside m.
TEST_F(PropertiesTest, ResolvesVariables)
{
    auto root = load("${top} = outer\n"
                     "material m\n{\n"
                     "    ${dir} = textures/\n"
                     "    path = ${dir}\n"
                     "    other = ${top}\n"
                     "    missing = ${nope}\n"
                     "}\n");
    ASSERT_NE(root, nullptr);
    Properties* m = root->getNamespace("m");
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->getString("path"), "textures/");
    EXPECT_STREQ(m->getString("other"), "outer");
    EXPECT_STREQ(m->getString("${dir}"), "textures/");
    // A value naming an unknown variable counts as unset, so the caller's default is returned and
    // not the raw "${nope}".
    EXPECT_STREQ(m->getString("missing", "fallback"), "fallback");
    EXPECT_EQ(root->getVariable("dir"), nullptr);

    // Setting a name defined further up overwrites it there.
    m->setVariable("top", "changed");
    EXPECT_STREQ(root->getVariable("top"), "changed");
    // A null value is stored as an empty string, so the variable exists and the default "x" is not
    // used. With no outer variable of that name it is created on m itself, which is why the root
    // does not find it.
    m->setVariable("local", nullptr);
    EXPECT_STREQ(m->getVariable("local", "x"), "");
    EXPECT_EQ(root->getVariable("local"), nullptr);
}

// The name of 300 characters is over the limit both where it is defined and where it is used. The
// definition is dropped with a log line, reading goes on with the next property, and the use falls
// back to the default.
TEST_F(PropertiesTest, OverlongVariableNamesAreRefused)
{
    const std::string longName(300, 'n');
    auto root = load("${" + longName + "} = v\nkept = 1\nuse = ${" + longName + "}\n");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getString("kept"), "1");
    EXPECT_STREQ(root->getString("use", "default"), "default");
    EXPECT_EQ(root->getVariable(longName.c_str()), nullptr);
    EXPECT_TRUE(logged("variable names are limited"));
}

// The type follows from the text alone. A number may have a leading minus and a point but has to
// start with a digit after the sign, so "5." counts while ".5", "+1" and "1e5" are strings. Lists
// of 2, 3, 4 or 16 numbers are vectors or a matrix, and five numbers fit none of these. A missing
// name gives NONE, which is different from an empty string.
TEST_F(PropertiesTest, ClassifiesValues)
{
    auto root = load("v2 = 1,2\ncolor = #ff0000\nneg = -3\nhalf = -0.5\ntrail = 5.\n"
                     "lead = .5\nexp = 1e5\nplus = +1\nv3 = 1,2,3\nv4 = 1,2,3,4\n"
                     "m = 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\nfive = 1,2,3,4,5\nword = hello\n");
    ASSERT_NE(root, nullptr);
    using T = Properties::Type;
    const std::pair<const char*, T> cases[] = {
        {"v2", T::VECTOR2},  {"color", T::STRING}, {"neg", T::NUMBER},  {"half", T::NUMBER}, {"trail", T::NUMBER},
        {"lead", T::STRING}, {"exp", T::STRING},   {"plus", T::STRING}, {"v3", T::VECTOR3},  {"v4", T::VECTOR4},
        {"m", T::MATRIX},    {"five", T::STRING},  {"word", T::STRING}, {"absent", T::NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(root->getType(c.first), c.second) << c.first;
    }
}

TEST_F(PropertiesTest, TypedGettersParseOnDemand)
{
    auto root = load("i = 12abc\nf = 2.5\nl = -7\nbad = x\nyes = true\ncap = True\n"
                     "v2 = 1,2\nv3 = 1,2,3\nv4 = 1,2,3,4\nshort = 1\n"
                     "m = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\naxis = 0,0,1,90\n"
                     "c3 = #FF8000\nc4 = #FF800040\n");
    ASSERT_NE(root, nullptr);
    // Conversion stops at the first character that does not fit, so "12abc" gives 12 and "x" gives
    // 0, the same as a missing property.
    EXPECT_EQ(root->getInt("i"), 12);
    EXPECT_FLOAT_EQ(root->getFloat("f"), 2.5f);
    EXPECT_EQ(root->getLong("l"), -7);
    EXPECT_EQ(root->getInt("bad"), 0);
    EXPECT_EQ(root->getInt("absent"), 0);
    EXPECT_TRUE(root->getBool("yes"));
    // The default stands in for a missing property alone. "True" is present but is not the exact
    // word "true", so the result is false in spite of the default.
    EXPECT_FALSE(root->getBool("cap", true));
    EXPECT_TRUE(root->getBool("absent", true));

    fw::Vec2 v2;
    fw::Vec3 v3;
    fw::Vec4 v4;
    EXPECT_TRUE(root->getVec2("v2", &v2));
    EXPECT_EQ(v2, fw::Vec2(1, 2));
    EXPECT_TRUE(root->getVec3("v3", &v3));
    EXPECT_EQ(v3, fw::Vec3(1, 2, 3));
    EXPECT_TRUE(root->getVec4("v4", &v4));
    EXPECT_EQ(v4, fw::Vec4(1, 2, 3, 4));
    // Filled with other values first, to show that a failed read sets the output to zero instead
    // of leaving it alone.
    v3.set(9, 9, 9);
    EXPECT_FALSE(root->getVec3("short", &v3));
    EXPECT_EQ(v3, fw::Vec3(0, 0, 0));
    // A null output is allowed and turns the call into a check of the text.
    EXPECT_TRUE(Properties::parseVec2("3,4", nullptr));

    fw::Mat4 m;
    EXPECT_TRUE(root->getMat4("m", &m));
    for (int i = 0; i < 16; ++i) {
        // The sixteen numbers go into the array in the order they are written, with no
        // transposing.
        EXPECT_FLOAT_EQ(m.m[i], static_cast<float>(i + 1));
    }
    // A failed matrix read gives the identity, not zeros; the failed quaternion read further down
    // does likewise.
    EXPECT_FALSE(root->getMat4("v4", &m));
    EXPECT_TRUE(m.isIdentity());

    fw::Quaternion q;
    EXPECT_TRUE(root->getQuaternionFromAxisAngle("axis", &q));
    // The text holds an axis and an angle in degrees. Turning 90 degrees about z gives sin 45 for
    // z and cos 45 for w, both about 0.7071.
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6);
    EXPECT_FALSE(root->getQuaternionFromAxisAngle("v3", &q));
    EXPECT_TRUE(q.isIdentity());

    EXPECT_TRUE(root->getColor("c3", &v3));
    // Each pair of hexadecimal digits is divided by 255: FF gives 1, 80 gives 128 / 255 or about
    // 0.502, and 00 gives 0.
    EXPECT_EQ(v3, fw::Vec3(1.0f, 128.0f / 255.0f, 0.0f));
    v4.set(1, 1, 1, 1);
    // A colour with alpha needs all eight digits. Six are refused, not filled up with an opaque
    // alpha, and the output is cleared.
    EXPECT_FALSE(root->getColor("c3", &v4));
    EXPECT_EQ(v4, fw::Vec4(0, 0, 0, 0));
    EXPECT_TRUE(root->getColor("c4", &v4));
    EXPECT_EQ(v4, fw::Vec4(1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f));
    // The leading '#' is required, even when the digits themselves are valid.
    EXPECT_FALSE(Properties::parseColor("FF8000", &v3));
}

// Reaching the end returns null once, and the call after that starts again at the front.
// Properties and nested namespaces have separate cursors, so walking one does not move the other.
TEST_F(PropertiesTest, CursorsWrapAfterTheEnd)
{
    auto root = load("a = 1\nb = 2\nn1 {}\nn2 {}\n");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getNextProperty(), "a");
    EXPECT_STREQ(root->getNextProperty(), "b");
    EXPECT_EQ(root->getNextProperty(), nullptr);
    EXPECT_STREQ(root->getNextProperty(), "a");
    EXPECT_STREQ(root->getString(), "1");

    // Setting through the cursor, and before the first property.
    EXPECT_TRUE(root->setString(nullptr, "one"));
    EXPECT_STREQ(root->getString("a"), "one");
    root->rewind();
    // After rewind() the cursor stands before the first property, so there is nothing to read or
    // to set until getNextProperty() is called.
    EXPECT_EQ(root->getString(nullptr, "none"), std::string("none"));
    EXPECT_FALSE(root->setString(nullptr, "x"));
    // A null value still creates the property, so exists() finds it.
    EXPECT_TRUE(root->setString("c", nullptr));
    EXPECT_TRUE(root->exists("c"));
    EXPECT_FALSE(root->exists(nullptr));

    EXPECT_STREQ(root->getNextNamespace()->getNamespace(), "n1");
    EXPECT_STREQ(root->getNextNamespace()->getNamespace(), "n2");
    EXPECT_EQ(root->getNextNamespace(), nullptr);
    EXPECT_STREQ(root->getNextNamespace()->getNamespace(), "n1");
}

// The nested "c target" is two levels down but lies under the first child, so it is met before the
// top-level "d target". Turning recursion off with the third argument limits the search to direct
// children and finds d. With true as the second argument, names are compared instead of ids.
TEST_F(PropertiesTest, SearchesNamespacesDepthFirst)
{
    auto root = load("a x\n{\n    b y\n    {\n        c target {}\n    }\n}\nd target {}\n");
    ASSERT_NE(root, nullptr);
    Properties* found = root->getNamespace("target");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getNamespace(), "c");
    EXPECT_STREQ(root->getNamespace("target", false, false)->getNamespace(), "d");
    EXPECT_STREQ(root->getNamespace("b", true)->getId(), "y");
    EXPECT_EQ(root->getNamespace("none"), nullptr);
}

// The part after '#' is a list of ids separated by '/', each looked up among the direct children
// of the one before. "#tech2" therefore fails, although the namespace exists one level further
// down. The result is the selected namespace with its properties and children, detached from the
// rest of the file.
TEST_F(PropertiesTest, SelectsANamespaceByPath)
{
    const std::string text = "material mat1\n{\n    technique tech1 {}\n    technique tech2\n    {\n        k = v\n"
                             "        pass p {}\n    }\n}\n";
    auto tech = load(text, "#mat1/tech2");
    ASSERT_NE(tech, nullptr);
    EXPECT_STREQ(tech->getNamespace(), "technique");
    EXPECT_STREQ(tech->getId(), "tech2");
    EXPECT_STREQ(tech->getString("k"), "v");
    EXPECT_NE(tech->getNamespace("p"), nullptr);

    EXPECT_EQ(load(text, "#mat1/nope"), nullptr);
    EXPECT_EQ(load(text, "#tech2"), nullptr);
    EXPECT_NE(load(text, "#mat1"), nullptr);
    EXPECT_EQ(Properties::createNonRefCounted(""), nullptr);
}

// A file that cannot be opened gives an empty object, not null. A null result means that the path
// was empty or that nothing matched its "#" part.
TEST_F(PropertiesTest, AMissingFileReadsAsEmpty)
{
    std::unique_ptr<Properties> p(Properties::createNonRefCounted((_dir / "missing.material").string()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getNextProperty(), nullptr);
    EXPECT_EQ(p->getNextNamespace(), nullptr);
}

// The parent's properties come first and keep their places, so b is overridden where it stood and
// c is added at the end. Nested namespaces with the same id are merged by the same rule: t gets x
// from the base and y of its own. Those found on one side alone, such as "other" and "extra", are
// kept as well.
TEST_F(PropertiesTest, InheritsAndOverrides)
{
    auto root = load("material base\n{\n    a = 1\n    b = 2\n"
                     "    technique t\n    {\n        x = 1\n    }\n"
                     "    technique other\n    {\n        o = 1\n    }\n}\n"
                     "material derived : base\n{\n    b = 3\n    ${v} = 5\n    c = ${v}\n"
                     "    technique t\n    {\n        y = 2\n    }\n"
                     "    technique extra {}\n}\n");
    ASSERT_NE(root, nullptr);
    Properties* d = root->getNamespace("derived");
    ASSERT_NE(d, nullptr);
    // A value naming the derived namespace's own variable survives the merge.
    EXPECT_EQ(propertiesOf(d), "a=1;b=3;c=5;");
    Properties* t = d->getNamespace("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(propertiesOf(t), "x=1;y=2;");
    EXPECT_NE(d->getNamespace("other"), nullptr);
    EXPECT_NE(d->getNamespace("extra"), nullptr);
    // The base is left as it was.
    EXPECT_EQ(propertiesOf(root->getNamespace("base")), "a=1;b=2;");
}

// Following the parents without a check would not end for any of these: one names itself, two name
// each other, and the third inherits from the namespace around it. The load must still return a
// tree and log the problem.
TEST_F(PropertiesTest, InheritanceCyclesAreLoggedAndLeftAlone)
{
    const char* cases[] = {
        "n self : self\n{\n    a = 1\n}\n",
        "n x : y\n{\n    a = 1\n}\nn y : x\n{\n    b = 2\n}\n",
        // Inheriting from the enclosing namespace, reached through another.
        "n d : p {}\nn s\n{\n    n p : s\n    {\n        a = 1\n    }\n}\n",
    };
    for (const char* text : cases) {
        // Cleared for each text, so a message from the previous one cannot make the check pass.
        g_log.clear();
        auto root = load(text);
        ASSERT_NE(root, nullptr) << text;
        EXPECT_TRUE(logged("inheritance cycle")) << text;
    }
    // A namespace may inherit from one nested inside it.
    g_log.clear();
    // The parent lies inside the heir, but p does not inherit from d, so there is no cycle. The
    // contents of p, the property k and the namespace inner, are copied into d.
    auto root = load("n d : p\n{\n    n p\n    {\n        k = 1\n        n inner {}\n    }\n}\n");
    ASSERT_NE(root, nullptr);
    Properties* d = root->getNamespace("d");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->getString("k"), "1");
    EXPECT_NE(d->getNamespace("inner"), nullptr);
    EXPECT_FALSE(logged("inheritance cycle"));
}

// Copying 20000 properties into 100 heirs would make two million of them from a file of modest
// size. A limit stops this with a log line. Inheritance done before the limit was reached is kept,
// as d0 shows.
TEST_F(PropertiesTest, InheritanceThatWouldExplodeIsRefused)
{
    // One big namespace inherited by many others would copy it every time.
    std::string text = "n big\n{\n";
    for (int i = 0; i < 20000; ++i) {
        text += "    p" + std::to_string(i) + " = 1\n";
    }
    text += "}\n";
    for (int i = 0; i < 100; ++i) {
        text += "n d" + std::to_string(i) + " : big {}\n";
    }
    auto root = load(text);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logged("would grow the tree"));
    EXPECT_STREQ(root->getNamespace("d0")->getString("p5"), "1");
}

// Each namespace's parent is found through an index: many namespaces that
// inherit from one defined last do not each walk the whole tree to find it.
TEST_F(PropertiesTest, ParentsAreFoundWithoutWalkingTheTree)
{
    // With the base defined last, a plain search would pass about 20000 namespaces for each heir,
    // some 400 million steps in all. The bound below allows four per heir, or 80000.
    constexpr int kCount = 20000;
    std::string text;
    for (int i = 0; i < kCount; ++i) {
        text += "n d" + std::to_string(i) + " : base {}\n";
    }
    text += "n base\n{\n    a = 1\n}\n";
    // The counter runs on across loads in the whole process, so the cost of this one is a
    // difference.
    const uint64_t before = Properties::getInheritanceLookupSteps();
    auto root = load(text);
    ASSERT_NE(root, nullptr);
    EXPECT_LE(Properties::getInheritanceLookupSteps() - before, uint64_t(4) * kCount);
    EXPECT_STREQ(root->getNamespace("d0")->getString("a"), "1");
    EXPECT_STREQ(root->getNamespace("d19999")->getString("a"), "1");
}

// The parent is the first namespace of its id in depth-first order within
// the enclosing namespace, counting what earlier inheritance put there.
TEST_F(PropertiesTest, TheFirstParentInDepthFirstOrderIsTaken)
{
    // For "d : x" the x nested in a comes before the outer one and gives "inner". Namespace q has
    // inherited from p by the time e is handled, so q's y holds k = copied beside its own j = 2. A
    // depth-first search for y meets it before both p's y and the plain one, and e receives both
    // properties.
    auto root = load("n a\n{\n    n x\n    {\n        k = inner\n    }\n}\n"
                     "n x\n{\n    k = outer\n}\n"
                     "n d : x {}\n"
                     "n q : p\n{\n    n y\n    {\n        j = 2\n    }\n}\n"
                     "n p\n{\n    n y\n    {\n        k = copied\n    }\n}\n"
                     "n y\n{\n    k = plain\n}\n"
                     "n e : y {}\n"
                     "n s\n{\n    n f : x {}\n    n x\n    {\n        k = scoped\n    }\n}\n");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getNamespace("d")->getString("k"), "inner");
    // q comes before p, and its y has become p's y with q's additions.
    EXPECT_STREQ(root->getNamespace("e")->getString("k"), "copied");
    EXPECT_STREQ(root->getNamespace("e")->getString("j"), "2");
    // Within s only s's own namespaces are searched.
    EXPECT_STREQ(root->getNamespace("s")->getNamespace("f")->getString("k"), "scoped");
}

// The 5000 headers are left unclosed, so the test also covers a file that ends inside open
// namespaces. Levels beyond the limit are dropped, and those above it stay usable.
TEST_F(PropertiesTest, DeepNestingIsCutWithALogLine)
{
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "n {\n";
    }
    auto root = load(text);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logged("nested deeper than"));
    int depth = 0;
    // Goes down through the first child of each level. The assignment in the condition ends the
    // loop at the first namespace without a child, so depth counts the levels below the root.
    for (Properties* p = root.get(); (p = p->getNextNamespace()) != nullptr;) {
        ++depth;
    }
    EXPECT_EQ(depth, Properties::kMaxNestingDepth);
}

// The copy keeps its id, properties and nested namespaces but loses its surroundings. Here ${v}
// was defined in the root, so the same text no longer resolves in the copy and the default is
// returned.
TEST_F(PropertiesTest, ClonesAreDetached)
{
    auto root = load("${v} = 1\nmaterial m\n{\n    a = ${v}\n    technique t { }\n}\n");
    ASSERT_NE(root, nullptr);
    std::unique_ptr<Properties> copy(root->getNamespace("m")->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getId(), "m");
    EXPECT_NE(copy->getNamespace("t"), nullptr);
    // No parent and no variables: the variable no longer resolves.
    EXPECT_STREQ(copy->getString("a", "unset"), "unset");
    // Deleting the original tree first shows that the copy owns its nested namespaces and does not
    // point into the old tree.
    root.reset();
    EXPECT_NE(copy->getNamespace("t"), nullptr);
}

} // namespace
