/*
 * Checks a component whose typed getters answer from two sources: values set in code, and the
 * members of a JSON document read from a file. The fixture writes the files anew for each test.
 * Some tests load them by calling parse directly, others through serialize, with a scene entry in
 * JSON or in the editor's binary form. The member hp often tells what was loaded: 120 comes from
 * hero.json, 7 from other.json, and the getter's default means that no document was taken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AtelierWriter.h"
#include "LayoutTestSupport.h"
#include "editor-support/atelier/ComAttribute.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/scene/SceneComponentData.h"

namespace fw::test {
namespace editorsupport_com_attribute_test {

namespace {

using atelier::ComAttribute;
using atelier::SceneComponentData;

class ComAttributeTest : public LayoutTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before any file is written.
        LayoutTest::SetUp();
        // One member for each kind of value, with a null among them to tell a present but empty
        // member from an absent one.
        writeFile("hero.json", R"({"hp":120,"speed":2.5,"boss":true,"title":"Knight","gone":null,"digits":"42"})");
        writeFile("other.json", R"({"hp":7})");
        // Cut off after the colon, so the file can be opened but not parsed.
        writeFile("broken.json", R"({"hp":)");
    }

    // Runs one JSON scene entry through serialize and returns its verdict. The record only points
    // at the local document, so both are gone once this returns.
    bool readJson(ComAttribute* component, const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        SceneComponentData record;
        record.json = &document;
        return component->serialize(&record);
    }
};

// The getter decides the type, not the setter: the text 42 reads as a number and the number 3 as
// text. Setting a key again replaces its value, and the default is returned only for a key that
// was never set.
TEST_F(ComAttributeTest, SetValuesAreReadBackConvertedToTheGettersType)
{
    auto* attributes = ComAttribute::create();
    EXPECT_EQ(attributes->getName(), "FWComAttribute");
    attributes->setString("digits", "42");
    attributes->setInt("level", 3);
    attributes->setFloat("ratio", 0.5f);
    attributes->setBool("alive", true);
    EXPECT_EQ(attributes->getInt("digits", -1), 42);
    EXPECT_EQ(attributes->getString("level"), "3");
    EXPECT_FLOAT_EQ(attributes->getFloat("ratio", 9.0f), 0.5f);
    EXPECT_TRUE(attributes->getBool("alive", false));
    attributes->setInt("level", 4);
    EXPECT_EQ(attributes->getInt("level"), 4);
    EXPECT_EQ(attributes->getInt("missing", -7), -7);
    EXPECT_EQ(attributes->getString("missing", "none"), "none");
}

TEST_F(ComAttributeTest, DocumentMembersAreReadAndSetValuesWinOverThem)
{
    auto* attributes = ComAttribute::create();
    ASSERT_TRUE(attributes->parse("hero.json"));
    EXPECT_EQ(attributes->getInt("hp", -1), 120);
    EXPECT_FLOAT_EQ(attributes->getFloat("speed"), 2.5f);
    EXPECT_TRUE(attributes->getBool("boss"));
    EXPECT_EQ(attributes->getString("title"), "Knight");
    // Set after the parse, so hp now exists in both places and the 5 has to hide the document's
    // 120.
    attributes->setInt("hp", 5);
    EXPECT_EQ(attributes->getInt("hp", -1), 5);
}

// A null member counts as present, so each getter returns its type's zero value and the default
// passed in is not used.
TEST_F(ComAttributeTest, NullDocumentMembersGiveZeroNotTheDefault)
{
    auto* attributes = ComAttribute::create();
    ASSERT_TRUE(attributes->parse("hero.json"));
    EXPECT_EQ(attributes->getInt("gone", 9), 0);
    EXPECT_FLOAT_EQ(attributes->getFloat("gone", 9.0f), 0.0f);
    EXPECT_FALSE(attributes->getBool("gone", true));
    EXPECT_EQ(attributes->getString("gone", "dflt"), "");
}

TEST_F(ComAttributeTest, FailedParseKeepsThePreviousDocument)
{
    auto* attributes = ComAttribute::create();
    ASSERT_TRUE(attributes->parse("hero.json"));
    // A missing file, a broken one and an empty name fail in different ways, yet after each of
    // them the 120 of the first document must still be there.
    for (const char* file : {"missing.json", "broken.json", ""}) {
        EXPECT_FALSE(attributes->parse(file)) << file;
        EXPECT_EQ(attributes->getInt("hp"), 120) << file;
    }
    EXPECT_TRUE(attributes->parse("other.json"));
    EXPECT_EQ(attributes->getInt("hp"), 7);
    // A successful parse replaces the whole document instead of merging, so the title from
    // hero.json is gone.
    EXPECT_EQ(attributes->getString("title", "none"), "none");
}

// An array is valid JSON, so the parse succeeds, but its elements cannot be reached: the key 0 is
// looked up as a member name, not as an index, and the default 5 comes back.
TEST_F(ComAttributeTest, DocumentThatIsNotAnObjectHasNoMembers)
{
    writeFile("list.json", "[1,2]");
    auto* attributes = ComAttribute::create();
    EXPECT_TRUE(attributes->parse("list.json"));
    EXPECT_EQ(attributes->getInt("0", 5), 5);
}

// An entry is refused without a classname, or when resourceType is absent or not 0, and the
// component then keeps its default name. The name is taken before the file is parsed, so the entry
// with the empty path fails and is still called empty.
TEST_F(ComAttributeTest, JsonSceneEntryParsesItsFile)
{
    const struct {
        const char* entry;
        bool result;
        const char* name;
    } cases[] = {
        {R"({"classname":"FWComAttribute","name":"stats","fileData":{"path":"hero.json","resourceType":0}})", true,
         "stats"},
        {R"({"classname":"FWComAttribute","fileData":{"path":"hero.json","resourceType":0}})", true, "FWComAttribute"},
        {R"({"classname":"FWComAttribute","name":"stats","fileData":{"path":"hero.json","resourceType":1}})", false,
         "FWComAttribute"},
        {R"({"classname":"FWComAttribute","name":"stats","fileData":{"path":"hero.json"}})", false, "FWComAttribute"},
        {R"({"classname":"FWComAttribute","name":"empty","fileData":{"path":"","resourceType":0}})", false, "empty"},
        {R"({"name":"stats","fileData":{"path":"hero.json","resourceType":0}})", false, "FWComAttribute"},
    };
    for (const auto& c : cases) {
        // A new component for each row, so no name or document carries over from the row before.
        auto* attributes = ComAttribute::create();
        EXPECT_EQ(readJson(attributes, c.entry), c.result) << c.entry;
        EXPECT_EQ(attributes->getName(), c.name) << c.entry;
        EXPECT_EQ(attributes->getInt("hp", -1), c.result ? 120 : -1) << c.entry;
    }
}

// The order of the members matters here: __type, classname and name take positions 0 to 2, which
// puts fileData at 3.
TEST_F(ComAttributeTest, BinarySceneEntryFindsItsFileDataAtMemberThree)
{
    auto entry = [](const std::string& type) {
        return BinValue::object(
            "", {BinValue::text("__type", "ComponentAttribute"), BinValue::text("classname", "FWComAttribute"),
                 BinValue::text("name", "stats"),
                 BinValue::object("fileData", {BinValue::text("path", "hero.json"), BinValue::text("plistFile", ""),
                                               BinValue::number("resourceType", type)})});
    };
    for (const char* type : {"0", "1"}) {
        const std::vector<uint8_t> bytes = writeAtelierBinary(entry(type));
        atelier::AtelierLoader loader;
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
        SceneComponentData record;
        record.loader = &loader;
        // The record gets the root's array of members and their number, not the root itself.
        record.node = loader.getRootNode()->getChildArray(&loader);
        record.memberCount = loader.getRootNode()->getChildNum();
        auto* attributes = ComAttribute::create();
        // Compared as a string, since comparing the two character pointers would compare
        // addresses.
        const bool accepted = std::string(type) == "0";
        EXPECT_EQ(attributes->serialize(&record), accepted) << type;
        EXPECT_EQ(attributes->getInt("hp", -1), accepted ? 120 : -1);
    }
}

} // namespace
} // namespace editorsupport_com_attribute_test

} // namespace fw::test
