// The fixture writer is checked against byte sequences assembled by hand
// from the bundle layouts, so the loader tests built on it test the loader
// and not the writer's own reading of the format.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ModelBundleWriter.h"

using namespace fw::test;
using fw::AABB;
using fw::Mat4;
using fw::Quaternion;
using fw::Vec3;
using Bytes = std::vector<uint8_t>;

namespace {

// Joins byte lists in order, so that an expected file can be written one field per line with named
// constants between literal bytes.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// The section bytes of a one-section file: everything after its table.
Bytes onlySection(const Bytes& file, const std::string& id)
{
    // 10 bytes of header, 4 of id length, the id, then 8 for type and offset: for "m" the section
    // starts at 23. The id's text is not compared, only its length is used, so it has to be as
    // long as the one in the file.
    const size_t start = 10 + 4 + id.size() + 8;
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
}

// Spelled out as bytes instead of being computed, so that the expected data does not pass through
// the encoder under test. 1.0f has the bits 0x3F800000, stored lowest byte first.
const Bytes kOne = {0x00, 0x00, 0x80, 0x3F};      // 1.0f
const Bytes kZero = {0x00, 0x00, 0x00, 0x00};     // 0.0f and u32 0
const Bytes kMinusTwo = {0x00, 0x00, 0x00, 0xC0}; // -2.0f
const Bytes kHalf = {0x00, 0x00, 0x00, 0x3F};     // 0.5f

Bytes identityMatrix()
{
    Bytes m;
    for (int i = 0; i < 16; ++i) {
        // In a 4 by 4 matrix the diagonal is at 0, 5, 10 and 15, the multiples of five. The result
        // is the same in row and column order, so tests using it say nothing about element order.
        const Bytes& v = i % 5 == 0 ? kOne : kZero;
        m.insert(m.end(), v.begin(), v.end());
    }
    return m;
}

// The smallest mesh that fills every list: one default attribute, three floats and one part with
// three indices. Indices and vertices are not related to each other, as the writer copies both
// unchecked. The box differs from the default one so that its values can be recognised in the
// output.
BundleMesh triangle()
{
    BundleMesh mesh;
    mesh.attribs.push_back(BundleAttrib{});
    mesh.vertices = {1.0f, 0.0f, -2.0f};
    BundlePart part;
    part.id = "p";
    part.indices = {0, 1, 2};
    part.box = AABB(Vec3(0, 0, 0), Vec3(1, 1, 1));
    mesh.parts.push_back(part);
    return mesh;
}

rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // A failed expectation does not stop the test, so the document is returned even after a parse
    // error; the text is printed to show what was wrong.
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

} // namespace

TEST(F3bWriter, HeaderHasMagicVersionAndEmptyTable)
{
    // Without sections the file is ten bytes: the magic with its zero byte, major, minor and a
    // 32-bit count of zero.
    EXPECT_EQ(F3bWriter(0, 6).build(), (Bytes{0x46, 0x33, 0x42, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(F3bWriter(0, 7).version(), "0.7");
    // The minor number is printed in full, which keeps version 0.10 apart from 0.1 when a layout
    // is chosen by text.
    EXPECT_EQ(F3bWriter(0, 10).version(), "0.10");
}

// Compares a complete file, header and table included, while most binary tests below look at the
// section alone. The file is 61 bytes: 23 up to the section, then 38 of mesh data.
TEST(F3bWriter, OldestMeshLayoutWithItsReference)
{
    F3bWriter writer(0, 1);
    BundleMesh mesh = triangle();
    // Differs from the default of 0, so the expected bytes show that the value given is the one
    // written.
    mesh.attribs[0].usage = 3;
    writer.addMeshes("m", {mesh});
    const Bytes expected = cat({
        {0x46, 0x33, 0x42, 0x00, 0x00, 0x01},             // magic, version 0.1
        {0x01, 0x00, 0x00, 0x00},                         // one reference
        {0x01, 0x00, 0x00, 0x00, 'm'},                    // id "m"
        {0x22, 0x00, 0x00, 0x00},                         // type 34, meshes
        {0x17, 0x00, 0x00, 0x00},                         // offset 23
        {0x01, 0x00, 0x00, 0x00},                         // one attribute
        {0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}, // usage 3, size 3
        {0x03, 0x00, 0x00, 0x00},
        kOne,
        kZero,
        kMinusTwo,                                                    // three floats
        {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}, // indices
    });
    EXPECT_EQ(writer.build(), expected);
}

TEST(F3bWriter, PartMeshLayoutWritesBoxesOutsideThreeToFive)
{
    // The bytes shared by all layouts from "0.3" on. The strings carry their lengths, 0x08 for the
    // type and 0x16, or 22, for the attribute name.
    const Bytes withoutBox = cat({
        {0x01, 0x00, 0x00, 0x00},                                         // one mesh
        {0x01, 0x00, 0x00, 0x00},                                         // one attribute
        {0x03, 0x00, 0x00, 0x00},                                         // size 3
        {0x08, 0x00, 0x00, 0x00, 'G', 'L', '_', 'F', 'L', 'O', 'A', 'T'}, // type
        {0x16, 0x00, 0x00, 0x00},
        {'V', 'E', 'R', 'T', 'E', 'X', '_', 'A', 'T', 'T', 'R', 'I', 'B', '_', 'P', 'O', 'S', 'I', 'T', 'I', 'O', 'N'},
        {0x03, 0x00, 0x00, 0x00},
        kOne,
        kZero,
        kMinusTwo,                                                    // vertices
        {0x01, 0x00, 0x00, 0x00},                                     // one part
        {0x01, 0x00, 0x00, 0x00, 'p'},                                // part id
        {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}, // indices
    });
    // The box can simply be appended because the fixture has one mesh with one part, which makes
    // the box the last thing in the section. With a second part it would lie between the two.
    const Bytes withBox = cat({withoutBox, kZero, kZero, kZero, kOne, kOne, kOne});
    struct Case {
        uint8_t minor;
        bool box;
    };
    // Minor 7 has no layout of its own and stands for the fallback to the newest one.
    for (const Case c : {Case{3, false}, Case{4, false}, Case{5, false}, Case{6, true}, Case{7, true}}) {
        F3bWriter writer(0, c.minor);
        writer.addMeshes("m", {triangle()});
        // The conversion to int makes the failure message show a number; a uint8_t would be
        // streamed as a character.
        EXPECT_EQ(onlySection(writer.build(), "m"), c.box ? withBox : withoutBox) << "0." << int(c.minor);
    }
}

TEST(F3bWriter, MaterialLayoutsByVersion)
{
    // The fields are id, path, usage and the two wrap modes. Usage and wrap U differ from their
    // defaults, and the wrap modes differ from each other, so swapped or ignored fields would
    // show.
    BundleMaterial body{"b", {BundleTexture{"t", "x.png", "NORMAL", "CLAMP", "REPEAT"}}};
    BundleMaterial other{"o", {BundleTexture{"u", "y.png"}}};

    F3bWriter first(0, 1);
    // Two materials are given but the expected nine bytes hold one path, with no count before it.
    first.addMaterials("mat", {body, other});
    EXPECT_EQ(onlySection(first.build(), "mat"), (Bytes{0x05, 0, 0, 0, 'x', '.', 'p', 'n', 'g'}));

    F3bWriter second(0, 2);
    // Now a count of two and one path for each material; ids, usage and wrap modes do not appear.
    second.addMaterials("mat", {body, other});
    EXPECT_EQ(onlySection(second.build(), "mat"),
              (Bytes{0x02, 0, 0, 0, 0x05, 0, 0, 0, 'x', '.', 'p', 'n', 'g', 0x05, 0, 0, 0, 'y', '.', 'p', 'n', 'g'}));

    F3bWriter newest(0, 7);
    newest.addMaterials("mat", {body});
    // The 56 zero bytes that come between the material's id and its texture count.
    Bytes fourteenZeros;
    for (int i = 0; i < 14; ++i) {
        fourteenZeros.insert(fourteenZeros.end(), kZero.begin(), kZero.end());
    }
    const Bytes expected = cat({
        {0x01, 0, 0, 0},                          // one material
        {0x01, 0, 0, 0, 'b'},                     // its id
        fourteenZeros,                            // unused values
        {0x01, 0, 0, 0},                          // one texture
        {0x01, 0, 0, 0, 't'},                     // texture id
        {0x05, 0, 0, 0, 'x', '.', 'p', 'n', 'g'}, // path
        kZero,
        kZero,
        kZero,
        kZero,                                         // unused values
        {0x06, 0, 0, 0, 'N', 'O', 'R', 'M', 'A', 'L'}, // usage
        {0x05, 0, 0, 0, 'C', 'L', 'A', 'M', 'P'},      // wrap U
        {0x06, 0, 0, 0, 'R', 'E', 'P', 'E', 'A', 'T'}, // wrap V
    });
    EXPECT_EQ(onlySection(newest.build(), "mat"), expected);
}

// Checks the order of a full node record and that a child follows its parent's child count as a
// record of the same form, including its own skeleton byte.
TEST(F3bWriter, NodeRecordsNestWithPartsAndBones)
{
    BundleNode child;
    child.id = "c";
    BundleNode root;
    root.id = "n";
    root.skeleton = true;
    // One entry in each nested list, with distinct one-letter names, so that every count is 1 and
    // a misplaced field is visible. The UV mapping holds the single value 7.
    root.parts.push_back(BundleNodePart{"p", "b", {BundleBone{"k", Mat4::IDENTITY}}, {{7}}});
    root.children.push_back(child);

    F3bWriter writer(0, 7);
    writer.addNodes("nodes", {root});
    const Bytes expected = cat({
        {0x01, 0, 0, 0},                               // one top-level node
        {0x01, 0, 0, 0, 'n', 0x01},                    // id, skeleton flag
        identityMatrix(),                              //
        {0x01, 0, 0, 0},                               // one part
        {0x01, 0, 0, 0, 'p', 0x01, 0, 0, 0, 'b'},      // sub-mesh and material ids
        {0x01, 0, 0, 0, 0x01, 0, 0, 0, 'k'},           // one bone
        identityMatrix(),                              // its inverse bind pose
        {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x07, 0, 0, 0}, // one UV mapping of one value
        {0x01, 0, 0, 0},                               // one child
        {0x01, 0, 0, 0, 'c', 0x00},                    //
        identityMatrix(),                              //
        {0, 0, 0, 0, 0, 0, 0, 0},                      // no parts, no children
    });
    EXPECT_EQ(onlySection(writer.build(), "nodes"), expected);
}

// The version does not matter here, since addSkin() writes one layout for all of them. Poses not
// given are identity matrices by default.
TEST(F3bWriter, SkinListsBonesRootAndLinks)
{
    BundleSkin skin;
    skin.name = "s";
    skin.bones.push_back(BundleBone{"a"});
    skin.rootName = "r";
    skin.links.push_back(BundleSkinLink{"a", "r"});
    F3bWriter writer(0, 2);
    writer.addSkin("skin", skin);
    const Bytes expected = cat({
        {0x01, 0, 0, 0, 's'},
        identityMatrix(), // name, bind shape
        {0x01, 0, 0, 0, 0x01, 0, 0, 0, 'a'},
        identityMatrix(), // one bone
        {0x01, 0, 0, 0, 'r'},
        identityMatrix(),                                        // root
        {0x01, 0, 0, 0, 0x01, 0, 0, 0, 'a', 0x01, 0, 0, 0, 'r'}, // one link
        identityMatrix(),
    });
    EXPECT_EQ(onlySection(writer.build(), "skin"), expected);
}

TEST(F3bWriter, AnimationKeysByVersion)
{
    BundleKey key;
    key.time = 0.5f;
    // Scale and translation are switched off to separate the layouts: those without flags must
    // write them anyway, the flagged ones must leave them out.
    key.hasScale = false;
    key.hasTranslation = false;
    key.rotation = Quaternion(0, 0, 0, 1);
    const BundleAnimation walk{"w", 1.0f, {BundleTrack{"b", {key}}}};
    // Everything up to and including the key's time: id, length, track count, bone, key count,
    // 0.5. The flags byte, where there is one, comes directly after it.
    const Bytes head = cat({{0x01, 0, 0, 0, 'w'}, kOne, {0x01, 0, 0, 0}, {0x01, 0, 0, 0, 'b'}, {0x01, 0, 0, 0}, kHalf});
    const Bytes rotation = cat({kZero, kZero, kZero, kOne});
    // Rotation, scale, translation, in file order. The scale of ones and the translation of zeros
    // are the key's defaults.
    const Bytes everything = cat({rotation, kOne, kOne, kOne, kZero, kZero, kZero});

    // "0.3": a count, and all three values without flags.
    F3bWriter counted(0, 3);
    counted.addAnimations({walk, walk});
    const Bytes twice = cat({{0x02, 0, 0, 0}, head, everything, head, everything});
    EXPECT_EQ(onlySection(counted.build(), "animations"), twice);

    // "0.2": one animation, no flags.
    F3bWriter oldest(0, 2);
    // The same two animations as above, but the second is dropped and no count precedes the first.
    oldest.addAnimations({walk, walk});
    EXPECT_EQ(onlySection(oldest.build(), "animations"), cat({head, everything}));

    // From "0.4" a flags byte says which values follow; from "0.5" the
    // reference is named after the animation.
    F3bWriter flagged(0, 4);
    // One animation is enough here; the count of 1 is still written, then flags 0x01 for rotation,
    // and the four rotation floats end the section.
    flagged.addAnimations({walk});
    EXPECT_EQ(onlySection(flagged.build(), "animations"), cat({{0x01, 0, 0, 0}, head, {0x01}, rotation}));

    // `walk` holds its own copy of the key, so this change does not reach it and the animation is
    // built anew below. 0x80 joined with the rotation bit gives the expected 0x81.
    key.extraFlags = 0x80;
    F3bWriter newest(0, 7);
    newest.addAnimations({BundleAnimation{"w", 1.0f, {BundleTrack{"b", {key}}}}});
    EXPECT_EQ(onlySection(newest.build(), "wanimation"), cat({head, {0x81}, rotation}));
}

// Walks the table as a reader would, for three sections of different size. The middle one has a
// type that no enumerator names and two bytes of content that are easy to find again.
TEST(F3bWriter, ReferenceOffsetsPointAtContiguousSections)
{
    F3bWriter writer(0, 7);
    writer.addMeshes("m", {triangle()});
    writer.addSection("odd", 99, {0xAA, 0xBB});
    writer.addMaterials("mat", {});
    const Bytes file = writer.build();

    // Skips the four magic bytes and the two version bytes, which leaves the position at the
    // section count.
    size_t at = 6;
    // Assembles the number from single bytes, lowest first, independently of the host's byte
    // order. It captures `file` by reference and does no bounds check.
    auto u32 = [&](size_t pos) {
        return uint32_t(file[pos]) | uint32_t(file[pos + 1]) << 8 | uint32_t(file[pos + 2]) << 16 |
               uint32_t(file[pos + 3]) << 24;
    };
    ASSERT_EQ(u32(at), 3u);
    at += 4;
    std::vector<uint32_t> types;
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 3; ++i) {
        // Steps over the id length and the id, whatever its size, to the type; the offset is four
        // bytes further on.
        at += 4 + u32(at);
        types.push_back(u32(at));
        offsets.push_back(u32(at + 4));
        at += 8;
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{34, 99, 16}));
    // After the last entry `at` is just past the table, where the first section must begin. The
    // ids have 1, 3 and 3 letters, so that is 10 + 13 + 15 + 15 = 53.
    EXPECT_EQ(offsets[0], at);
    EXPECT_EQ(file[offsets[1]], 0xAA);
    // The odd section is two bytes long and there is no padding, so the next one starts exactly
    // two bytes later.
    EXPECT_EQ(offsets[2], offsets[1] + 2);
    EXPECT_EQ(file.size(), offsets[2] + 4u) << "an empty material list is its count alone";
}

TEST(F3tWriter, ArrayVersionWritesTheOldestLayout)
{
    F3tWriter writer("1.2");
    writer.setMeshes({triangle()});
    // The material and texture ids are left empty because this layout writes neither, only the
    // path.
    writer.setMaterials({BundleMaterial{"", {BundleTexture{"", "skin.png"}}}});
    writer.setAnimations({BundleAnimation{"w", 2.0f, {}}});
    const rapidjson::Document doc = parse(writer.build());

    EXPECT_TRUE(doc["version"].IsArray());
    EXPECT_FALSE(doc.HasMember("meshes"));
    // Mesh and body are both arrays with a single element in this layout, hence the two zero
    // indices.
    const auto& body = doc["mesh"][0]["body"][0];
    EXPECT_EQ(body["vertexsize"].GetInt(), 3);
    EXPECT_EQ(body["vertices"][2].GetFloat(), -2.0f);
    EXPECT_EQ(body["indexnum"].GetInt(), 3);
    EXPECT_EQ(body["indices"][2].GetInt(), 2);
    EXPECT_EQ(std::string(doc["mesh"][0]["attributes"][0]["attribute"].GetString()), "VERTEX_ATTRIB_POSITION");
    EXPECT_EQ(std::string(doc["material"][0]["base"][0]["filename"].GetString()), "skin.png");
    EXPECT_EQ(doc["animation"][0]["length"].GetFloat(), 2.0f);
}

TEST(F3tWriter, VersionZeroTwoListsTexturesOfOneMaterial)
{
    F3tWriter writer("0.2");
    // Two textures in one material must give two array entries. The path is then a plain string
    // under "textures", not a nested array as in the current layout.
    writer.setMaterials({BundleMaterial{"", {BundleTexture{"", "a.png"}, BundleTexture{"", "b.png"}}}});
    const rapidjson::Document doc = parse(writer.build());
    EXPECT_EQ(std::string(doc["version"].GetString()), "0.2");
    ASSERT_EQ(doc["material"].Size(), 2u);
    EXPECT_EQ(std::string(doc["material"][1]["textures"].GetString()), "b.png");

    F3tWriter empty("0.2");
    // A list that was set but is empty must still give the member, since reading its size needs it
    // to be there.
    empty.setMaterials({});
    EXPECT_EQ(parse(empty.build())["material"].Size(), 0u);
}

TEST(F3tWriter, CurrentLayoutMeshesMaterialsAndNodes)
{
    BundleMesh boxed = triangle();
    BundleMesh unboxed = triangle();
    // The second mesh changes both settings at once: it has no "aabb" of its own, and its part
    // gets five numbers in place of the box. The checks below show that the two do not depend on
    // each other.
    unboxed.jsonHasBox = false;
    unboxed.parts[0].jsonBox = {1, 2, 3, 4, 5};
    BundleNode child{"c", false, Mat4::IDENTITY, {}, {}};
    Mat4 moved;
    // 0.1 has no exact binary form, so this value would reveal any loss of digits on the way
    // through the text. Whole numbers such as 2 and 3 would not.
    Mat4::createTranslation(0.1f, 2, 3, &moved);
    BundleNode root{"n", true, moved, {BundleNodePart{"p", "b", {BundleBone{"k"}}, {}}}, {child}};

    F3tWriter writer("0.6");
    writer.setMeshes({boxed, unboxed});
    writer.setMaterials({BundleMaterial{"b", {BundleTexture{"", "x.png", "NORMAL", "CLAMP", "REPEAT"}}}});
    writer.setNodes({root});
    const rapidjson::Document doc = parse(writer.build());

    const auto& meshes = doc["meshes"];
    EXPECT_TRUE(meshes[0].HasMember("aabb"));
    EXPECT_EQ(meshes[0]["parts"][0]["aabb"].Size(), 6u);
    // Index 5 is the last number, the z of the maximum corner, which triangle() sets to 1.
    EXPECT_EQ(meshes[0]["parts"][0]["aabb"][5].GetFloat(), 1.0f);
    EXPECT_EQ(std::string(meshes[0]["parts"][0]["id"].GetString()), "p");
    EXPECT_FALSE(meshes[1].HasMember("aabb"));
    EXPECT_EQ(meshes[1]["parts"][0]["aabb"].Size(), 5u);

    const auto& texture = doc["materials"][0]["textures"][0];
    EXPECT_EQ(std::string(doc["materials"][0]["id"].GetString()), "b");
    EXPECT_EQ(std::string(texture["filename"].GetString()), "x.png");
    EXPECT_EQ(std::string(texture["type"].GetString()), "NORMAL");
    EXPECT_EQ(std::string(texture["wrapModeU"].GetString()), "CLAMP");
    EXPECT_EQ(std::string(texture["wrapModeV"].GetString()), "REPEAT");

    const auto& node = doc["nodes"][0];
    EXPECT_TRUE(node["skeleton"].GetBool());
    ASSERT_EQ(node["transform"].Size(), 16u);
    // The x translation is expected in element 12, the first entry of the fourth column, which an
    // identity matrix could not have shown.
    EXPECT_EQ(node["transform"][12].GetFloat(), 0.1f) << "column-major, read back exactly";
    EXPECT_EQ(std::string(node["parts"][0]["meshpartid"].GetString()), "p");
    EXPECT_EQ(std::string(node["parts"][0]["bones"][0]["node"].GetString()), "k");
    EXPECT_EQ(node["parts"][0]["bones"][0]["transform"].Size(), 16u);
    EXPECT_FALSE(node["children"][0].HasMember("skeleton")) << "only top-level nodes say";
}

TEST(F3tWriter, SkinNestsTheLinksBelowTheRoot)
{
    BundleSkin skin;
    skin.bones = {BundleBone{"a"}, BundleBone{"b"}};
    skin.rootName = "r";
    // "a" and "x" hang below the root and "b" below "a". The link of "x" comes after that of "b",
    // so the nesting has to come from the parent names and not from the position in the list.
    skin.links = {BundleSkinLink{"a", "r"}, BundleSkinLink{"b", "a"}, BundleSkinLink{"x", "r"}};
    F3tWriter writer("0.1");
    writer.setSkin(skin);
    const rapidjson::Document doc = parse(writer.build());

    const auto& list = doc["skin"];
    // Element 0 holds the bones and element 1 the hierarchy; the size is asserted because both are
    // indexed next.
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(std::string(list[0]["bones"][1]["node"].GetString()), "b");
    EXPECT_EQ(list[0]["bones"][1]["bindshape"].Size(), 16u);
    const auto& root = list[1];
    EXPECT_EQ(std::string(root["id"].GetString()), "r");
    EXPECT_EQ(root["tansform"].Size(), 16u);
    // Two children, not three: "b" must appear inside "a" only. They keep the order of the links,
    // so "a" is at 0 and "x" at 1.
    ASSERT_EQ(root["children"].Size(), 2u);
    EXPECT_EQ(std::string(root["children"][0]["children"][0]["id"].GetString()), "b");
    EXPECT_EQ(std::string(root["children"][1]["id"].GetString()), "x");
}

TEST(F3tWriter, AnimationKeysCarryOnlyTheirValues)
{
    BundleKey key;
    key.time = 0.25f;
    // Only rotation is switched off; scale stays on with its default value and must still be
    // written, as the size of 3 below confirms.
    key.hasRotation = false;
    key.translation = Vec3(1, 2, 3);
    F3tWriter writer("0.7");
    // The second track has no keys, to check that it keeps its entry in "bones" but has no
    // "keyframes" member.
    writer.setAnimations({BundleAnimation{"w", 1.5f, {BundleTrack{"hip", {key}}, BundleTrack{"still", {}}}}});
    const rapidjson::Document doc = parse(writer.build());

    const auto& anim = doc["animations"][0];
    EXPECT_EQ(std::string(anim["id"].GetString()), "w");
    const auto& k = anim["bones"][0]["keyframes"][0];
    EXPECT_EQ(std::string(anim["bones"][0]["boneId"].GetString()), "hip");
    // 0.25 is exact in binary, so comparing for equality is sound.
    EXPECT_EQ(k["keytime"].GetFloat(), 0.25f);
    EXPECT_FALSE(k.HasMember("rotation"));
    EXPECT_EQ(k["translation"][2].GetFloat(), 3.0f);
    EXPECT_EQ(k["scale"].Size(), 3u);
    EXPECT_FALSE(anim["bones"][1].HasMember("keyframes"));
}
