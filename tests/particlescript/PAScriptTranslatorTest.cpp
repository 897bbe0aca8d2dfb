/*
 * Checks how abstract nodes are read, validated and matched with translators. The readers turn
 * atoms, or a range of a property's values, into plain values; the checks judge a whole property
 * by the count and kind of its values. Both work on nodes made by atom and property. The manager
 * tests compile a script of nested sections, index its objects by parent and class, and compare
 * translator pointers, since a section's place decides whether it gets one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"
#include "extensions/Particle3D/PA/script/PATranslateManager.h"

namespace {

using fw::PAAbstractNode;
using fw::PAAtomAbstractNode;
using fw::PAObjectAbstractNode;
using fw::PAPropertyAbstractNode;
using fw::PAScriptTranslator;
using fw::PAValidateType;

std::unique_ptr<PAAtomAbstractNode> atom(const std::string& text)
{
    auto node = std::make_unique<PAAtomAbstractNode>();
    node->value = text;
    return node;
}

// A property whose values are the words of text.
std::unique_ptr<PAPropertyAbstractNode> property(const std::string& text)
{
    auto prop = std::make_unique<PAPropertyAbstractNode>();
    prop->name = "p";
    // Words are split at blanks, so empty text gives a property without values, which the tables
    // use as a case of its own.
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Each value names the property as its parent. Returning the unique_ptr moves only the
        // pointer, so that address stays valid for the caller.
        auto* value = new PAAtomAbstractNode(prop.get());
        value->value = word;
        prop->values.push_back(value);
    }
    return prop;
}

TEST(PAScriptTranslatorReaders, NumbersTakeTheLeadingNumberOrFailAndKeepTheOutput)
{
    struct Case {
        std::string text;
        bool ok;
        float value;
    };
    // Text after the number is ignored, as in 1.5abc, and a lone minus sign is no number. Every
    // row starts from 7, so a 7 afterwards shows that a failed read wrote nothing.
    const Case cases[] = {
        {"2e1", true, 20.0f}, {"1.5abc", true, 1.5f}, {"  -0.25", true, -0.25f},
        {"abc", false, 7.0f}, {"", false, 7.0f},      {"-", false, 7.0f},
    };
    for (const Case& c : cases) {
        float out = 7.0f;
        EXPECT_EQ(PAScriptTranslator::getFloat(*atom(c.text), &out), c.ok) << c.text;
        EXPECT_FLOAT_EQ(out, c.value) << c.text;
    }
}

TEST(PAScriptTranslatorReaders, IntegersClampInsteadOfOverflowing)
{
    struct IntCase {
        std::string text;
        bool ok;
        int value;
    };
    // Reading stops at the first character that does not fit: 1.9 gives 1, without rounding.
    // 99999999999 lies above 2147483647 and comes out as INT_MAX, still as a success.
    const IntCase ints[] = {
        {"7x", true, 7},
        {" -3", true, -3},
        {"1.9", true, 1},
        {"x1", false, 5},
        {"99999999999", true, INT_MAX},
        {"-99999999999", true, INT_MIN},
    };
    for (const IntCase& c : ints) {
        int out = 5;
        EXPECT_EQ(PAScriptTranslator::getInt(*atom(c.text), &out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }

    struct UIntCase {
        std::string text;
        bool ok;
        unsigned int value;
    };
    // -1 gives its value modulo 4294967296, that is 4294967295, which is also where a number that
    // is too large gets clamped.
    const UIntCase uints[] = {
        {"12", true, 12u},
        {"-1", true, 4294967295u},
        {"99999999999", true, UINT_MAX},
        {"abc", false, 5u},
    };
    for (const UIntCase& c : uints) {
        unsigned int out = 5;
        EXPECT_EQ(PAScriptTranslator::getUInt(*atom(c.text), &out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(PAScriptTranslatorReaders, OnlyTheTextTrueReadsAsTrue)
{
    const std::map<std::string, bool> cases = {
        {"true", true}, {"false", false}, {"yes", false}, {"TRUE", false}, {"1", false}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a match proves that the reader wrote
        // it. Words other than true count as false and still read successfully.
        bool out = !c.second;
        EXPECT_TRUE(PAScriptTranslator::getBoolean(*atom(c.first), &out)) << c.first;
        EXPECT_EQ(out, c.second) << c.first;
    }
}

TEST(PAScriptTranslatorReaders, OnlyAtomsRead)
{
    PAObjectAbstractNode object;
    auto prop = property("1");
    float f = 3.0f;
    bool b = true;
    std::string s = "kept";
    int i = 3;
    for (const PAAbstractNode* node :
         {static_cast<const PAAbstractNode*>(&object), static_cast<const PAAbstractNode*>(prop.get())}) {
        EXPECT_FALSE(PAScriptTranslator::getFloat(*node, &f));
        EXPECT_FALSE(PAScriptTranslator::getInt(*node, &i));
        EXPECT_FALSE(PAScriptTranslator::getBoolean(*node, &b));
        EXPECT_FALSE(PAScriptTranslator::getString(*node, &s));
    }
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(s, "kept");
    EXPECT_TRUE(PAScriptTranslator::getString(*atom("Box"), &s));
    EXPECT_EQ(s, "Box");
}

TEST(PAScriptTranslatorReaders, VectorsReadUpToTheirEntriesAndKeepWhatWasRead)
{
    struct Case {
        std::string values;
        int maxEntries;
        bool ok;
        fw::Vec3 expected;
    };
    // Reading goes entry by entry and stops at the first one missing or unreadable, keeping what
    // it has: "1 a 3" writes 1 to x and leaves y and z at 9, though the 3 would be readable.
    // Values past maxEntries are ignored, so "1 2 3 4" succeeds with 1 2 3.
    const Case cases[] = {
        {"1 2", 3, false, {1, 2, 9}},   {"1 2 3 4", 3, true, {1, 2, 3}}, {"5", 1, true, {5, 9, 9}},
        {"1 a 3", 3, false, {1, 9, 9}}, {"1 2 3", 3, true, {1, 2, 3}},   {"", 3, false, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        auto prop = property(c.values);
        fw::Vec3 out(9, 9, 9);
        EXPECT_EQ(PAScriptTranslator::getVector3(prop->values.begin(), prop->values.end(), &out, c.maxEntries), c.ok)
            << c.values;
        EXPECT_EQ(out, c.expected) << c.values;
    }

    // Without a count the reader wants a value for each component: three values fail for a Vec4,
    // yet x, y and z are set and w stays 9.
    auto two = property("1 2");
    fw::Vec2 v2;
    EXPECT_TRUE(PAScriptTranslator::getVector2(two->values.begin(), two->values.end(), &v2));
    EXPECT_EQ(v2, fw::Vec2(1, 2));
    auto three = property("1 2 3");
    fw::Vec4 v4(9, 9, 9, 9);
    EXPECT_FALSE(PAScriptTranslator::getVector4(three->values.begin(), three->values.end(), &v4));
    EXPECT_EQ(v4, fw::Vec4(1, 2, 3, 9));
}

TEST(PAScriptTranslatorReaders, AQuaternionTakesWFirst)
{
    auto prop = property("1 0 0 0");
    fw::Quaternion q(5, 5, 5, 5);
    EXPECT_TRUE(PAScriptTranslator::getQuaternion(prop->values.begin(), prop->values.end(), &q));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);

    // The script order is w x y z and the constructor takes x y z w, hence "0.5 1 2 3" equals
    // Quaternion(1, 2, 3, 0.5).
    auto turned = property("0.5 1 2 3");
    EXPECT_TRUE(PAScriptTranslator::getQuaternion(turned->values.begin(), turned->values.end(), &q));
    EXPECT_EQ(q, fw::Quaternion(1, 2, 3, 0.5f));
}

TEST(PAScriptTranslatorChecks, PropertiesPassByKindAndNumberOfValues)
{
    struct Case {
        PAValidateType type;
        std::string values;
        bool passes;
    };
    // COLOUR goes by the count alone, three or four, so "a b c" passes, and BOOL takes a single
    // word such as yes, which reads as false without an error. Number kinds also have to parse,
    // and their count must match exactly: VECTOR3 refuses four values although getVector3 would
    // read the first three.
    const Case cases[] = {
        {PAValidateType::COLOUR, "a b c", true},
        {PAValidateType::COLOUR, "1 1 1 1", true},
        {PAValidateType::COLOUR, "1 1", false},
        {PAValidateType::COLOUR, "1 1 1 1 1", false},
        {PAValidateType::REAL, "1.5", true},
        {PAValidateType::REAL, "1 2", false},
        {PAValidateType::REAL, "x", false},
        {PAValidateType::REAL, "", false},
        {PAValidateType::BOOL, "yes", true},
        {PAValidateType::BOOL, "true false", false},
        {PAValidateType::UINT, "3", true},
        {PAValidateType::UINT, "x", false},
        {PAValidateType::INT, "-3", true},
        {PAValidateType::INT, "1 2", false},
        {PAValidateType::STRING, "name", true},
        {PAValidateType::STRING, "two words", false},
        {PAValidateType::STRING, "", false},
        {PAValidateType::VECTOR2, "1 2", true},
        {PAValidateType::VECTOR2, "1", false},
        {PAValidateType::VECTOR3, "1 2 3", true},
        {PAValidateType::VECTOR3, "1 x 3", false},
        {PAValidateType::VECTOR3, "1 2 3 4", false},
        {PAValidateType::VECTOR4, "1 2 3 4", true},
        {PAValidateType::VECTOR4, "1 2 3", false},
        {PAValidateType::QUATERNION, "1 0 0 0", true},
        {PAValidateType::QUATERNION, "1 0 0", false},
    };
    PAScriptTranslator translator;
    for (const Case& c : cases) {
        auto prop = property(c.values);
        EXPECT_EQ(translator.passValidateProperty(nullptr, prop.get(), "p", c.type), c.passes)
            << static_cast<int>(c.type) << " '" << c.values << "'";
    }
}

TEST(PAScriptTranslatorChecks, CountingChecksIncludeTheirBounds)
{
    PAScriptTranslator translator;
    struct Case {
        std::string values;
        bool notEmpty;
        bool atMostTwo;
        bool oneToTwo;
    };
    // The limits themselves pass: two values satisfy a maximum of 2, three do not. The plain
    // maximum accepts an empty property, the range from 1 to 2 refuses it.
    const Case cases[] = {
        {"", false, true, false},
        {"a", true, true, true},
        {"a b", true, true, true},
        {"a b c", true, false, false},
    };
    for (const Case& c : cases) {
        auto prop = property(c.values);
        EXPECT_EQ(translator.passValidatePropertyNotEmpty(nullptr, prop.get()), c.notEmpty) << c.values;
        EXPECT_EQ(translator.passValidatePropertyNumberOfValues(nullptr, prop.get(), "p", 2), c.atMostTwo) << c.values;
        EXPECT_EQ(translator.passValidatePropertyNumberOfValuesRange(nullptr, prop.get(), "p", 1, 2), c.oneToTwo)
            << c.values;
    }
}

// Every object of the tree under "parent class/class", the top level as
// "/class".
void collect(const fw::PAAbstractNodeList& nodes, std::map<std::string, PAAbstractNode*>& out)
{
    for (PAAbstractNode* node : nodes) {
        if (node->type != fw::PAAbstractNodeType::OBJECT) {
            continue;
        }
        auto* object = static_cast<PAObjectAbstractNode*>(node);
        const std::string parent = node->parent ? node->parent->getValue() : "";
        // A key holds one object, and a later one with the same parent class and class would
        // replace it, so the script below uses every such pair just once.
        out[parent + "/" + object->className] = node;
        collect(object->children, out);
    }
}

TEST(PATranslateManager, SectionsGetTheirTranslatorOnlyWhereTheyBelong)
{
    fw::PAScriptCompiler compiler;
    auto roots = fw::test::parse(R"(
system fx
{
    technique t
    {
        renderer Billboard {}
        emitter Point e {}
        affector Gravity {}
        behaviour Slave {}
        observer OnTime o
        {
            handler DoExpire {}
        }
        handler DoExpire {}
        technique inner {}
        Technique upper {}
        speed 3
    }
}
technique top {}
alias a1
{
    technique t2 {}
    emitter Box {}
    affector Scale {}
    handler DoScale {}
}
material m
{
    system inMaterial {}
}
renderer loose {}
)");
    ASSERT_TRUE(compiler.convertToAST(roots->list, "sections.pu"));
    bool first = false;
    const fw::PAAbstractNodeList* nodes = compiler.compile("sections.pu", first);
    ASSERT_NE(nodes, nullptr);
    std::map<std::string, PAAbstractNode*> objects;
    collect(*nodes, objects);

    fw::PATranslateManager* manager = fw::PATranslateManager::getInstance();
    // A missing key is reported and answered with null; the count guards objects[key], which would
    // otherwise insert an empty entry.
    auto translatorOf = [&](const std::string& key) {
        EXPECT_TRUE(objects.count(key)) << key;
        return objects.count(key) ? manager->getTranslator(objects[key]) : nullptr;
    };
    // One placement of each kind; each kind has a translator of its own.
    const std::map<std::string, PAScriptTranslator*> kinds = {
        {"system", translatorOf("/system")},
        {"technique", translatorOf("system/technique")},
        {"renderer", translatorOf("technique/renderer")},
        {"emitter", translatorOf("technique/emitter")},
        {"affector", translatorOf("technique/affector")},
        {"behaviour", translatorOf("technique/behaviour")},
        {"observer", translatorOf("technique/observer")},
        {"handler", translatorOf("observer/handler")},
        {"material", translatorOf("/material")},
    };
    std::vector<PAScriptTranslator*> distinct;
    for (const auto& kind : kinds) {
        ASSERT_NE(kind.second, nullptr) << kind.first;
        // The placements below are told apart by pointer, which would prove little if two kinds
        // shared a translator.
        EXPECT_EQ(std::count(distinct.begin(), distinct.end(), kind.second), 0) << kind.first;
        distinct.push_back(kind.second);
    }

    // Maps a placement to the kind whose translator it must get; empty text means none. A handler
    // is accepted in an alias but not directly in a technique, and a technique gets nothing at top
    // level or inside another technique.
    const std::map<std::string, std::string> placements = {
        {"material/system", "system"},
        {"alias/technique", "technique"},
        {"alias/emitter", "emitter"},
        {"alias/affector", "affector"},
        {"alias/handler", "handler"},
        {"/technique", ""},
        {"technique/handler", ""},
        {"technique/technique", ""},
        {"technique/Technique", ""},
        {"/renderer", ""},
        {"/alias", ""},
    };
    for (const auto& placement : placements) {
        PAScriptTranslator* expected = placement.second.empty() ? nullptr : kinds.at(placement.second);
        EXPECT_EQ(translatorOf(placement.first), expected) << placement.first;
    }

    // Properties and atoms are no sections.
    auto* technique = static_cast<PAObjectAbstractNode*>(objects["system/technique"]);
    // speed 3 has to stay the last statement of technique t in the script, as the last child is
    // taken for the property.
    EXPECT_EQ(manager->getTranslator(technique->children.back()), nullptr);
    PAAtomAbstractNode word;
    word.value = "system";
    EXPECT_EQ(manager->getTranslator(&word), nullptr);
    EXPECT_EQ(manager->getTranslator(nullptr), nullptr);
}

TEST(PATranslateManager, ProcessNodePassesOverWhatItCannotTranslate)
{
    PAScriptTranslator translator;
    auto prop = property("1");
    // An abstract object is passed over even though its class, system, has a translator at top
    // level.
    PAObjectAbstractNode abstractSystem;
    abstractSystem.className = "system";
    abstractSystem.abstract = true;
    // Without a parent this counts as a top-level technique, for which the manager has no
    // translator.
    PAObjectAbstractNode topTechnique;
    topTechnique.className = "technique";
    for (PAAbstractNode* node :
         {static_cast<PAAbstractNode*>(prop.get()), static_cast<PAAbstractNode*>(&abstractSystem),
          static_cast<PAAbstractNode*>(&topTechnique), static_cast<PAAbstractNode*>(nullptr)}) {
        translator.processNode(nullptr, node);
        // For the null entry, returning from processNode is the whole test; for the others a
        // context still null shows that no object was attached.
        if (node) {
            EXPECT_EQ(node->context, nullptr);
        }
    }
}

} // namespace
