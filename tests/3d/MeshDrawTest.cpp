// What a 3D model's meshes queue and the values they hand their programs:
// queues by transparency and the 2D flag, the scene's lights as uniforms,
// blend functions and textures that wait for a material.
#include <gtest/gtest.h>

#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshVertexData3D.h"
#include "Sprite3DTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

using MaterialKind = Sprite3DMaterial::MaterialType;
using Group = RenderQueue::QUEUE_GROUP;

// A one-mesh sprite of a quad, with or without normals.
Sprite3D* quadSprite(bool normals)
{
    // The mesh record and the node record are tied by the id "q": the node names the sub-mesh it
    // shows.
    ModelRecords records;
    addQuadMesh(records, {"q"}, normals);
    records.nodes.nodes.push_back(nodeRecord("q", {"q"}));
    return Sprite3DProbe::create(records);
}

using MeshDrawTest = Sprite3DTest;

TEST_F(MeshDrawTest, TheQueueFollowsTransparencyTheTwoDFlagAndGlobalZ)
{
    // globalZ is what the sprite is given and queuedZ what its command must carry. The opaque mesh
    // keeps its 3, while the faded one drops 3 to 0 and the transparent one drops -2 to 0, because
    // the transparent group takes precedence over global Z.
    const struct {
        const char* name;
        uint8_t opacity;
        bool force2D;
        bool meshTransparent;
        float globalZ;
        uint32_t flags;
        Group group;
        float queuedZ;
        bool transparent;
        bool blend;
    } cases[] = {
        {"opaque", 255, false, false, 0, Node::FLAGS_RENDER_AS_3D, Group::OPAQUE_3D, 0, false, false},
        {"opaque with global Z", 255, false, false, 3, Node::FLAGS_RENDER_AS_3D, Group::GLOBALZ_POS, 3, false, false},
        {"faded", 128, false, false, 3, 0, Group::TRANSPARENT_3D, 0, true, true},
        {"transparent mesh", 255, false, true, -2, Node::FLAGS_RENDER_AS_3D, Group::TRANSPARENT_3D, 0, true, true},
        {"forced 2D", 255, true, false, 0, 0, Group::GLOBALZ_ZERO, 0, false, true},
    };
    // A fresh sprite for each row keeps one row's opacity, flags and order from reaching the next.
    for (const auto& c : cases) {
        Sprite3D* sprite = quadSprite(false);
        sprite->setOpacity(c.opacity);
        sprite->setForce2DQueue(c.force2D);
        sprite->getMesh()->setTransparent(c.meshTransparent);
        sprite->setGlobalZOrder(c.globalZ);
        const std::vector<QueuedCommand> queued = drawAlone(sprite, c.flags);
        // Stops here unless exactly one command was queued, since the checks below read element 0.
        ASSERT_EQ(queued.size(), 1u) << c.name;
        EXPECT_EQ(queued[0].group, c.group) << c.name;
        EXPECT_EQ(queued[0].globalZ, c.queuedZ) << c.name;
        EXPECT_EQ(queued[0].transparent, c.transparent) << c.name;
        // The 2D switch decides this, not the draw flags: the faded row passes no flags and is
        // still queued as 3D.
        EXPECT_EQ(queued[0].is3D, !c.force2D) << c.name;
        // Blending alone does not rule out batching. The forced 2D row blends but is not marked
        // transparent, so it may still be batched.
        EXPECT_EQ(static_cast<const MeshCommand*>(queued[0].command)->isSkipBatching(), c.transparent) << c.name;
        const RenderState::StateBlock* block = sprite->getMesh()->getMaterial()->getStateBlock();
        EXPECT_EQ(block->isBlend(), c.blend) << c.name;
        // Depth writing, depth testing and culling stay on in every row, including those that
        // blend.
        EXPECT_TRUE(block->isDepthWrite()) << c.name;
        EXPECT_TRUE(block->isDepthTest()) << c.name;
        EXPECT_TRUE(block->isCullFace()) << c.name;
    }
}

TEST_F(MeshDrawTest, EqualOpaqueMeshesShareAMaterialIdUnlessTheirBlendDiffers)
{
    ModelRecords records;
    addQuadMesh(records, {"q"}, false);
    records.nodes.nodes.push_back(nodeRecord("twice", {"q", "q"}));
    Sprite3D* sprite = Sprite3DProbe::create(records);
    ASSERT_EQ(sprite->getMeshCount(), 2);
    EXPECT_NE(sprite->getMaterial(0), sprite->getMaterial(1)) << "meshes of one vertex data get their own";
    // The two meshes start with separate materials, so the first one's is put on mesh 1 to make
    // them equal. The second argument of setMaterial is the mesh index.
    Material* shared = sprite->getMaterial(0);
    sprite->setMaterial(shared, 1);

    std::vector<QueuedCommand> queued = drawAlone(sprite);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].group, Group::OPAQUE_3D);
    // Two ids of zero would also pass the equality check below, so a real id is required first.
    EXPECT_NE(queued[0].materialId, 0u);
    EXPECT_EQ(queued[0].materialId, queued[1].materialId);

    // This call is the only change between the two draws, so the ids can differ only because of
    // the blend.
    sprite->getMeshByIndex(1)->setBlendFunc(BlendFunc::ADDITIVE);
    queued = drawAlone(sprite);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_NE(queued[0].materialId, queued[1].materialId) << "a batch draws with its first mesh's blend";
}

TEST_F(MeshDrawTest, OnlyTheFirstDirectionalLightShinesAndAmbientLightsAddUp)
{
    Sprite3D* sprite = quadSprite(true);
    // The length of 2 must not reach the program: the uniform is expected as (0, 0, -1). Red at
    // intensity 0.5 gives a source colour of 0.5.
    DirectionLight* first = DirectionLight::create(Vec3(0, 0, -2), Color3B(255, 0, 0));
    first->setIntensity(0.5f);
    scene->addChild(first);
    // Added second, so it must leave no trace: green stays 0 in the directional colour expected
    // below.
    scene->addChild(DirectionLight::create(Vec3(1, 0, 0), Color3B(0, 255, 0)));
    // The two ambient colours are summed by channel: 51/255 is 0.2 red and 102/255 is 0.4 green,
    // giving (0.2, 0.4, 0).
    scene->addChild(AmbientLight::create(Color3B(51, 0, 0)));
    scene->addChild(AmbientLight::create(Color3B(0, 102, 0)));
    // Disabled, and sharing no bit with the mask: both leave their slots.
    PointLight* point = PointLight::create(Vec3(1, 2, 3), Color3B(255, 255, 255), 10);
    point->setEnabled(false);
    scene->addChild(point);
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(0, 0, 0), Color3B(255, 255, 255), 0.3f, 0.6f, 4);
    spot->setLightFlag(0x2);
    scene->addChild(spot);
    // A light reaches the mesh when its flag and this mask share a bit. The spot's 0x2 and the
    // mask 0x1 share none.
    sprite->setLightMask(0x1);
    drawAlone(sprite);
    // A quad with normals and no texture gets the diffuse material, whose light uniforms are read
    // below.
    ASSERT_EQ(materialType(sprite->getMesh()), MaterialKind::DIFFUSE_NO_TEXTURE);
    drawAlone(sprite);

    GLProgramState* state = firstPassOf(sprite->getMesh())->getGLProgramState();
    // The length of each expected list is also the number of floats read. The point and spot slots
    // stay black, and the empty spot slot has an inner cosine of 1 and an outer cosine of 0.
    const struct {
        const char* uniform;
        std::vector<float> expected;
    } cases[] = {
        {"u_DirLightSourceColor", {0.5f, 0, 0}},        {"u_DirLightSourceDirection", {0, 0, -1}},
        {"u_AmbientLightSourceColor", {0.2f, 0.4f, 0}}, {"u_PointLightSourceColor", {0, 0, 0}},
        {"u_SpotLightSourceColor", {0, 0, 0}},          {"u_SpotLightSourceInnerAngleCos", {1}},
        {"u_SpotLightSourceOuterAngleCos", {0}},
    };
    for (const auto& c : cases) {
        const std::vector<float> got = uniformValue(state, c.uniform, static_cast<int>(c.expected.size()));
        // A uniform the program lacks shows up as a size mismatch; stopping here keeps the loop
        // below within both lists.
        ASSERT_EQ(got.size(), c.expected.size()) << c.uniform << " is not in the program";
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << c.uniform << "[" << i << "]";
        }
    }

    // The spot, once it shares the bit, takes its slot.
    spot->setLightFlag(0x3);
    // Uniforms are refreshed by drawing, so the new flag shows only after this call. 0x3 and 0x1
    // now share a bit, and the cosines become about 0.955 and 0.825.
    drawAlone(sprite);
    EXPECT_NEAR(uniformValue(state, "u_SpotLightSourceInnerAngleCos", 1).at(0), std::cos(0.3f), 1e-5f);
    EXPECT_NEAR(uniformValue(state, "u_SpotLightSourceOuterAngleCos", 1).at(0), std::cos(0.6f), 1e-5f);
}

TEST_F(MeshDrawTest, WithoutNormalsAmbientLightsTintTheColour)
{
    Sprite3D* sprite = quadSprite(false);
    drawAlone(sprite);
    GLProgramState* state = firstPassOf(sprite->getMesh())->getGLProgramState();
    // With no ambient light in the scene the colour is plain white, not black.
    EXPECT_EQ(uniformValue(state, "u_color", 4), (std::vector<float>{1, 1, 1, 1}));

    scene->addChild(AmbientLight::create(Color3B(255, 128, 0)));
    drawAlone(sprite);
    // Fetched again after the draw, so the check does not rely on the pass keeping its earlier
    // program state.
    state = firstPassOf(sprite->getMesh())->getGLProgramState();
    const std::vector<float> tinted = uniformValue(state, "u_color", 4);
    ASSERT_EQ(tinted.size(), 4u);
    EXPECT_NEAR(tinted[0], 1, 1e-6f);
    // The light's channels scale the white colour: 255, 128 and 0 become 1, about 0.502 and 0.
    // Alpha stays 1.
    EXPECT_NEAR(tinted[1], 128.0f / 255, 1e-6f);
    EXPECT_NEAR(tinted[2], 0, 1e-6f);
    EXPECT_NEAR(tinted[3], 1, 1e-6f);
}

TEST_F(MeshDrawTest, ABlendGivenBeforeTheMaterialReachesIt)
{
    ModelRecords records;
    MeshData* record = addQuadMesh(records, {"q"}, false);
    MeshVertexData* data = createMeshVertexData(*record);
    Mesh* mesh = Mesh::create("m", data->getMeshIndexDataByIndex(0));
    // The mesh has no material yet, so it must remember the blend itself and pass it on when one
    // is set.
    mesh->setBlendFunc(BlendFunc::ADDITIVE);
    mesh->setMaterial(Sprite3DMaterial::createBuiltInMaterial(MaterialKind::UNLIT_NO_TEXTURE, false));
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendFunc(), BlendFunc::ADDITIVE);
    mesh->setMaterial(Sprite3DMaterial::createBuiltInMaterial(MaterialKind::UNLIT_NO_TEXTURE, false));
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendFunc(), BlendFunc::ADDITIVE) << "and every later one";
}

TEST_F(MeshDrawTest, ANullTextureIsTheSharedTransparentPlaceholder)
{
    Sprite3D* sprite = quadSprite(false);
    // The cast selects the overload that takes a texture, not the one that takes a path.
    sprite->setTexture(static_cast<Texture2D*>(nullptr));
    Texture2D* placeholder = director->getTextureCache()->getTextureForKey("/dummyTexture");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(sprite->getMesh()->getTexture(), placeholder);
    EXPECT_EQ(placeholder->getPixelsWide(), 1);
    EXPECT_EQ(placeholder->getPixelsHigh(), 1);
    EXPECT_EQ(firstPassOf(sprite->getMesh())->getTexture(), placeholder);

    // A texture given before a material follows it.
    sprite->setMaterial(Sprite3DMaterial::createBuiltInMaterial(MaterialKind::UNLIT, false));
    EXPECT_EQ(firstPassOf(sprite->getMesh())->getTexture(), placeholder);
    // A path that yields no image also leaves the mesh with the placeholder rather than with no
    // texture.
    sprite->setTexture("no/such/texture.png");
    EXPECT_EQ(sprite->getMesh()->getTexture(), placeholder);
}

TEST_F(MeshDrawTest, AccessorsDescribeTheSubMeshAndToleratePoorCallers)
{
    Sprite3D* sprite = quadSprite(true);
    Mesh* mesh = sprite->getMeshByName("q");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(sprite->getMeshByName("r"), nullptr);
    EXPECT_EQ(mesh->getMeshVertexAttribCount(), 2);
    EXPECT_EQ(mesh->getMeshVertexAttribute(1).vertexAttrib, GLProgram::VERTEX_ATTRIB_NORMAL);
    // The valid indices are 0 and 1. One past the end and a negative index both give an attribute
    // of size 0 instead of reading outside the list.
    EXPECT_EQ(mesh->getMeshVertexAttribute(2).size, 0);
    EXPECT_EQ(mesh->getMeshVertexAttribute(-1).size, 0);
    // Position and normal take three floats each, so 12 + 12 = 24 bytes a vertex. The quad's two
    // triangles need 6 indices.
    EXPECT_EQ(mesh->getVertexSizeInBytes(), 24);
    EXPECT_EQ(mesh->getIndexCount(), 6);
    EXPECT_EQ(mesh->getPrimitiveType(), static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_NE(mesh->getVertexBuffer(), 0u);
    EXPECT_NE(mesh->getIndexBuffer(), 0u);

    // Culling settings reach every mesh's render-state block.
    sprite->setCullFaceEnabled(false);
    sprite->setCullFace(GL_FRONT);
    EXPECT_FALSE(mesh->getMaterial()->getStateBlock()->isCullFace());
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getCullFaceSide(), static_cast<GLenum>(GL_FRONT));

    // Without index data or material a mesh has nothing to queue.
    Mesh* bare = Mesh::create("bare", nullptr);
    EXPECT_EQ(bare->getMeshVertexAttribCount(), 0);
    EXPECT_EQ(bare->getMeshVertexAttribute(0).size, 0);
    EXPECT_EQ(bare->getVertexSizeInBytes(), 0);
    // Empties the queues, so the final check sees only what the two draws below add.
    director->getRenderer()->clean();
    bare->draw(director->getRenderer(), 0, Mat4::IDENTITY, 0, ~0u, Vec4(1, 1, 1, 1), false);
    // The first draw had neither material nor index data. With a material set, the missing index
    // data alone must still keep the mesh out of the queue.
    bare->setMaterial(Sprite3DMaterial::createBuiltInMaterial(MaterialKind::UNLIT_NO_TEXTURE, false));
    bare->draw(director->getRenderer(), 0, Mat4::IDENTITY, 0, ~0u, Vec4(1, 1, 1, 1), false);
    EXPECT_TRUE(queuedCommands(*director->getRenderer()).empty());
}

} // namespace
} // namespace fw::test
