// Loads arbitrary bytes as a model bundle, binary or (with
// FW_FUZZ_JSON_BUNDLE) JSON, and runs every section reader over them; with
// FW_FUZZ_OBJ_MODEL, as an OBJ model.
#include <cstdint>
#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "BundleFiles.h"
#include "FuzzSeeds.h"
#include "ModelBundleWriter.h"

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    BundleMesh mesh;
    // A vertex is three position floats and two texture coordinates, so the 15 numbers below make
    // three vertices, just enough for the part's indices 0, 1 and 2.
    mesh.attribs = {BundleAttrib{}, BundleAttrib{2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD", 2}};
    mesh.vertices = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh.parts = {BundlePart{"part", {0, 1, 2}, AABB(Vec3(0, 0, 0), Vec3(1, 1, 0)), true, {}}};
    BundleMaterial material{"mat", {BundleTexture{"tex", "skin.png"}}};
    BundleNode node{"body", false, Mat4::IDENTITY, {BundleNodePart{"part", "mat", {BundleBone{"hip"}}, {{1, 2}}}}, {}};
    BundleNode hip{"hip", true, Mat4::IDENTITY, {}, {BundleNode{"leg", false, Mat4::IDENTITY, {}, {}}}};
    BundleSkin skin;
    skin.bones = {BundleBone{"hip"}, BundleBone{"leg"}};
    skin.rootName = "root";
    skin.links = {BundleSkinLink{"hip", "root"}, BundleSkinLink{"leg", "hip"}};
    BundleKey key;
    BundleAnimation walk{"walk", 2.0f, {BundleTrack{"hip", {key, key}}}};

    std::vector<std::vector<uint8_t>> seeds;
#ifdef FW_FUZZ_OBJ_MODEL
    // The first text uses a library, two objects, a quad and two forms of face corner. The second
    // adds normals given without texture coordinates, with no vn line behind them, and negative
    // indices, which in OBJ count back from the latest vertex.
    const std::string texts[] = {
        "mtllib cube.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nvt 1 1\n"
        "o front\nusemtl paint\nf 1/1/1 2/2/1 3/1/1 4/2/1\no back\nf 1 3 2\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\nf -1 -2 -3\n",
    };
    for (const std::string& text : texts) {
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
#endif
#ifdef FW_FUZZ_JSON_BUNDLE
    for (const char* version : {"1.2", "0.2", "0.1", "0.5", "0.7"}) {
        F3tWriter writer(version);
        writer.setMeshes({mesh});
        writer.setMaterials({material});
        writer.setNodes({node, hip});
        writer.setSkin(skin);
        writer.setAnimations({walk});
        const std::string text = writer.build();
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
#endif
    // The same model is written once per layout, so that the fuzzer starts with input that gets
    // past the version checks of each branch.
    const uint8_t minors[] = {1, 2, 3, 4, 5, 6, 7, 10};
    for (uint8_t minor : minors) {
        F3bWriter writer(0, minor);
        writer.addMeshes("mesh", {mesh});
        writer.addMaterials("materials", {material});
        writer.addNodes("nodes", {node, hip});
        writer.addSkin("skin", skin);
        writer.addAnimations({walk});
        seeds.push_back(writer.build());
    }
    return seeds;
}

} // namespace fw::test

namespace {

#if defined(FW_FUZZ_OBJ_MODEL)
void runOne(const std::vector<uint8_t>& bytes)
{
    // The library the seeds name; the input may name any other.
    static const std::string library =
        fw::test::writeBundleFile("cube.mtl", std::string("newmtl paint\nmap_Kd paint.png\nnewmtl metal\n"));
    // Every run overwrites the same file, so parallel runs need separate fixture folders. It has
    // to be beside cube.mtl, because a library name is resolved against the model's folder.
    const std::string path = fw::test::writeBundleFile("input.obj", bytes);
    fw::MeshDatas meshes;
    fw::MaterialDatas materials;
    fw::NodeDatas nodes;
    // The result is ignored: refusing the input is a correct outcome, and only a crash, a hang or
    // a sanitizer report counts as a finding.
    fw::Bundle3D::loadObjFile(meshes, materials, nodes, path);
    fw::Bundle3D::getTrianglesList(path);
}
#else
void runOne(const std::vector<uint8_t>& bytes)
{
#ifdef FW_FUZZ_JSON_BUNDLE
    const std::string path = fw::test::writeBundleFile("input.f3t", bytes);
#else
    const std::string path = fw::test::writeBundleFile("input.f3b", bytes);
#endif
    fw::Bundle3D bundle;
    // Without a loaded file the section readers have no data to work on. After a successful load
    // each reader runs whatever the others returned, so one broken section does not hide the next.
    if (!bundle.load(path)) {
        return;
    }
    fw::MeshDatas meshes;
    bundle.loadMeshes(meshes);
    fw::MaterialDatas materials;
    bundle.loadMaterials(materials);
    fw::NodeDatas nodes;
    bundle.loadNodes(nodes);
    fw::SkinData skin;
    bundle.loadSkinData("", &skin);
    fw::Animation3DData animation;
    // The empty name takes the path without a given animation; "walk" is the name in the seeds, so
    // the lookup by name can also succeed. The second call reuses the filled struct.
    bundle.loadAnimationData("", &animation);
    bundle.loadAnimationData("walk", &animation);
    fw::Bundle3D::getTrianglesList(path);
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runOne(std::vector<uint8_t>(data, data + size));
    return 0;
}
