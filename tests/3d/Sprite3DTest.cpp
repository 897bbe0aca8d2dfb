// The 3D model node: what its records build, its bounds, how its materials
// are chosen and kept, and its attach nodes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "2d/actions/ActionInterval.h"
#include "3d/AttachNode.h"
#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "Sprite3DTestSupport.h"
#include "platform/Image.h"
#include "renderer/GLProgramCache.h"

namespace fw::test {
namespace {

using Type = Sprite3DMaterial::MaterialType;

// One quad mesh of sub-meshes "a", "b" and "c".
void addQuads(ModelRecords& records, bool normals = false)
{
    // All ids land in one mesh record with the same vertices and the same six indices, so these
    // sub-meshes differ in id only. Tests that need them apart in space call addQuadMesh with an
    // offset.
    addQuadMesh(records, {"a", "b", "c"}, normals);
}

TEST_F(Sprite3DTest, OneNodeWithOneUnskinnedModelBecomesTheSpriteItself)
{
    ModelRecords records;
    addQuads(records);
    auto node = nodeRecord("body", {"a"});
    // The transform has to be set before the record is moved into the list, as node is null after
    // that. A value other than identity lets the position check tell a copied transform from the
    // default.
    Mat4::createTranslation(1, 2, 3, &node->transform);
    records.nodes.nodes.push_back(std::move(node));
    Sprite3D* sprite = Sprite3DProbe::create(records);

    EXPECT_EQ(sprite->getName(), "body");
    ASSERT_EQ(sprite->getMeshCount(), 1);
    EXPECT_EQ(sprite->getMesh()->getName(), "body");
    EXPECT_EQ(sprite->getMesh()->getMeshIndexData()->getId(), "a");
    // The single record is folded into the sprite: its name, transform and mesh are taken over,
    // and no child is made for it. With several records, as in the next test, unboned models go to
    // children instead.
    EXPECT_EQ(sprite->getChildrenCount(), 0);
    EXPECT_EQ(sprite->getPosition3D(), Vec3(1, 2, 3));
    ASSERT_NE(sprite->getSkeleton(), nullptr) << "a built sprite always has a skeleton";
    EXPECT_EQ(sprite->getSkeleton()->getBoneCount(), 0);
    // The quads carry no normals and the records hold no materials, which leaves the plainest of
    // the automatic kinds.
    EXPECT_EQ(materialType(sprite->getMesh()), Type::UNLIT_NO_TEXTURE);
}

TEST_F(Sprite3DTest, SeveralNodesBecomeChildSpritesAndBonedModelsStayMeshes)
{
    ModelRecords records;
    addQuads(records);
    // The bone has to exist in the skeleton records, since the "skin" record below refers to it by
    // name.
    records.nodes.skeleton.push_back(nodeRecord("hip", {}));
    records.nodes.nodes.push_back(nodeRecord("left", {"a"}));
    records.nodes.nodes.push_back(nodeRecord("right", {"b"}));
    records.nodes.nodes.push_back(nodeRecord("skin", {"c"}, {"hip"}));
    auto group = nodeRecord("group", {});
    group->children.push_back(nodeRecord("x", {"a"}));
    group->children.push_back(nodeRecord("y", {"b"}));
    records.nodes.nodes.push_back(std::move(group));
    Sprite3D* sprite = Sprite3DProbe::create(records);

    // Both records have one model and no bones, so each becomes a child sprite with its own mesh,
    // named after the record and not after the sub-mesh.
    for (const char* name : {"left", "right"}) {
        auto* child = dynamic_cast<Sprite3D*>(sprite->getChildByName(name));
        ASSERT_NE(child, nullptr) << name;
        ASSERT_EQ(child->getMeshCount(), 1);
        EXPECT_EQ(child->getMesh()->getName(), name);
        EXPECT_EQ(child->getSkeleton(), nullptr);
        EXPECT_EQ(materialType(child->getMesh()), Type::UNLIT_NO_TEXTURE);
    }
    // Of the four top-level records, "left" and "right" become sprites, "group" a plain node, and
    // only "skin" adds a mesh to the building sprite.
    ASSERT_EQ(sprite->getMeshCount(), 1) << "the boned model is the building sprite's own";
    EXPECT_EQ(sprite->getMesh()->getName(), "skin");
    ASSERT_NE(sprite->getMesh()->getSkin(), nullptr);
    EXPECT_EQ(sprite->getMesh()->getSkin()->getBoneCount(), 1);

    Node* plain = sprite->getChildByName("group");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<Sprite3D*>(plain), nullptr) << "a node without models is a plain node";
    EXPECT_NE(dynamic_cast<Sprite3D*>(plain->getChildByName("x")), nullptr);
    EXPECT_NE(dynamic_cast<Sprite3D*>(plain->getChildByName("y")), nullptr);
}

// A 2 × 2 PNG in the test's temporary folder; its path.
std::string writePicture(const std::string& name)
{
    // The name is the whole key: writing the same name again replaces the earlier picture, so the
    // two pictures of a test need different names.
    const std::string path = ::testing::TempDir() + name;
    auto* image = new Image();
    // Four pixels of four bytes each, 16 bytes in all. The picture is two pixels wide so that it
    // can't be mistaken for the 1 x 1 fallback texture.
    std::vector<unsigned char> rgba(2 * 2 * 4, 200);
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 2, 2, 8, false);
    EXPECT_TRUE(image->saveToFile(path, false));
    // Gives up the reference that came with new; the file on disk is all that is needed from here
    // on.
    image->release();
    return path;
}

TEST_F(Sprite3DTest, TexturesComeFromTheModelsMaterialRecord)
{
    const std::string diffuse = writePicture("sprite3d_diffuse.png");
    const std::string normal = writePicture("sprite3d_normal.png");
    auto texture = [](const std::string& file, TextureData::Usage usage) {
        TextureData data;
        data.filename = file;
        data.type = usage;
        data.wrapS = GL_REPEAT;
        data.wrapT = GL_CLAMP_TO_EDGE;
        return data;
    };
    const struct {
        const char* materialId;
        bool hasDiffuse;
        bool transparent;
        bool hasNormal;
    } cases[] = {
        {"", true, false, false},         // no id: the first record's diffuse texture
        {"glass", true, true, false},     // a transparency texture makes the mesh transparent
        {"bumpy", true, false, true},     // the normal texture is kept by its usage
        {"missing", false, false, false}, // no such record: the node's colour, a white 1 x 1 texture
    };
    // Each round builds the same three material records afresh and changes only the id the model
    // asks for, so a different result comes from the lookup alone.
    for (const auto& c : cases) {
        ModelRecords records;
        addQuads(records);
        records.materials.materials.resize(3);
        // The order matters: this record must stay first, because a model that names no material
        // is expected to fall back on the first one.
        records.materials.materials[0].id = "plain";
        records.materials.materials[0].textures = {texture(diffuse, TextureData::Diffuse)};
        records.materials.materials[1].id = "glass";
        records.materials.materials[1].textures = {texture(diffuse, TextureData::Diffuse),
                                                   texture("", TextureData::Transparency)};
        records.materials.materials[2].id = "bumpy";
        records.materials.materials[2].textures = {texture(diffuse, TextureData::Diffuse),
                                                   texture(normal, TextureData::Normal)};
        auto node = nodeRecord("n", {"a"});
        // nodeRecord makes one model per sub-mesh id, so index 0 exists here. It must be written
        // before the node is moved away.
        node->models[0]->materialId = c.materialId;
        records.nodes.nodes.push_back(std::move(node));
        // The sprite is autoreleased and the mesh is borrowed from it, so the pointer is good only
        // while the pool has not been cleared.
        Mesh* mesh = Sprite3DProbe::create(records)->getMesh();
        ASSERT_NE(mesh, nullptr) << c.materialId;
        // This holds for the "missing" case too: the fallback is a real texture, not a null one.
        ASSERT_NE(mesh->getTexture(), nullptr) << c.materialId;
        EXPECT_EQ(firstPassOf(mesh)->getTexture(), mesh->getTexture()) << "the material draws with it";
        if (c.hasDiffuse) {
            EXPECT_EQ(mesh->getTextureFileName(), diffuse) << c.materialId;
        } else {
            // The pictures written above are 2 pixels wide, so a width of 1 can only be the
            // fallback.
            EXPECT_EQ(mesh->getTexture()->getPixelsWide(), 1) << c.materialId;
        }
        EXPECT_EQ(mesh->isTransparent(), c.transparent) << c.materialId;
        EXPECT_EQ(mesh->getTexture(TextureData::Normal) != nullptr, c.hasNormal) << c.materialId;
    }
}

TEST_F(Sprite3DTest, WithoutMeshesTheBoxStaysEmpty)
{
    Sprite3D* sprite = Sprite3D::create();
    // The second round asks again once a box has been worked out, to show that the empty result is
    // stable and does not drift between calls.
    for (int call = 0; call < 2; ++call) {
        const AABB& box = sprite->getAABB();
        EXPECT_EQ(box._min, Vec3(99999, 99999, 99999));
        EXPECT_EQ(box._max, Vec3(-99999, -99999, -99999));
        const Rect bounds = sprite->getBoundingBox();
        EXPECT_EQ(bounds.origin, Vec2(99999, 99999));
        // The size is max minus min: -99999 - 99999 = -199998. The inverted box is passed on as it
        // is, not turned into a zero rectangle.
        EXPECT_EQ(bounds.size, Size(-199998, -199998));
    }
}

TEST_F(Sprite3DTest, TheBoxFollowsTheTransformAndTheVisibleMeshes)
{
    ModelRecords records;
    // "near" spans (0, 0) to (1, 1) and "far" (5, 5) to (6, 6), so the corner of the joint box
    // tells which of the two meshes were counted.
    addQuadMesh(records, {"near"}, false, 0, 0);
    addQuadMesh(records, {"far"}, false, 5, 5);
    records.nodes.nodes.push_back(nodeRecord("both", {"near", "far"}));
    Sprite3D* sprite = Sprite3DProbe::create(records);
    ASSERT_EQ(sprite->getMeshCount(), 2);

    EXPECT_EQ(sprite->getAABB()._max, Vec3(6, 6, 0));
    sprite->getMeshByIndex(1)->setVisible(false);
    EXPECT_EQ(sprite->getAABB()._max, Vec3(1, 1, 0)) << "hiding a mesh dirties the box";
    // Only "near" is still visible, so moving by 10 gives x from 10 to 11, and "far" must not come
    // back into the box.
    sprite->setPosition3D(Vec3(10, 0, 0));
    EXPECT_EQ(sprite->getAABB()._min, Vec3(10, 0, 0));
    EXPECT_EQ(sprite->getBoundingBox(), Rect(10, 0, 1, 1));
    sprite->getMeshByIndex(0)->setVisible(false);
    EXPECT_TRUE(sprite->getAABB().isEmpty()) << "nothing visible, nothing bounded";
    // The box returns to its inverted start values and ignores the position of 10, as there is
    // nothing left to transform.
    EXPECT_EQ(sprite->getAABB()._min, Vec3(99999, 99999, 99999));
}

TEST_F(Sprite3DTest, ALightSharingTheMaskSwitchesAutomaticMaterialsBothWays)
{
    ModelRecords records;
    // The normals are needed here: without them the mesh could not be given a lit material,
    // whatever lights the scene has.
    addQuads(records, true);
    records.nodes.nodes.push_back(nodeRecord("lit", {"a"}));
    Sprite3D* sprite = Sprite3DProbe::create(records);
    // Mask 0x6 has bits 0x2 and 0x4. The light's first flag, 0x1, shares none of them (0x6 & 0x1 =
    // 0); the later 0x4 shares one.
    sprite->setLightMask(0x6);
    Mesh* mesh = sprite->getMesh();
    // The kind is checked after a draw each time, because drawing is what brings the material in
    // line with the lights.
    drawAlone(sprite);
    EXPECT_EQ(materialType(mesh), Type::UNLIT_NO_TEXTURE);

    // No shared bit, then disabled, then the real thing.
    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), Color3B(255, 255, 255));
    light->setLightFlag(0x1);
    scene->addChild(light);
    drawAlone(sprite);
    EXPECT_EQ(materialType(mesh), Type::UNLIT_NO_TEXTURE);
    light->setLightFlag(0x4);
    light->setEnabled(false);
    drawAlone(sprite);
    EXPECT_EQ(materialType(mesh), Type::UNLIT_NO_TEXTURE);
    light->setEnabled(true);
    // GL culls back faces by default, so the front side is a value that a freshly made state block
    // would not have. It is set on the unlit material, just before the switch.
    mesh->getMaterial()->getStateBlock()->setCullFaceSide(GL_FRONT);
    drawAlone(sprite);
    EXPECT_EQ(materialType(mesh), Type::DIFFUSE_NO_TEXTURE);
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getCullFaceSide(), static_cast<GLenum>(GL_FRONT))
        << "the render-state block survives the change";

    // With its only light gone the sprite has to fall back, which shows that the switch is not
    // one-way.
    light->removeFromParent();
    drawAlone(sprite);
    EXPECT_EQ(materialType(mesh), Type::UNLIT_NO_TEXTURE);
}

TEST_F(Sprite3DTest, GivenMaterialsStayWhateverTheLights)
{
    ModelRecords records;
    // Normals are included so that a light could change the materials if they were automatic;
    // otherwise the check after the draw would prove nothing.
    addQuads(records, true);
    records.nodes.nodes.push_back(nodeRecord("m", {"a", "b", "c"}));
    Sprite3D* sprite = Sprite3DProbe::create(records);
    ASSERT_EQ(sprite->getMeshCount(), 3);
    Material* given = Sprite3DMaterial::createBuiltInMaterial(Type::UNLIT_NO_TEXTURE, false);
    // With no index the material goes to all three meshes. The first takes the given object itself
    // and the others take clones, so a later change to one does not reach the rest.
    sprite->setMaterial(given);

    EXPECT_EQ(sprite->getMaterial(0), given);
    const std::set<Material*> distinct{sprite->getMaterial(0), sprite->getMaterial(1), sprite->getMaterial(2)};
    EXPECT_EQ(distinct.size(), 3u) << "the others get clones of their own";
    EXPECT_EQ(materialType(sprite->getMeshByIndex(2)), Type::UNLIT_NO_TEXTURE);

    scene->addChild(AmbientLight::create(Color3B(255, 255, 255)));
    drawAlone(sprite);
    EXPECT_EQ(sprite->getMaterial(0), given);

    // Indexes outside the list touch nothing.
    EXPECT_EQ(sprite->getMeshByIndex(3), nullptr);
    EXPECT_EQ(sprite->getMeshByIndex(-1), nullptr);
    EXPECT_EQ(sprite->getMaterial(7), nullptr);
    // Index 9 is past the three meshes, so the call must leave the list as it is and not fall back
    // on setting all of them.
    sprite->setMaterial(Sprite3DMaterial::createBuiltInMaterial(Type::UNLIT, false), 9);
    EXPECT_EQ(sprite->getMaterial(0), given);
}

TEST_F(Sprite3DTest, AProgramStateKeepsMaterialsAutomatic)
{
    ModelRecords records;
    addQuads(records, true);
    records.nodes.nodes.push_back(nodeRecord("m", {"a"}));
    Sprite3D* sprite = Sprite3DProbe::create(records);
    GLProgramState* state =
        GLProgramState::create(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_POSITION));
    ASSERT_NE(state, nullptr);
    // Unlike setMaterial, this reaches the mesh without marking its material as given, so the
    // ambient light added below still switches the kind.
    sprite->setGLProgramState(state);
    EXPECT_EQ(sprite->getMesh()->getGLProgramState(), state);

    scene->addChild(AmbientLight::create(Color3B(255, 255, 255)));
    drawAlone(sprite);
    EXPECT_EQ(materialType(sprite->getMesh()), Type::DIFFUSE_NO_TEXTURE);
}

TEST_F(Sprite3DTest, RunningAnActionForcesDepthWrite)
{
    Sprite3D* sprite = Sprite3D::create();
    scene->addChild(sprite); // its clean-up stops the action
    EXPECT_FALSE(sprite->isForceDepthWrite());
    // A delay changes nothing about the node, so the flag comes from running an action at all and
    // not from what the action does.
    sprite->runAction(DelayTime::create(1));
    EXPECT_TRUE(sprite->isForceDepthWrite());
}

TEST_F(Sprite3DTest, AttachNodesHangOnNamedBonesOnce)
{
    ModelRecords records;
    addQuads(records);
    auto hip = nodeRecord("hip", {});
    // The "hand" bone carries a model of its own inside the skeleton records; it ends up as a
    // sprite under the bone's attach node.
    hip->children.push_back(nodeRecord("hand", {"b"}));
    records.nodes.skeleton.push_back(std::move(hip));
    // This model has a bone, so it stays a mesh of the sprite and adds no child. The child counts
    // below therefore count attach nodes only.
    records.nodes.nodes.push_back(nodeRecord("body", {"a"}, {"hip"}));
    Sprite3D* sprite = Sprite3DProbe::create(records);

    AttachNode* hand = sprite->getAttachNode("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getParent(), sprite);
    ASSERT_EQ(hand->getChildrenCount(), 1) << "the skeleton's model hangs on its bone";
    EXPECT_NE(dynamic_cast<Sprite3D*>(hand->getChildren().at(0)), nullptr);
    EXPECT_EQ(sprite->getAttachNode("hand"), hand);
    EXPECT_EQ(sprite->getAttachNode("tail"), nullptr);

    AttachNode* hipNode = sprite->getAttachNode("hip");
    ASSERT_NE(hipNode, nullptr);
    sprite->removeAttachNode("hip");
    // Both attach nodes were children of the sprite; taking "hip" off leaves "hand" alone.
    EXPECT_EQ(sprite->getChildrenCount(), 1);
    // Removing the node from its parent may drop the last reference, so the test holds one of its
    // own until it is done with the pointer.
    hand->retain();
    hand->removeFromParent();
    AttachNode* again = sprite->getAttachNode("hand");
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->getParent(), sprite) << "a node taken off is replaced";
    hand->release();
    // The replacement for "hand" is the one node left, so it must be known to the sprite for the
    // count to reach zero.
    sprite->removeAllAttachNode();
    EXPECT_EQ(sprite->getChildrenCount(), 0);
}

} // namespace
} // namespace fw::test
