// The model bundle loader over files written by the fixture writer, and the
// byte reader under it. Model files are outside input: the broken files
// here must fail cleanly and never make the readers allocate beyond them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/BundleReader.h"
#include "BundleFiles.h"
#include "LogCapture.h"
#include "ModelBundleWriter.h"

using namespace fw;
using namespace fw::test;
using Bytes = std::vector<uint8_t>;

namespace {

// The vertices are (-1, 0, 0), (1, 0, 0), (0, 2, 0) and (0, 0, -3), and the two triangles use all
// four, so a box computed from them runs from (-1, 0, -3) to (1, 2, 0). The box stored in the part
// is set to -9 and 9 on purpose: the tests can then tell a box that was read from one that was
// computed.
BundleMesh twoTriangles()
{
    BundleMesh mesh;
    mesh.attribs = {BundleAttrib{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION", 0},
                    BundleAttrib{3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL", 3}};
    // Four vertices: position, then normal.
    mesh.vertices = {-1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, -3, 0, 0, 1};
    BundlePart part;
    part.id = "body";
    part.indices = {0, 1, 2, 0, 2, 3};
    part.box = AABB(Vec3(-9, -9, -9), Vec3(9, 9, 9));
    mesh.parts = {part};
    return mesh;
}

std::string writeF3b(const std::string& name, const F3bWriter& writer)
{
    return writeBundleFile(name, writer.build());
}

// Four magic bytes, the last of them zero, and two version bytes. Tests that need a broken
// reference table append it to this by hand, because the writer produces well-formed ones.
Bytes header(uint8_t major, uint8_t minor)
{
    return {'F', '3', 'B', 0, major, minor};
}

void append(Bytes& to, const BundleBytes& more)
{
    to.insert(to.end(), more.bytes().begin(), more.bytes().end());
}

void expectVec3(const Vec3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

} // namespace

// ---- the byte reader ----

TEST(BundleReader, ShortReadsCountTouchedElementsAndStringsKeepTheirLength)
{
    // Seven bytes, an odd number, so that reading two-byte elements ends with half an element.
    const char bytes[] = {1, 2, 3, 4, 5, 6, 7};
    BundleReader reader;
    uint16_t out[4] = {};
    EXPECT_EQ(reader.read(out, 2, 1), 0u); // no bytes yet
    reader.init(bytes, sizeof(bytes));
    EXPECT_EQ(reader.read(out, 2, 1), 1u);
    // Five bytes left for four elements: two whole, one partial.
    EXPECT_EQ(reader.read(out, 2, 4), 3u);
    // The partial element's byte counts as consumed, so the reader stands at the end and the next
    // read returns 0.
    EXPECT_EQ(reader.tell(), 7);
    EXPECT_EQ(reader.read(out, 2, 1), 0u);

    // A length larger than the bytes after it reads as "" and the length
    // field stays consumed.
    const char text[] = {9, 0, 0, 0, 'a', 'b'};
    reader.init(text, sizeof(text));
    EXPECT_EQ(reader.readString(), "");
    EXPECT_EQ(reader.tell(), 4);
    // The length is four bytes, lowest first, and the characters follow without a terminating
    // zero.
    const char good[] = {2, 0, 0, 0, 'o', 'k'};
    reader.init(good, sizeof(good));
    EXPECT_EQ(reader.readString(), "ok");
}

TEST(BundleReader, SeekStaysWithinTheBytes)
{
    const char bytes[8] = {};
    BundleReader reader;
    EXPECT_FALSE(reader.seek(0, 0));
    reader.init(bytes, sizeof(bytes));
    struct Case {
        int64_t offset;
        int origin;
        bool ok;
        int64_t position;
    };
    // The rows depend on their order, as each starts where the one before left the reader. Origins
    // 0, 1 and 2 mean start, current position and end: 3 from the start, 2 further to 5, then one
    // before the end, 7. A refused seek leaves the position alone. The end itself, 8, is a valid
    // position, but 9 is not. The last rows check an unknown origin and the extreme offsets.
    const Case cases[] = {
        {3, 0, true, 3},   {2, 1, true, 5},  {-1, 2, true, 7},         {-8, 1, false, 7},
        {-1, 0, false, 7}, {9, 0, false, 7}, {1, 2, false, 7},         {0, 2, true, 8},
        {-8, 2, true, 0},  {0, 3, false, 0}, {INT64_MIN, 1, false, 0}, {INT64_MAX, 1, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.seek(c.offset, c.origin), c.ok) << c.offset << " from " << c.origin;
        EXPECT_EQ(reader.tell(), c.position) << c.offset << " from " << c.origin;
    }
}

// ---- loading ----

TEST(Bundle3DLoad, ReadsTheHeaderAndTheReferenceTable)
{
    F3bWriter writer(0, 7);
    writer.addMeshes("mesh", {twoTriangles()});
    const std::string path = writeF3b("load.f3b", writer);
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(path));
    EXPECT_EQ(bundle.getVersion(), "0.7");
    EXPECT_EQ(bundle.getPath(), path);

    // The same path again is not read again: replace the file with junk.
    writeBundleFile("load.f3b", std::string("junk"));
    EXPECT_TRUE(bundle.load(path));
    MeshDatas meshes;
    // The file on disk is junk by now, so these meshes can only come from the bytes the bundle
    // kept from its first load.
    EXPECT_TRUE(bundle.loadMeshes(meshes));

    // After clear the path is forgotten, so the junk is read and refused.
    bundle.clear();
    EXPECT_FALSE(bundle.load(path));
}

TEST(Bundle3DLoad, ExtensionAndMagicDecide)
{
    F3bWriter writer(0, 5);
    const Bytes good = writer.build();
    Bytes badMagic = good;
    // Byte 3 is the zero after "F3B", so this checks that all four bytes of the magic are compared
    // and not just the letters.
    badMagic[3] = 'X';
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
    };
    // The extension is matched whole and without regard to case. The short files end at different
    // points of the header: inside the magic, between the two version bytes, and after two of the
    // four bytes of the reference count.
    const Case cases[] = {
        {"upper.F3B", good, true},
        {"longer.f3bx", good, false},
        {"other.obj3", good, false},
        {"magic.f3b", badMagic, false},
        {"short.f3b", Bytes{'F', '3', 'B'}, false},
        {"noversion.f3b", Bytes{'F', '3', 'B', 0, 0}, false},
        {"nocount.f3b", Bytes{'F', '3', 'B', 0, 0, 3, 0, 0}, false},
        {"empty.f3b", Bytes{}, false},
    };
    for (const Case& c : cases) {
        Bundle3D bundle;
        EXPECT_EQ(bundle.load(writeBundleFile(c.name, c.bytes)), c.ok) << c.name;
    }
    Bundle3D bundle;
    EXPECT_FALSE(bundle.load(""));
    EXPECT_FALSE(bundle.load(writeBundleFile("missing-dir-file.f3b", Bytes{})));
}

TEST(Bundle3DLoad, ABrokenReferenceTableLeavesNoData)
{
    // The table is a u32 count followed by entries, each an id string and two u32 values. This one
    // is complete, but its single entry has an empty id, which is enough to refuse the file.
    BundleBytes emptyId;
    emptyId.u32(1);
    emptyId.str("");
    emptyId.u32(34);
    emptyId.u32(0);
    // Two entries are announced, and the second ends before its last number. The first, complete
    // entry must not survive the failure either.
    BundleBytes cutShort;
    cutShort.u32(2);
    cutShort.str("mesh");
    cutShort.u32(34);
    cutShort.u32(40);
    cutShort.str("skin");
    cutShort.u32(36);
    // A count no file of this size can hold is refused before the table is
    // made.
    BundleBytes huge;
    huge.u32(0xFFFFFFFFu);
    huge.str("a");
    huge.u32(2);
    huge.u32(0);
    for (const BundleBytes* table : {&emptyId, &cutShort, &huge}) {
        Bytes file = header(0, 7);
        append(file, *table);
        Bundle3D bundle;
        EXPECT_FALSE(bundle.load(writeBundleFile("table.f3b", file)));
        // After a failed load the path is empty as well, so a later load of the same path is not
        // mistaken for one already done.
        EXPECT_EQ(bundle.getPath(), "");
        MeshDatas meshes;
        EXPECT_FALSE(bundle.loadMeshes(meshes));
        NodeDatas nodes;
        // loadNodes reports success with an empty list when there is nothing to read, unlike the
        // mesh reader above. Callers cannot take its result as proof that a bundle is loaded.
        EXPECT_TRUE(bundle.loadNodes(nodes));
        EXPECT_TRUE(nodes.nodes.empty());
    }
}

TEST(Bundle3DLoad, NoReferencesLoadsAndOnlyNodesSucceed)
{
    // The header alone with a reference count of zero is a valid file. The section readers then
    // fail one by one for want of their section, and only loadNodes returns true. What it gives
    // depends on the version: a default node up to 0.2, an empty list from 0.3 on.
    for (uint8_t minor : {1, 2, 3, 7}) {
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(writeBundleFile("none.f3b", F3bWriter(0, minor).build()))) << int(minor);
        MeshDatas meshes;
        MaterialDatas materials;
        SkinData skin;
        Animation3DData animation;
        EXPECT_FALSE(bundle.loadMeshes(meshes));
        EXPECT_FALSE(bundle.loadMaterials(materials));
        EXPECT_FALSE(bundle.loadSkinData("", &skin));
        EXPECT_FALSE(bundle.loadAnimationData("", &animation));
        NodeDatas nodes;
        EXPECT_TRUE(bundle.loadNodes(nodes));
        EXPECT_TRUE(nodes.skeleton.empty());
        if (minor <= 2) {
            // The oldest layouts get one default node with one empty model.
            ASSERT_EQ(nodes.nodes.size(), 1u);
            EXPECT_EQ(nodes.nodes[0]->id, "");
            ASSERT_EQ(nodes.nodes[0]->models.size(), 1u);
            EXPECT_EQ(nodes.nodes[0]->models[0]->subMeshId, "");
            EXPECT_TRUE(nodes.nodes[0]->models[0]->bones.empty());
        } else {
            EXPECT_TRUE(nodes.nodes.empty());
        }
    }
}

// ---- meshes ----

TEST(Bundle3DMeshes, OldLayoutMapsUsagesAndComputesTheBox)
{
    // In this layout a mesh part has neither an id nor a box of its own. The ids therefore stay
    // empty while there is still one index list, and the box must be the computed one, not the -9
    // to 9 that the fixture carries.
    F3bWriter writer(0, 2);
    writer.addMeshes("mesh", {twoTriangles()});
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3b("old.f3b", writer)));
    MeshDatas meshes;
    ASSERT_TRUE(bundle.loadMeshes(meshes));
    ASSERT_EQ(meshes.meshDatas.size(), 1u);
    const MeshData& mesh = *meshes.meshDatas[0];
    ASSERT_EQ(mesh.attribs.size(), 2u);
    EXPECT_EQ(mesh.attribs[0].vertexAttrib, 0);
    EXPECT_EQ(mesh.attribs[1].vertexAttrib, 6);
    EXPECT_EQ(mesh.attribs[1].type, 0x1406u);
    // Two attributes of three four-byte floats each: 12 + 12 = 24.
    EXPECT_EQ(mesh.getPerVertexSize(), 24);
    ASSERT_EQ(mesh.subMeshIndices.size(), 1u);
    EXPECT_EQ(mesh.subMeshCount, 1);
    EXPECT_TRUE(mesh.subMeshIds.empty());
    ASSERT_EQ(mesh.subMeshAABB.size(), 1u);
    expectVec3(mesh.subMeshAABB[0]._min, -1, 0, -3);
    expectVec3(mesh.subMeshAABB[0]._max, 1, 2, 0);
}

TEST(Bundle3DMeshes, PartBoxesAreReadOrComputedByVersion)
{
    struct Case {
        uint8_t minor;
        bool computed;
    };
    // Boxes are computed below 0.6 and read from 0.6 on. The version 0.10 is here because it is
    // later than 0.6 although the text "0.10" sorts before "0.6"; comparing versions as strings
    // would send it to the wrong branch.
    for (const Case c : {Case{3, true}, Case{5, true}, Case{6, false}, Case{10, false}}) {
        F3bWriter writer(0, c.minor);
        // The checks look at the second mesh, with two parts, so they also show that the reader
        // stopped at the right byte after the first. The cap uses vertices 3, 2 and 1, whose
        // computed box ends at (1, 2, 0), against the stored (1, 1, 1).
        BundleMesh second = twoTriangles();
        second.parts.push_back(BundlePart{"cap", {3, 2, 1}, AABB(Vec3(0, 0, 0), Vec3(1, 1, 1)), true, {}});
        writer.addMeshes("mesh", {twoTriangles(), second});
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(writeF3b("parts.f3b", writer)));
        EXPECT_EQ(bundle.getVersion(), "0." + std::to_string(c.minor));
        MeshDatas meshes;
        ASSERT_TRUE(bundle.loadMeshes(meshes)) << int(c.minor);
        ASSERT_EQ(meshes.meshDatas.size(), 2u);
        const MeshData& mesh = *meshes.meshDatas[1];
        EXPECT_EQ(mesh.subMeshCount, 2);
        EXPECT_EQ(mesh.subMeshIds, (std::vector<std::string>{"body", "cap"}));
        EXPECT_EQ(mesh.attribs[1].vertexAttrib, 6);
        // This counts floats, not vertices or bytes: four vertices of six floats.
        EXPECT_EQ(mesh.vertexFloatCount, 24);
        ASSERT_EQ(mesh.subMeshAABB.size(), 2u);
        if (c.computed) {
            expectVec3(mesh.subMeshAABB[0]._min, -1, 0, -3);
            expectVec3(mesh.subMeshAABB[1]._max, 1, 2, 0);
        } else {
            expectVec3(mesh.subMeshAABB[0]._min, -9, -9, -9);
            expectVec3(mesh.subMeshAABB[1]._max, 1, 1, 1);
        }
    }
}

TEST(Bundle3DMeshes, BrokenMeshesFailAndLeaveNoMeshes)
{
    // The mesh has four vertices, so 3 is the last valid index and 4 is the first one past the
    // end.
    BundleMesh outOfRange = twoTriangles();
    outOfRange.parts[0].indices = {0, 1, 4};
    BundleMesh noAttribs = twoTriangles();
    noAttribs.attribs.clear();
    BundleMesh noVertices = twoTriangles();
    noVertices.vertices.clear();
    for (uint8_t minor : {2, 7}) {
        for (const BundleMesh* bad : {&outOfRange, &noAttribs, &noVertices}) {
            F3bWriter writer(0, minor);
            // The good mesh first: it goes too.
            writer.addMeshes("mesh", minor == 2 ? std::vector<BundleMesh>{*bad}
                                                : std::vector<BundleMesh>{twoTriangles(), *bad});
            Bundle3D bundle;
            // Loading succeeds because it reads only the header and the reference table. The
            // content of a section is checked when its own reader runs.
            ASSERT_TRUE(bundle.load(writeF3b("bad.f3b", writer)));
            MeshDatas meshes;
            EXPECT_FALSE(bundle.loadMeshes(meshes)) << int(minor);
            EXPECT_TRUE(meshes.meshDatas.empty());
        }
    }
}

TEST(Bundle3DMeshes, CountsBeyondTheFileAreRefused)
{
    // Each count claims far more than the file holds; none may be trusted
    // for an allocation.
    std::vector<BundleBytes> sections(3);
    sections[0].u32(1);          // one mesh
    sections[0].u32(0x40000000); // attributes
    sections[1].u32(1);
    sections[1].u32(1);
    sections[1].u32(3);
    sections[1].str("GL_FLOAT");
    sections[1].str("VERTEX_ATTRIB_POSITION");
    // At four bytes each this is 4294967292 bytes, just under 4 GiB. The attribute count in the
    // first section is 2^30, which wraps to 0 in 32 bits when multiplied by four, so a check
    // against the file size has to allow for that.
    sections[1].u32(0x3FFFFFFF); // vertex floats
    sections[2].u32(0xFFFFFFFF); // meshes
    for (const BundleBytes& section : sections) {
        F3bWriter writer(0, 7);
        writer.addSection("mesh", 34, section.bytes());
        Bundle3D bundle;
        // The reference table itself is in order, so the load passes and it is left to loadMeshes
        // to refuse the count.
        ASSERT_TRUE(bundle.load(writeF3b("huge.f3b", writer)));
        MeshDatas meshes;
        EXPECT_FALSE(bundle.loadMeshes(meshes));
        EXPECT_TRUE(meshes.meshDatas.empty());
    }
}

TEST(Bundle3DMeshes, SubMeshBoxAndTriangles)
{
    // With a stride of 16 bytes a vertex is four floats, of which the first three are the
    // position: (1, 2, 3) and (-4, 5, 6). The 9s are other vertex data and would show up in the
    // box if the stride were misread. Index 7 has no vertex and is passed over, and an empty index
    // list gives an empty box.
    const std::vector<float> vertices = {1, 2, 3, 9, -4, 5, 6, 9};
    EXPECT_TRUE(Bundle3D::computeSubMeshAABB(vertices, 16, {}).isEmpty());
    const AABB box = Bundle3D::computeSubMeshAABB(vertices, 16, {1, 0, 7});
    expectVec3(box._min, -4, 2, 3);
    expectVec3(box._max, 1, 5, 6);

    // Both an unknown extension and a file that does not exist give an empty list and no other
    // sign of failure.
    EXPECT_TRUE(Bundle3D::getTrianglesList("a.f3").empty());
    EXPECT_TRUE(Bundle3D::getTrianglesList("/no/such/model.f3b").empty());
    F3bWriter writer(0, 7);
    writer.addMeshes("mesh", {twoTriangles()});
    // The list has one position per index, in index order and without sharing. The indices are 0,
    // 1, 2, 0, 2, 3, so corner 2 is vertex 2 and corner 5 is vertex 3.
    const std::vector<Vec3> corners = Bundle3D::getTrianglesList(writeF3b("tris.f3b", writer));
    ASSERT_EQ(corners.size(), 6u);
    expectVec3(corners[2], 0, 2, 0);
    expectVec3(corners[5], 0, 0, -3);
}

// ---- materials ----

TEST(Bundle3DMaterials, EachLayoutGivesItsMaterials)
{
    // The first texture asks for REPEAT along S, which shows whether a layout stores the wrap
    // modes: 0.7 gives it back, while 0.1 and 0.2 give clamping on both axes and an empty material
    // id.
    const std::vector<BundleMaterial> materials = {
        BundleMaterial{
            "skin",
            {BundleTexture{"t1", "skin.png", "DIFFUSE", "REPEAT", "CLAMP"}, BundleTexture{"t2", "bump.png", "NORMAL"}}},
        BundleMaterial{"eyes", {BundleTexture{"t3", "eyes.png"}}},
    };
    for (uint8_t minor : {1, 2, 7}) {
        F3bWriter writer(0, minor);
        writer.addMaterials("materials", materials);
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(writeF3b("mat.f3b", writer)));
        MaterialDatas out;
        ASSERT_TRUE(bundle.loadMaterials(out)) << int(minor);
        // Texture names in the file are relative to the model, and the reader puts the model's
        // folder in front of them. The + 1 keeps the slash.
        const std::string folder = bundle.getPath().substr(0, bundle.getPath().rfind('/') + 1);
        // Version 0.1 holds a single material, so the second one given to the writer does not come
        // back.
        ASSERT_EQ(out.materials.size(), minor == 1 ? 1u : 2u);
        const TextureData& first = out.materials[0].textures[0];
        EXPECT_EQ(first.filename, folder + "skin.png");
        EXPECT_EQ(first.type, TextureData::Diffuse);
        if (minor == 7) {
            EXPECT_EQ(out.materials[1].id, "eyes");
            ASSERT_EQ(out.materials[0].textures.size(), 2u);
            EXPECT_EQ(out.materials[0].textures[1].type, TextureData::Normal);
            EXPECT_EQ(first.wrapS, 0x2901u);
            EXPECT_EQ(first.wrapT, 0x812Fu);
        } else {
            EXPECT_EQ(out.materials[0].id, "");
            EXPECT_EQ(first.wrapS, 0x812Fu);
            EXPECT_EQ(first.wrapT, 0x812Fu);
        }
    }
}

TEST(Bundle3DMaterials, AnEmptyTextureIdFailsAndKeepsTheMaterialsBefore)
{
    // The first material is complete before the second fails, and it stays in the result even
    // though the call returns false. This differs from loadMeshes, which empties its output on
    // failure, so callers must look at the result and not at the list.
    F3bWriter writer(0, 7);
    writer.addMaterials("materials", {BundleMaterial{"a", {BundleTexture{"t", "a.png"}}},
                                      BundleMaterial{"b", {BundleTexture{"", "b.png"}}}});
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3b("matbad.f3b", writer)));
    MaterialDatas out;
    EXPECT_FALSE(bundle.loadMaterials(out));
    ASSERT_EQ(out.materials.size(), 1u);
    EXPECT_EQ(out.materials[0].id, "a");

    // "0.1" needs its path; "0.2" stops at an empty one with success.
    F3bWriter single(0, 1);
    single.addMaterials("materials", {BundleMaterial{"", {BundleTexture{"", ""}}}});
    // The same bundle object is given another path here. That replaces its content; no clear is
    // needed between two files.
    ASSERT_TRUE(bundle.load(writeF3b("mat01.f3b", single)));
    EXPECT_FALSE(bundle.loadMaterials(out));
    F3bWriter list(0, 2);
    list.addMaterials("materials",
                      {BundleMaterial{"", {BundleTexture{"", "a.png"}}}, BundleMaterial{"", {BundleTexture{"", ""}}},
                       BundleMaterial{"", {BundleTexture{"", "c.png"}}}});
    ASSERT_TRUE(bundle.load(writeF3b("mat02.f3b", list)));
    // The list gives "a.png", then an empty name, which ends it, so "c.png" is not reached and one
    // material is left.
    EXPECT_TRUE(bundle.loadMaterials(out));
    EXPECT_EQ(out.materials.size(), 1u);
}

// ---- nodes ----

TEST(Bundle3DNodes, RecordsGoToSkeletonOrNodesAndABrokenOneEndsTheList)
{
    Mat4 moved = Mat4::IDENTITY;
    moved.m[12] = 5;
    // The outer record is written with the flag false and only its child has it set, yet the
    // record as a whole is expected under skeleton.
    const BundleNode hip{"hip", false, moved, {}, {BundleNode{"leg", true, moved, {}, {}}}};
    const BundleNode body{"body",
                          false,
                          moved,
                          {BundleNodePart{"part", "mat", {BundleBone{"hip"}, BundleBone{"leg"}}, {{1, 2}, {}}}},
                          {}};
    // This differs from plain only in the empty material id, so that is what makes the record
    // broken.
    const BundleNode broken{"broken", false, moved, {BundleNodePart{"part", "", {}, {}}}, {}};
    const BundleNode plain{"plain", false, moved, {BundleNodePart{"part", "mat", {}, {}}}, {}};
    for (uint8_t minor : {5, 7}) {
        F3bWriter writer(0, minor);
        // A broken record leaves the section unreadable from there on:
        // what came before it stays.
        writer.addNodes("nodes", {hip, body, plain, broken, plain});
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(writeF3b("nodes.f3b", writer)));
        NodeDatas nodes;
        // The broken record does not make the call fail. Of the five records the first three
        // arrive, and the last is lost although it is a copy of the good third one. A caller
        // cannot tell from the result that the list was cut.
        ASSERT_TRUE(bundle.loadNodes(nodes));
        ASSERT_EQ(nodes.skeleton.size(), 1u);
        EXPECT_EQ(nodes.skeleton[0]->id, "hip");
        ASSERT_EQ(nodes.skeleton[0]->children.size(), 1u);
        ASSERT_EQ(nodes.nodes.size(), 2u);
        EXPECT_EQ(nodes.nodes[0]->id, "body");
        EXPECT_EQ(nodes.nodes[1]->id, "plain");
        const ModelData& model = *nodes.nodes[0]->models[0];
        EXPECT_EQ(model.bones, (std::vector<std::string>{"hip", "leg"}));
        EXPECT_EQ(model.invBindPoses.size(), 2u);
        // A skinned node of the older layouts stands at the identity.
        EXPECT_FLOAT_EQ(nodes.nodes[0]->transform.m[12], minor <= 6 ? 0.0f : 5.0f);
        // This node has no bones, so it keeps its translation of 5 in both layouts. Together with
        // the line above it shows that it is the bones, not the version alone, that bring the
        // identity.
        EXPECT_FLOAT_EQ(nodes.nodes[1]->transform.m[12], 5.0f);
    }

    // A single top-level record takes the identity, its children too, in
    // the older layouts.
    F3bWriter single(0, 6);
    single.addNodes("nodes", {hip});
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3b("single.f3b", single)));
    NodeDatas nodes;
    ASSERT_TRUE(bundle.loadNodes(nodes));
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    // The record was written with a translation of 5 at both levels, so 0 here and in the child
    // shows that neither was taken over.
    EXPECT_FLOAT_EQ(nodes.skeleton[0]->transform.m[12], 0.0f);
    EXPECT_FLOAT_EQ(nodes.skeleton[0]->children[0]->transform.m[12], 0.0f);
}

TEST(Bundle3DNodes, OldLayoutsBuildTheTreeFromTheSkin)
{
    // The two matrices move along different axes, 7 in element 13 and 3 in element 14, so the
    // checks can tell which link's transform reached which bone.
    Mat4 shifted = Mat4::IDENTITY;
    shifted.m[13] = 7;
    Mat4 lifted = Mat4::IDENTITY;
    lifted.m[14] = 3;
    BundleSkin skin;
    skin.bones = {BundleBone{"hip"}, BundleBone{"leg"}};
    skin.rootName = "root";
    // "knee" appears as a parent before any link gives it a transform;
    // "foot" after it must still get its own.
    skin.links = {BundleSkinLink{"hip", "root", shifted}, BundleSkinLink{"foot", "knee", lifted},
                  BundleSkinLink{"knee", "hip", shifted}, BundleSkinLink{"leg", "hip", lifted}};
    F3bWriter writer(0, 2);
    writer.addSkin("skin", skin);
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3b("skin.f3b", writer)));

    SkinData data;
    ASSERT_TRUE(bundle.loadSkinData("", &data));
    // Names that are not skin bones are collected as the links mention them: the root first, then
    // "foot" with its parent "knee". "hip" and "leg" are skin bones and do not appear. The
    // transforms are kept in the same order as these names, so an entry must be reserved for
    // "knee" before its own link is read.
    EXPECT_EQ(data.nodeBoneNames, (std::vector<std::string>{"root", "foot", "knee"}));
    ASSERT_EQ(data.nodeBoneTransforms.size(), 3u);
    EXPECT_FLOAT_EQ(data.nodeBoneTransforms[1].m[14], 3.0f); // foot
    EXPECT_FLOAT_EQ(data.nodeBoneTransforms[2].m[13], 7.0f); // knee
    // Joint indices put the skin bones first: "hip" is 0, "leg" is 1, and "root", the first node
    // bone, is 2.
    EXPECT_EQ(data.rootBoneIndex, 2);

    // The flat links become a tree that starts at the root bone: root, then hip, then knee and
    // leg, with foot under knee. Children of one parent keep the order of their links, which is
    // why "knee" precedes "leg".
    NodeDatas nodes;
    ASSERT_TRUE(bundle.loadNodes(nodes));
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    const NodeData& root = *nodes.skeleton[0];
    EXPECT_EQ(root.id, "root");
    ASSERT_EQ(root.children.size(), 1u);
    const NodeData& hip = *root.children[0];
    EXPECT_FLOAT_EQ(hip.transform.m[13], 7.0f);
    ASSERT_EQ(hip.children.size(), 2u);
    EXPECT_EQ(hip.children[0]->id, "knee");
    EXPECT_EQ(hip.children[1]->id, "leg");
    ASSERT_EQ(hip.children[0]->children.size(), 1u);
    EXPECT_EQ(hip.children[0]->children[0]->id, "foot");
    EXPECT_FLOAT_EQ(hip.children[0]->children[0]->transform.m[14], 3.0f);
    ASSERT_EQ(nodes.nodes.size(), 1u);
    // The ordinary node is the default one of these layouts, but with a skin present its model
    // takes over the skin's bones and one inverse bind pose for each.
    EXPECT_EQ(nodes.nodes[0]->models[0]->bones, (std::vector<std::string>{"hip", "leg"}));
    EXPECT_EQ(nodes.nodes[0]->models[0]->invBindPoses.size(), 2u);
}

TEST(Bundle3DNodes, ALoopOfLinksIsTakenOnce)
{
    // The links say that "b" is under "a", that "a" is under "b", and then repeat the first.
    // Following them blindly from the root would never end. Expected is "a" with the single child
    // "b" and nothing below it: the way back to "a" is cut and the repeated link adds no second
    // child.
    BundleSkin skin;
    skin.bones = {BundleBone{"a"}, BundleBone{"b"}};
    skin.rootName = "a";
    skin.links = {BundleSkinLink{"b", "a"}, BundleSkinLink{"a", "b"}, BundleSkinLink{"b", "a"}};
    F3bWriter writer(0, 1);
    writer.addSkin("skin", skin);
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3b("loop.f3b", writer)));
    NodeDatas nodes;
    ASSERT_TRUE(bundle.loadNodes(nodes));
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    ASSERT_EQ(nodes.skeleton[0]->children.size(), 1u);
    EXPECT_TRUE(nodes.skeleton[0]->children[0]->children.empty());
}

// ---- animations ----

TEST(Bundle3DAnimations, FoundByNameWithTheirKeys)
{
    BundleKey first;
    first.time = 0.25f;
    first.translation = Vec3(1, 2, 3);
    BundleKey rotationOnly;
    rotationOnly.time = 0.5f;
    rotationOnly.hasScale = false;
    rotationOnly.hasTranslation = false;
    // These bits lie outside the parts a key can have. The reader must ignore them; taking them
    // for further data would put it at the wrong byte for whatever follows.
    rotationOnly.extraFlags = 0xF0;
    const BundleAnimation walk{"walk", 2.0f, {BundleTrack{"hip", {first, rotationOnly}}}};
    const BundleAnimation run{"run", 1.0f, {BundleTrack{"leg", {first}}}};

    F3bWriter v3(0, 3);
    // Both animations go into one section here, so finding "run" means reading past "walk" first.
    // In the 0.5 file further down each call adds a separate section.
    v3.addAnimations({walk, run});
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3b("anim3.f3b", v3)));
    Animation3DData data;
    ASSERT_TRUE(bundle.loadAnimationData("run", &data));
    EXPECT_FLOAT_EQ(data.totalTime, 1.0f);
    EXPECT_EQ(data.translationKeys.count("leg"), 1u);
    // A name that is not found still resets the output, so the keys and the length of "run" are
    // gone afterwards. Callers must not pass data they want to keep.
    EXPECT_FALSE(bundle.loadAnimationData("jump", &data));
    EXPECT_TRUE(data.translationKeys.empty());
    EXPECT_FLOAT_EQ(data.totalTime, 0.0f);

    F3bWriter v5(0, 5);
    v5.addAnimations({walk});
    v5.addAnimations({run});
    ASSERT_TRUE(bundle.load(writeF3b("anim5.f3b", v5)));
    ASSERT_TRUE(bundle.loadAnimationData("walk", &data));
    EXPECT_FLOAT_EQ(data.totalTime, 2.0f);
    // Both keys of the track have a rotation, but the second has no scale and no translation, so
    // the lists of one bone differ in length. An index into one of them means nothing in the
    // others; each key has its own time.
    ASSERT_EQ(data.rotationKeys["hip"].size(), 2u);
    ASSERT_EQ(data.translationKeys["hip"].size(), 1u);
    EXPECT_FLOAT_EQ(data.translationKeys["hip"][0].time, 0.25f);
    expectVec3(data.translationKeys["hip"][0].key, 1, 2, 3);
    EXPECT_EQ(data.scaleKeys["hip"].size(), 1u);
    ASSERT_TRUE(bundle.loadAnimationData("run", &data));
    // "run" has no "hip" track, so a leftover entry from "walk" would mean that a successful load
    // adds to the old keys instead of replacing them.
    EXPECT_EQ(data.rotationKeys.count("hip"), 0u);
    EXPECT_FALSE(bundle.loadAnimationData("jump", &data));
}

TEST(Bundle3DAnimations, KeyCountsBeyondTheFileFail)
{
    // The fields are the name, the length, one track, the bone's name and its key count, after
    // which the data ends. The count is the largest positive signed 32-bit number, so a check for
    // negative values alone would let it through.
    BundleBytes section;
    section.str("walk");
    section.f32(1.0f);
    section.u32(1);
    section.str("hip");
    section.u32(0x7FFFFFFF);
    F3bWriter writer(0, 7);
    // In this layout a section's id is the animation's name followed by "animation", which is how
    // a request for "walk" finds it.
    writer.addSection("walkanimation", 3, section.bytes());
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3b("keys.f3b", writer)));
    Animation3DData data;
    EXPECT_FALSE(bundle.loadAnimationData("walk", &data));
}

// ---- JSON ----

namespace {

std::string writeF3t(const std::string& name, const F3tWriter& writer)
{
    return writeBundleFile(name, writer.build());
}

} // namespace

TEST(Bundle3DJson, AnArrayVersionSelectsTheOldestLayout)
{
    // Major version 1 does not make this file newer than 0.7: it selects the oldest layout. The
    // checks below are therefore those of the old binary files: a computed box, clamped textures
    // and a node tree built from the skin.
    F3tWriter writer("1.2");
    writer.setMeshes({twoTriangles()});
    writer.setMaterials({BundleMaterial{"", {BundleTexture{"", "skin.png"}}}});
    BundleSkin skin;
    skin.bones = {BundleBone{"hip"}};
    skin.rootName = "root";
    skin.links = {BundleSkinLink{"hip", "root"}};
    writer.setSkin(skin);
    const BundleAnimation walk{"walk", 2.0f, {BundleTrack{"hip", {BundleKey{}}}}};
    writer.setAnimations({walk});
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3t("old.f3t", writer)));
    EXPECT_EQ(bundle.getVersion(), "1.2");

    MeshDatas meshes;
    ASSERT_TRUE(bundle.loadMeshes(meshes));
    ASSERT_EQ(meshes.meshDatas.size(), 1u);
    EXPECT_EQ(meshes.meshDatas[0]->getPerVertexSize(), 24);
    EXPECT_EQ(meshes.meshDatas[0]->subMeshIndices[0].size(), 6u);
    expectVec3(meshes.meshDatas[0]->subMeshAABB[0]._min, -1, 0, -3);

    MaterialDatas materials;
    ASSERT_TRUE(bundle.loadMaterials(materials));
    ASSERT_EQ(materials.materials.size(), 1u);
    EXPECT_EQ(materials.materials[0].textures[0].type, TextureData::Diffuse);
    EXPECT_EQ(materials.materials[0].textures[0].wrapS, 0x812Fu);

    NodeDatas nodes;
    ASSERT_TRUE(bundle.loadNodes(nodes));
    // The file has no nodes of its own. The tree comes from the skin's root name and its one link,
    // which puts "hip" under "root".
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    EXPECT_EQ(nodes.skeleton[0]->id, "root");
    ASSERT_EQ(nodes.skeleton[0]->children.size(), 1u);
    EXPECT_EQ(nodes.skeleton[0]->children[0]->id, "hip");

    Animation3DData animation;
    // With an empty name the file's animation is taken whatever it is called, here the one written
    // as "walk".
    ASSERT_TRUE(bundle.loadAnimationData("", &animation));
    EXPECT_FLOAT_EQ(animation.totalTime, 2.0f);
    EXPECT_EQ(animation.rotationKeys["hip"].size(), 1u);
}

TEST(Bundle3DJson, PartBoxesNeedTheMeshBoxAndSixNumbers)
{
    struct Case {
        bool meshBox;
        std::vector<float> numbers;
        bool read;
    };
    // A part's box is used only if the mesh has one too and the part's array has exactly six
    // numbers, the minimum and then the maximum. In the other rows the mesh still loads and the
    // box is computed from the vertices, so the minimum x is -1 instead of -9.
    const Case cases[] = {
        {true, {-9, -9, -9, 9, 9, 9}, true},
        {false, {-9, -9, -9, 9, 9, 9}, false},
        {true, {-9, -9, -9, 9, 9}, false},
        {true, {-9, -9, -9, 9, 9, 9, 9}, false},
    };
    for (const Case& c : cases) {
        BundleMesh mesh = twoTriangles();
        mesh.jsonHasBox = c.meshBox;
        mesh.parts[0].jsonBox = c.numbers;
        F3tWriter writer("0.7");
        writer.setMeshes({mesh});
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(writeF3t("box.f3t", writer)));
        MeshDatas meshes;
        ASSERT_TRUE(bundle.loadMeshes(meshes));
        ASSERT_EQ(meshes.meshDatas.size(), 1u);
        const MeshData& out = *meshes.meshDatas[0];
        EXPECT_EQ(out.subMeshIds, std::vector<std::string>{"body"});
        EXPECT_EQ(out.vertexFloatCount, 24);
        EXPECT_FLOAT_EQ(out.subMeshAABB[0]._min.x, c.read ? -9.0f : -1.0f) << c.numbers.size();
    }
}

TEST(Bundle3DJson, MeshesWithIndicesPastTheirVerticesAreRefused)
{
    BundleMesh outOfRange = twoTriangles();
    outOfRange.parts[0].indices = {0, 1, 4}; // four vertices
    struct Case {
        const char* version;
        std::vector<BundleMesh> meshes;
    };
    // The current layout's good mesh before the broken one goes too.
    const Case cases[] = {{"1.2", {outOfRange}}, {"0.7", {twoTriangles(), outOfRange}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        F3tWriter writer(c.version);
        writer.setMeshes(c.meshes);
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(writeF3t("range.f3t", writer)));
        MeshDatas meshes;
        // As with binary files, the indices are checked when the meshes are read, not when the
        // file is loaded, and a refusal leaves the output empty.
        EXPECT_FALSE(bundle.loadMeshes(meshes));
        EXPECT_TRUE(meshes.meshDatas.empty());
    }
}

TEST(Bundle3DJson, NodesMaterialsAndAnimationsOfTheCurrentLayout)
{
    // A file with nothing but its version loads. As in the binary form the nodes then succeed with
    // empty lists, while materials and animations fail.
    F3tWriter none("0.7");
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(writeF3t("none.f3t", none)));
    NodeDatas nodes;
    EXPECT_TRUE(bundle.loadNodes(nodes));
    EXPECT_TRUE(nodes.nodes.empty() && nodes.skeleton.empty());
    MaterialDatas materials;
    EXPECT_FALSE(bundle.loadMaterials(materials));
    Animation3DData animation;
    EXPECT_FALSE(bundle.loadAnimationData("", &animation));

    Mat4 moved = Mat4::IDENTITY;
    moved.m[12] = 4;
    F3tWriter writer("0.7");
    // The broken record stands between two good ones and is passed over, so "body" after it is
    // still read. This differs from the binary reader, which cannot find the next record after a
    // broken one; JSON elements have bounds of their own.
    writer.setNodes({BundleNode{"hip", true, moved, {}, {}},
                     BundleNode{"bad", false, moved, {BundleNodePart{"part", "", {}, {}}}, {}},
                     BundleNode{"body", false, moved, {BundleNodePart{"part", "mat", {BundleBone{"hip"}}, {}}}, {}}});
    writer.setMaterials({BundleMaterial{"mat", {BundleTexture{"", "skin.png", "NORMAL", "CLAMP", "REPEAT"}}}});
    BundleKey moveKey;
    moveKey.translation = Vec3(1, 0, 0);
    BundleKey otherKey;
    otherKey.translation = Vec3(2, 0, 0);
    // Two animations share one name with different lengths and keys. The later one is expected,
    // with length 3 and x = 2, and a single key shows that the two were not merged.
    writer.setAnimations({BundleAnimation{"walk", 1.0f, {BundleTrack{"hip", {moveKey}}}},
                          BundleAnimation{"walk", 3.0f, {BundleTrack{"hip", {otherKey}}}}});
    ASSERT_TRUE(bundle.load(writeF3t("current.f3t", writer)));
    ASSERT_TRUE(bundle.loadNodes(nodes));
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    ASSERT_EQ(nodes.nodes.size(), 1u);
    EXPECT_EQ(nodes.nodes[0]->id, "body");
    // In 0.7 a node with bones keeps its own transform, so the translation of 4 comes through.
    EXPECT_FLOAT_EQ(nodes.nodes[0]->transform.m[12], 4.0f);
    EXPECT_EQ(nodes.nodes[0]->models[0]->bones, std::vector<std::string>{"hip"});

    ASSERT_TRUE(bundle.loadMaterials(materials));
    ASSERT_EQ(materials.materials.size(), 1u);
    const TextureData& texture = materials.materials[0].textures[0];
    EXPECT_EQ(texture.type, TextureData::Normal);
    EXPECT_EQ(texture.wrapS, 0x812Fu);
    EXPECT_EQ(texture.wrapT, 0x2901u);

    ASSERT_TRUE(bundle.loadAnimationData("walk", &animation));
    EXPECT_FLOAT_EQ(animation.totalTime, 3.0f);
    ASSERT_EQ(animation.translationKeys["hip"].size(), 1u);
    EXPECT_FLOAT_EQ(animation.translationKeys["hip"][0].key.x, 2.0f);
    EXPECT_FALSE(bundle.loadAnimationData("run", &animation));
}

TEST(Bundle3DJson, MembersOfTheWrongKindReadAsMissing)
{
    // The texts put strings, numbers, objects and arrays where another kind is expected, and add a
    // negative index, a negative count and a vertex size far above the data. The nested one is
    // 5000 arrays deep, which would use a lot of stack in a parser that recurses. The last one
    // lacks its closing brace.
    const std::string texts[] = {
        R"({"version":"0.7","meshes":"x","materials":{},"nodes":[1,{"parts":[{"meshpartid":2}]}],
            "animations":[{"bones":[{"keyframes":[{"rotation":[1]}]}]}],"skin":[[]]})",
        R"({"version":"0.7","meshes":[{"attributes":[{"size":"3"}],"vertices":[1,"a"],
            "parts":[{"indices":[0,-1,"z"],"aabb":[1,2,3,4,5,"6"]}],"aabb":1}]})",
        R"({"version":[],"mesh":[{"attributes":[],"body":[{"vertexsize":99999999,"vertices":[1,2,3],
            "indexnum":-5,"indices":[0]}]}],"material":[{"base":[]}],"skin":[{"bones":[{}]},{"children":[1]}]})",
        R"({"version":"0.2","material":[{"textures":5}],"animation":[]})",
        std::string(5000, '[') + std::string(5000, ']'),
        "{\"version\":\"0.7\"",
    };
    for (const std::string& text : texts) {
        Bundle3D bundle;
        // Refusing a text and loading it are both accepted. For those that load, the readers must
        // come through without a crash, and only loadNodes has a fixed result, since it takes
        // unusable nodes as no nodes.
        if (!bundle.load(writeBundleFile("junk.f3t", text))) {
            continue;
        }
        MeshDatas meshes;
        bundle.loadMeshes(meshes);
        MaterialDatas materials;
        bundle.loadMaterials(materials);
        NodeDatas nodes;
        EXPECT_TRUE(bundle.loadNodes(nodes));
        SkinData skin;
        bundle.loadSkinData("", &skin);
        Animation3DData animation;
        bundle.loadAnimationData("", &animation);
    }
}

// ---- OBJ ----

namespace {

// A unit cube in two shapes of three faces each, quads split by the
// loader. `useMaterials` adds a library and a material per face pair.
std::string cubeObj(bool normals, bool uvs, const std::string& mtllib)
{
    std::string text = "# cube\n";
    if (!mtllib.empty()) {
        text += "mtllib " + mtllib + "\n";
    }
    text += "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
    text += "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n";
    text += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    // OBJ counts vertices from 1. Each row is one quad of the cube, and its row number plus one is
    // also the number of its normal.
    const char* faces[6][4] = {{"1", "4", "3", "2"}, {"5", "6", "7", "8"}, {"1", "2", "6", "5"},
                               {"4", "8", "7", "3"}, {"1", "5", "8", "4"}, {"2", "3", "7", "6"}};
    for (int f = 0; f < 6; ++f) {
        if (f == 0) {
            text += "o front\n";
        } else if (f == 3) {
            text += "o back\n";
        }
        // Every third face gets no usemtl line. In OBJ a material stays in force until the next
        // one is named, so that face belongs to "metal" like the one before it.
        if (!mtllib.empty() && f % 3 != 2) {
            text += f % 3 == 0 ? "usemtl paint\n" : "usemtl metal\n";
        }
        text += "f";
        for (int c = 0; c < 4; ++c) {
            text += std::string(" ") + faces[f][c];
            // This builds the OBJ corner forms: "1" alone, "1/1" with a texture coordinate, "1//1"
            // with a normal only, and "1/1/1" with both. The first slash is needed even without a
            // texture coordinate, as it holds the empty place.
            if (uvs || normals) {
                text += "/";
                if (uvs) {
                    text += std::to_string(c + 1);
                }
                if (normals) {
                    text += "/" + std::to_string(f + 1);
                }
            }
        }
        text += "\n";
    }
    return text;
}

} // namespace

TEST(Bundle3DObj, WithoutLibraryEachShapeIsOnePartWithoutMaterial)
{
    const std::string path = writeBundleFile("plain.obj", cubeObj(true, true, ""));
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    ASSERT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes, path));
    EXPECT_TRUE(materials.materials.empty());
    ASSERT_EQ(meshes.meshDatas.size(), 2u);
    ASSERT_EQ(nodes.nodes.size(), 2u);
    EXPECT_TRUE(nodes.skeleton.empty());
    EXPECT_EQ(nodes.nodes[0]->id, "front");
    EXPECT_EQ(nodes.nodes[1]->id, "back");
    for (size_t s = 0; s < 2; ++s) {
        const MeshData& mesh = *meshes.meshDatas[s];
        // Position 12, normal 12 and texture coordinate 8 bytes make 32, which is eight floats per
        // vertex.
        EXPECT_EQ(mesh.getPerVertexSize(), 32);
        ASSERT_EQ(mesh.attribs.size(), 3u);
        EXPECT_EQ(mesh.attribs[1].vertexAttrib, 6);
        EXPECT_EQ(mesh.attribs[2].vertexAttrib, 2);
        ASSERT_EQ(mesh.subMeshIndices.size(), 1u);
        // Three quads of two triangles each: 3 * 2 * 3 = 18.
        EXPECT_EQ(mesh.subMeshIndices[0].size(), 18u);
        // Three faces of four corners each, no corner shared (normals differ).
        EXPECT_EQ(mesh.vertex.size(), 12u * 8u);
        ASSERT_EQ(nodes.nodes[s]->models.size(), 1u);
        // Part ids count on from one shape to the next, so the single part of the second shape is
        // "2" and not "1" again.
        EXPECT_EQ(nodes.nodes[s]->models[0]->subMeshId, std::to_string(s + 1));
        EXPECT_EQ(nodes.nodes[s]->models[0]->materialId, "");
    }
    expectVec3(meshes.meshDatas[0]->subMeshAABB[0]._min, 0, 0, 0);
    expectVec3(meshes.meshDatas[0]->subMeshAABB[0]._max, 1, 1, 1);

    // All six faces of both shapes in one list: 6 * 2 * 3 = 36 corners.
    EXPECT_EQ(Bundle3D::getTrianglesList(path).size(), 36u);
}

TEST(Bundle3DObj, MaterialsAreNumberedAcrossShapes)
{
    writeBundleFile("cube.mtl", std::string("newmtl paint\nKd 1 0 0\nmap_Kd paint.png\n\nnewmtl metal\nKd 0 0 1\n"));
    const std::string path = writeBundleFile("painted.obj", cubeObj(false, true, "cube.mtl"));
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    ASSERT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes, path));
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    ASSERT_EQ(materials.materials.size(), 2u);
    EXPECT_EQ(materials.materials[0].id, "1");
    EXPECT_EQ(materials.materials[0].textures[0].filename, folder + "paint.png");
    EXPECT_EQ(materials.materials[1].id, "2");
    // "metal" has no map_Kd line but still gets one texture, with an empty file name. Code that
    // uses these materials must expect an empty name and not just a missing entry.
    ASSERT_EQ(materials.materials[1].textures.size(), 1u);
    EXPECT_EQ(materials.materials[1].textures[0].filename, "");
    EXPECT_EQ(materials.materials[1].textures[0].wrapS, 0x812Fu);

    // Position and texture coordinate: 20 bytes, the coordinate at 12.
    const MeshData& front = *meshes.meshDatas[0];
    EXPECT_EQ(front.getPerVertexSize(), 20);
    ASSERT_EQ(front.attribs.size(), 2u);
    EXPECT_EQ(front.attribs[0].attribSizeBytes, 12);
    EXPECT_EQ(front.attribs[1].vertexAttrib, 2);

    // The third face of each shape has the material of the face before it.
    std::vector<std::string> ids;
    std::vector<std::string> materialIds;
    for (const auto& node : nodes.nodes) {
        for (const auto& model : node->models) {
            ids.push_back(model->subMeshId);
            materialIds.push_back(model->materialId);
        }
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4"}));
    // A part's own id is unique across shapes, but its material id refers to the library's order,
    // so both shapes name materials "1" and "2".
    EXPECT_EQ(materialIds, (std::vector<std::string>{"1", "2", "1", "2"}));
    EXPECT_EQ(front.subMeshIds, (std::vector<std::string>{"1", "2"}));
    // The first part is one quad, 6 indices. The second has the "metal" quad and the one after it
    // that names no material, 12 indices.
    EXPECT_EQ(front.subMeshIndices[0].size(), 6u);
    EXPECT_EQ(front.subMeshIndices[1].size(), 12u);
}

TEST(Bundle3DObj, BrokenFilesFailOrLoadWithoutTheMissingParts)
{
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    // A missing library is only a warning.
    EXPECT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes,
                                      writeBundleFile("nolib.obj", cubeObj(false, false, "absent.mtl"))));
    // The shapes load as if no library had been named. Without normals and texture coordinates a
    // vertex is only its position, 12 bytes.
    EXPECT_EQ(meshes.meshDatas.size(), 2u);
    EXPECT_TRUE(materials.materials.empty());
    EXPECT_EQ(meshes.meshDatas[0]->getPerVertexSize(), 12);

    // A library outside the model's folder is not read.
    const std::string library = writeBundleFile("outside.mtl", std::string("newmtl paint\nnewmtl metal\n"));
    const std::string folder = library.substr(0, library.rfind('/') + 1);
    std::filesystem::create_directories(folder + "lib");
    // Two names climb out of the folder, one of them after first going down into it, and the third
    // is an absolute path. Each leads to a library that exists, so the empty material list comes
    // from the refusal and not from a missing file. The model itself still loads.
    for (const std::string& lib : {std::string("../outside.mtl"), std::string("lib/../../outside.mtl"), library}) {
        const std::string path = writeBundleFile("escape.obj", cubeObj(false, false, lib));
        EXPECT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes, path, (folder + "lib/").c_str()));
        EXPECT_TRUE(materials.materials.empty()) << lib;
    }
    // The same library beside the model is read.
    const std::string beside = writeBundleFile("beside.obj", cubeObj(false, false, "outside.mtl"));
    // Without the last argument the library is looked for in the model's own folder.
    EXPECT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes, beside));
    EXPECT_EQ(materials.materials.size(), 2u);

    // A face naming a vertex that is not there.
    EXPECT_FALSE(Bundle3D::loadObjFile(meshes, materials, nodes,
                                       writeBundleFile("bad.obj", std::string("v 0 0 0\nv 1 0 0\nf 1 2 9\n"))));
    // The outputs still held the cube from the call before. A failed load must empty them, so no
    // old meshes are left with a false result.
    EXPECT_TRUE(meshes.meshDatas.empty());
    EXPECT_TRUE(nodes.nodes.empty());
}

TEST(Bundle3DObj, AFaceOfMoreCornersThanTheBoundIsRefusedBeforeItIsCutIntoTriangles)
{
    // A convex polygon of n corners as one face.
    auto polygon = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            // The corners are spread evenly over a full circle, 2 pi / n apart, so the face is
            // convex for every n.
            const double a = 6.283185307179586 * i / n;
            text += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
        }
        text += "f";
        for (int i = 1; i <= n; ++i) {
            text += " " + std::to_string(i);
        }
        return text + "\n";
    };
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    fw::test::LogCapture log;
    // 4097 is one corner above the bound. The log line must name both numbers, and no mesh may be
    // left.
    EXPECT_FALSE(Bundle3D::loadObjFile(meshes, materials, nodes, writeBundleFile("huge.obj", polygon(4097))));
    EXPECT_TRUE(meshes.meshDatas.empty());
    EXPECT_EQ(log.countContaining("a face of 4097 corners, more than 4096"), 1u);
    ASSERT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes, writeBundleFile("round.obj", polygon(300))));
    ASSERT_EQ(meshes.meshDatas.size(), 1u);
    // A polygon of n corners is cut into n - 2 triangles, so 300 corners give 298 triangles of
    // three indices.
    EXPECT_EQ(meshes.meshDatas[0]->subMeshIndices[0].size(), 298u * 3u);
}

// A face is cut along its own outline: the triangles of a concave face
// cover exactly its area and none reaches outside it, whatever plane the
// face lies in.
TEST(Bundle3DObj, AConcaveFaceIsCutIntoTrianglesInsideItsOutline)
{
    using Outline = std::vector<std::array<double, 2>>;
    // The radius alternates between 2 and 0.5, so every second corner points inwards. A simple fan
    // from one corner would put triangles outside such an outline.
    auto star = [] {
        Outline corners;
        for (int i = 0; i < 8; ++i) {
            const double a = 6.283185307179586 * i / 8;
            const double r = i % 2 == 0 ? 2.0 : 0.5;
            corners.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return corners;
    };
    // Each outline has eight corners, as the face line below counts on. The U is listed in both
    // directions, because a cutter that assumes one turning direction would take its outward
    // corners for inward ones in the other.
    const struct {
        const char* name;
        Outline outline;
        bool reversed;
    } faces[] = {
        {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, false},
        {"U turning the other way", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, true},
        {"star", star(), false},
        {"comb", {{0, 0}, {4, 0}, {4, 2}, {3, 1}, {2, 2}, {1, 1}, {0, 2}, {-0.5, 1}}, false},
    };
    // The signed area of a triangle, half the cross product of two edges: positive when the
    // corners run counter-clockwise in these two coordinates, negative the other way and zero when
    // they lie on one line.
    auto shoelace = [](const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
        return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    };
    // Counts the edges that a ray from the point towards larger x crosses; an odd number means
    // inside. The first half of the condition takes only edges with ends on different sides of y,
    // which also keeps b[1] - a[1] from being zero in the division.
    auto inside = [](const Outline& outline, double x, double y) {
        bool in = false;
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const auto& a = outline[i];
            const auto& b = outline[j];
            if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) {
                in = !in;
            }
        }
        return in;
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.name);
        Outline outline = f.outline;
        if (f.reversed) {
            std::reverse(outline.begin(), outline.end());
        }
        // The signed triangles from the origin to each edge add up to the outline's area, with the
        // parts outside cancelling out. The U gives 9 - 2 = 7, and its reversed form -7.
        double area = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
            area += shoelace({0, 0}, outline[i], outline[(i + 1) % outline.size()]);
        }
        // The outline lies in the x-z plane, 2 above the ground.
        std::string text;
        for (const auto& p : outline) {
            text += "v " + std::to_string(p[0]) + " 2 " + std::to_string(p[1]) + "\n";
        }
        text += "f 1 2 3 4 5 6 7 8\n";
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        ASSERT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes, writeBundleFile("concave.obj", text)));
        ASSERT_EQ(meshes.meshDatas.size(), 1u);
        const MeshData& mesh = *meshes.meshDatas[0];
        const MeshData::IndexArray& indices = mesh.subMeshIndices.at(0);
        ASSERT_EQ(indices.size(), 6u * 3u);
        // Only positions were written, so a vertex is three floats. The outline's two coordinates
        // are x at offset 0 and z at offset 2; the constant height between them is left out.
        auto corner = [&](uint16_t index) {
            return std::array<double, 2>{mesh.vertex[index * 3u], mesh.vertex[index * 3u + 2]};
        };
        double covered = 0;
        for (size_t t = 0; t < indices.size(); t += 3) {
            const auto a = corner(indices[t]), b = corner(indices[t + 1]), c = corner(indices[t + 2]);
            const double signedArea = shoelace(a, b, c);
            // The product is positive only if both areas have the same sign, so this refuses a
            // triangle turned the other way and also one without any area.
            EXPECT_GT(signedArea * area, 0.0) << "triangle " << t / 3 << " turns as the face";
            covered += std::fabs(signedArea);
            // The centroid alone does not prove that a whole triangle is inside. Together with the
            // sum below it does the work: triangles that reached outside or overlapped would have
            // to cover more than the face's area.
            EXPECT_TRUE(inside(outline, (a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3))
                << "triangle " << t / 3 << " lies outside the face";
        }
        // The coordinates passed through text with six decimals, so the areas agree only to a
        // tolerance.
        EXPECT_NEAR(covered, std::fabs(area), 1e-4);
    }
}

// The library reads bytes: UTF-16 text would be an empty model without a
// word. It is refused with one line; UTF-8 with a byte order mark is read.
TEST(Bundle3DObj, UTF16TextIsRefusedWithALogLine)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // The text is plain ASCII, so its UTF-16 form is each character with a zero byte beside it,
    // before it for big-endian and after it for little-endian.
    auto utf16 = [&](bool bigEndian) {
        std::string out;
        for (const char c : triangle) {
            out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        return out;
    };
    // The third case has no byte order mark, so it can only be recognised by its content. The last
    // two rows show that a UTF-8 mark is skipped and that ordinary text is not refused by mistake.
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"UTF-16 little-endian", "\xFF\xFE" + utf16(false), false},
        {"UTF-16 big-endian", "\xFE\xFF" + utf16(true), false},
        {"UTF-16 without a mark", utf16(false), false},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + triangle, true},
        {"plain", triangle, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        fw::test::LogCapture logs;
        const std::string path = writeBundleFile("encoded.obj", c.bytes);
        EXPECT_EQ(Bundle3D::loadObjFile(meshes, materials, nodes, path), c.read);
        EXPECT_EQ(meshes.meshDatas.size(), c.read ? 1u : 0u);
        // The log line must name the file that was refused, and a file that was read must not
        // produce one.
        EXPECT_EQ(logs.countContaining(path + " refused"), c.read ? 0u : 1u);
    }
}

namespace fw::test {
namespace {

// A texture name read from a model file stays inside the game's folders:
// each reader drops an absolute name or one that climbs with "..", with one
// log line, and keeps a plain relative one beside the model.
TEST(Bundle3DNames, TextureNamesThatLeaveTheGameFoldersAreDropped)
{
    using Reader = std::function<std::string(const std::string& name)>; // the texture file name it keeps
    // The same names go through each of the three formats, so all of them have to apply the same
    // rule. Each function writes a model with the given texture name, loads it and returns the
    // name that was kept. A "?" stands for no material at all, which keeps that case apart from
    // the empty string of a dropped name.
    const struct {
        const char* reader;
        Reader read;
    } readers[] = {
        {"OBJ map_Kd",
         [](const std::string& name) {
             writeBundleFile("named.mtl", "newmtl paint\nKd 1 0 0\nmap_Kd " + name + "\n");
             MeshDatas meshes;
             MaterialDatas materials;
             NodeDatas nodes;
             const std::string path = writeBundleFile("named.obj", cubeObj(false, true, "named.mtl"));
             EXPECT_TRUE(Bundle3D::loadObjFile(meshes, materials, nodes, path));
             return materials.materials.empty() ? std::string("?") : materials.materials[0].textures[0].filename;
         }},
        {".f3t texture",
         [](const std::string& name) {
             F3tWriter writer("0.7");
             writer.setMaterials({BundleMaterial{"mat", {BundleTexture{"t", name, "DIFFUSE", "CLAMP", "CLAMP"}}}});
             Bundle3D bundle;
             EXPECT_TRUE(bundle.load(writeF3t("named.f3t", writer)));
             MaterialDatas materials;
             EXPECT_TRUE(bundle.loadMaterials(materials));
             return materials.materials.empty() ? std::string("?") : materials.materials[0].textures[0].filename;
         }},
        {".f3b texture",
         [](const std::string& name) {
             F3bWriter writer(0, 7);
             writer.addMaterials("mat",
                                 {BundleMaterial{"mat", {BundleTexture{"t", name, "DIFFUSE", "CLAMP", "CLAMP"}}}});
             Bundle3D bundle;
             EXPECT_TRUE(bundle.load(writeF3b("named.f3b", writer)));
             MaterialDatas materials;
             EXPECT_TRUE(bundle.loadMaterials(materials));
             return materials.materials.empty() ? std::string("?") : materials.materials[0].textures[0].filename;
         }},
    };
    // A folder below the model's is allowed. "maps/../../skin.png" starts harmlessly and still
    // ends above it, so looking at the first part of a name is not enough. The drive letter and
    // the backslash form must be refused on every platform, not only on Windows.
    const struct {
        const char* name;
        bool kept;
    } names[] = {
        {"skin.png", true},     {"maps/skin.png", true}, {"../skin.png", false},  {"maps/../../skin.png", false},
        {"/etc/shadow", false}, {"C:\\skin.png", false}, {"..\\skin.png", false},
    };
    for (const auto& r : readers) {
        for (const auto& n : names) {
            SCOPED_TRACE(std::string(r.reader) + " " + n.name);
            // A new capture for each name, so that the count of refusals below belongs to this
            // name alone.
            LogCapture logs;
            const std::string kept = r.read(n.name);
            if (n.kept) {
                // A kept name comes back with the model's folder in front, so only its end is
                // compared.
                EXPECT_EQ(kept.substr(kept.size() - std::strlen(n.name)), n.name);
                EXPECT_EQ(logs.countContaining("is refused"), 0u);
            } else {
                // Only the texture's name is dropped. The material and the model still load, as
                // the checks inside the readers require.
                EXPECT_EQ(kept, "");
                EXPECT_EQ(logs.countContaining("is refused"), 1u);
            }
        }
    }
}

} // namespace
} // namespace fw::test
