/*
 * Checks the plain structs that hold a loaded model: the lookups from names to values, the resets
 * that make a struct reusable, and the order in which a node tree is freed. Lookups are tried with
 * exact, wrongly cased, empty and duplicate names, and a failed one must give its own marker
 * value. For the freeing order, logged subclasses of the model and node structs write their names
 * into a shared list when they are destroyed, and the tests compare that list. The list must
 * outlive the trees that write to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"

using fw::Animation3DData;
using fw::MaterialData;
using fw::MaterialDatas;
using fw::MeshData;
using fw::MeshDatas;
using fw::ModelData;
using fw::NodeData;
using fw::NodeDatas;
using fw::SkinData;
using fw::TextureData;
using fw::Vec3;

namespace {

TextureData texture(const std::string& file, TextureData::Usage usage)
{
    TextureData t;
    t.filename = file;
    t.type = usage;
    return t;
}

MaterialData material(const std::string& id, std::vector<TextureData> textures)
{
    MaterialData m;
    m.id = id;
    m.textures = std::move(textures);
    return m;
}

// Records its name in `log` as its destruction starts.
class LoggedModel : public ModelData {
public:
    LoggedModel(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    // The objects are deleted through a unique_ptr to the base type, so this runs only because the
    // base destructor is virtual; override makes the compiler insist on that.
    ~LoggedModel() override { _log->push_back(_name); }

private:
    // Not owned. Each test declares the log before the tree, so the log is destroyed after it.
    std::vector<std::string>* _log;
    std::string _name;
};

class LoggedNode : public NodeData {
public:
    LoggedNode(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    ~LoggedNode() override { _log->push_back(_name); }

private:
    std::vector<std::string>* _log;
    std::string _name;
};

// A node with one model and one child that itself holds a model.
std::unique_ptr<NodeData> loggedTree(std::vector<std::string>* log, const std::string& name)
{
    auto child = std::make_unique<LoggedNode>(log, name + ".child");
    child->models.push_back(std::make_unique<LoggedModel>(log, name + ".child.model"));
    auto node = std::make_unique<LoggedNode>(log, name);
    node->models.push_back(std::make_unique<LoggedModel>(log, name + ".model"));
    node->children.push_back(std::move(child));
    return node;
}

} // namespace

// Matching is case-sensitive. An unknown attribute gives -1, because 0 is already the position
// attribute, while an unknown GL name gives 0. For usages NONE is a known name with a value of its
// own, distinct from Undefined for names that are not known. CLAMP maps to the value of
// GL_CLAMP_TO_EDGE.
TEST(Bundle3DData, NamesMapToTheirValues)
{
    EXPECT_EQ(fw::vertexAttribFromName("VERTEX_ATTRIB_POSITION"), 0);
    EXPECT_EQ(fw::vertexAttribFromName("VERTEX_ATTRIB_NORMAL"), 6);
    EXPECT_EQ(fw::vertexAttribFromName("VERTEX_ATTRIB_BINORMAL"), 10);
    EXPECT_EQ(fw::vertexAttribFromName("vertex_attrib_position"), -1);
    EXPECT_EQ(fw::vertexAttribFromName(""), -1);

    EXPECT_EQ(fw::glEnumFromName("GL_BYTE"), 0x1400u);
    EXPECT_EQ(fw::glEnumFromName("GL_FLOAT"), 0x1406u);
    EXPECT_EQ(fw::glEnumFromName("REPEAT"), 0x2901u);
    EXPECT_EQ(fw::glEnumFromName("CLAMP"), 0x812Fu);
    EXPECT_EQ(fw::glEnumFromName("MIRROR"), 0u);

    EXPECT_EQ(TextureData::usageFromName("NONE"), TextureData::None);
    EXPECT_EQ(TextureData::usageFromName("DIFFUSE"), TextureData::Diffuse);
    EXPECT_EQ(TextureData::usageFromName("TRANSPARENCY"), TextureData::Transparency);
    EXPECT_EQ(TextureData::usageFromName("REFLECTION"), TextureData::Reflection);
    EXPECT_EQ(TextureData::usageFromName("Diffuse"), TextureData::Undefined);
}

TEST(Bundle3DData, MeshSizesItsVerticesAndResets)
{
    MeshData mesh;
    // The last number of each attribute is its size in bytes, and the vertex size is their sum: 12
    // + 8 + 12 = 32. Emptying the attribute list therefore brings it back to 0.
    mesh.attribs = {{3, 0x1406, 0, 12}, {2, 0x1406, 2, 8}, {3, 0x1406, 6, 12}};
    EXPECT_EQ(mesh.getPerVertexSize(), 32);
    mesh.vertex.assign(16, 1.0f);
    mesh.subMeshIndices.push_back({0, 1, 0});
    mesh.subMeshIds.emplace_back("part");
    mesh.subMeshAABB.emplace_back(Vec3(0, 0, 0), Vec3(1, 1, 1));
    mesh.subMeshCount = mesh.attribCount = mesh.vertexFloatCount = 3;
    mesh.resetData();
    EXPECT_EQ(mesh.getPerVertexSize(), 0);
    EXPECT_TRUE(mesh.vertex.empty() && mesh.subMeshIndices.empty() && mesh.subMeshIds.empty() &&
                mesh.subMeshAABB.empty() && mesh.attribs.empty());
    EXPECT_EQ(mesh.subMeshCount + mesh.attribCount + mesh.vertexFloatCount, 0);

    MeshDatas meshes;
    meshes.meshDatas.push_back(std::make_unique<MeshData>());
    meshes.resetData();
    EXPECT_TRUE(meshes.meshDatas.empty());
}

TEST(Bundle3DData, MaterialLookupsReturnTheFirstMatch)
{
    MaterialDatas materials;
    EXPECT_EQ(materials.getMaterialData(""), nullptr);

    // Two materials share the id "body" and the first holds two diffuse textures, so both lookups
    // have a later match they must not return. The empty id is an ordinary key: it finds nothing
    // in an empty list and the third material here.
    materials.materials.push_back(
        material("body", {texture("a/skin.png", TextureData::Diffuse), texture("a/bump.png", TextureData::Normal),
                          texture("a/skin2.png", TextureData::Diffuse)}));
    materials.materials.push_back(material("body", {texture("b/other.png", TextureData::Diffuse)}));
    materials.materials.push_back(material("", {}));

    const MaterialData* found = materials.getMaterialData("body");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &materials.materials[0]);
    EXPECT_EQ(materials.getMaterialData(""), &materials.materials[2]);
    EXPECT_EQ(materials.getMaterialData("Body"), nullptr);

    const TextureData* diffuse = found->getTextureData(TextureData::Diffuse);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->filename, "a/skin.png");
    EXPECT_EQ(found->getTextureData(TextureData::Transparency), nullptr);

    // This frees the materials that found and diffuse point into, so neither may be used after it.
    materials.resetData();
    EXPECT_EQ(materials.getMaterialData("body"), nullptr);
}

TEST(Bundle3DData, ModelResetKeepsTheIds)
{
    ModelData model;
    model.subMeshId = "part";
    model.materialId = "body";
    model.bones = {"hip", "knee"};
    model.invBindPoses.resize(2);
    model.resetData();
    EXPECT_EQ(model.subMeshId, "part");
    EXPECT_EQ(model.materialId, "body");
    EXPECT_TRUE(model.bones.empty());
    EXPECT_TRUE(model.invBindPoses.empty());
}

TEST(Bundle3DData, NodeResetFreesChildrenBeforeModels)
{
    std::vector<std::string> log;
    auto root = loggedTree(&log, "root");
    root->id = "root";
    root->transform.m[12] = 5.0f;
    // The reset frees what the root holds but not the root itself, so "root" is absent from the
    // log at the comparison and is added only when the test ends.
    root->resetData();
    EXPECT_EQ(log, (std::vector<std::string>{"root.child", "root.child.model", "root.model"}));
    EXPECT_TRUE(root->id.empty());
    EXPECT_TRUE(root->transform.isIdentity());
    EXPECT_TRUE(root->children.empty() && root->models.empty());
}

TEST(Bundle3DData, DeletingNodeDatasFreesSkeletonsThenNodesDepthFirst)
{
    std::vector<std::string> log;
    {
        NodeDatas datas;
        // The ordinary node is added before the skeleton root, so the expected order cannot come
        // from the order of insertion.
        datas.nodes.push_back(loggedTree(&log, "n"));
        datas.skeleton.push_back(loggedTree(&log, "s"));
    }
    // A logged node names itself as its destruction starts, before the
    // node frees what it holds: at every node the children go before the
    // models, and the skeleton roots before the ordinary ones.
    EXPECT_EQ(log, (std::vector<std::string>{"s", "s.child", "s.child.model", "s.model", "n", "n.child",
                                             "n.child.model", "n.model"}));

    NodeDatas reused;
    reused.nodes.push_back(std::make_unique<NodeData>());
    reused.resetData();
    EXPECT_TRUE(reused.nodes.empty() && reused.skeleton.empty());
}

// Adding a name twice to one list keeps one entry, but the two lists do not check each other, so
// "knee" is in both. The joint index counts skin bones first and node bones after them: with two
// skin bones, "root" at place 0 of the node list gets 2 + 0 = 2. "knee" gives its skin index 1,
// not 3.
TEST(Bundle3DData, SkinBoneIndicesJoinSkinThenNodeBones)
{
    SkinData skin;
    EXPECT_EQ(skin.rootBoneIndex, -1);
    skin.addSkinBoneName("hip");
    skin.addSkinBoneName("knee");
    skin.addSkinBoneName("hip");
    skin.addNodeBoneName("root");
    skin.addNodeBoneName("knee");
    skin.addNodeBoneName("root");
    EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"hip", "knee"}));
    EXPECT_EQ(skin.nodeBoneNames, (std::vector<std::string>{"root", "knee"}));

    EXPECT_EQ(skin.getSkinBoneNameIndex("knee"), 1);
    EXPECT_EQ(skin.getSkinBoneNameIndex("root"), -1);
    EXPECT_EQ(skin.getBoneNameIndex("knee"), 1) << "a skin bone wins over a node bone of the same name";
    EXPECT_EQ(skin.getBoneNameIndex("root"), 2);
    EXPECT_EQ(skin.getBoneNameIndex("Root"), -1);

    skin.boneChildren[2] = {0};
    skin.rootBoneIndex = 2;
    skin.inverseBindPoses.resize(2);
    skin.resetData();
    EXPECT_TRUE(skin.skinBoneNames.empty() && skin.nodeBoneNames.empty() && skin.inverseBindPoses.empty() &&
                skin.boneChildren.empty());
    EXPECT_EQ(skin.rootBoneIndex, -1);
    EXPECT_EQ(skin.getBoneNameIndex("hip"), -1);
}

TEST(Bundle3DData, AnimationResetEmptiesTheKeys)
{
    Animation3DData anim;
    anim.totalTime = 2.0f;
    anim.translationKeys["hip"].emplace_back(0.5f, Vec3(1, 2, 3));
    anim.rotationKeys["hip"].emplace_back(1.0f, fw::Quaternion(0, 0, 0, 1));
    // This makes an entry for the bone without any key. The reset must remove such entries as
    // well, not just empty the key lists.
    anim.scaleKeys["knee"];
    anim.resetData();
    EXPECT_EQ(anim.totalTime, 0.0f);
    EXPECT_TRUE(anim.translationKeys.empty() && anim.rotationKeys.empty() && anim.scaleKeys.empty());
}
