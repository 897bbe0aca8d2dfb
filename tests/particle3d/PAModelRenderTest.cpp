// The model render on the real director: one model instance per particle
// of the quota, loaded from a model file written by the bundle writer,
// placed, turned, scaled and tinted for its particle and visited into the
// renderer; a model that will not load switches the render off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "3d/Sprite3D.h"
#include "BundleFiles.h"
#include "ModelBundleWriter.h"
#include "PARenderTestSupport.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DModelRender.h"
#include "math/Quaternion.h"
#include "renderer/MeshCommand.h"

namespace fw::test {
namespace {

// A model whose bounding box runs from the origin to `size`: two triangles
// across the box's diagonal.
std::string writeBoxModel(const std::string& name, const Vec3& size)
{
    // Each vertex is six floats, a position followed by a normal, and the last number of each
    // attribute matches where it starts within those six.
    BundleMesh mesh;
    mesh.attribs = {BundleAttrib{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION", 0},
                    BundleAttrib{3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL", 3}};
    // The corners are the origin, (x,0,0), (0,y,z) and (x,y,z). The two triangles share the edge
    // between vertices 1 and 2, and together they touch all six sides of the box.
    mesh.vertices = {0, 0,      0,      0, 0, 1, size.x, 0,      0,      0, 0, 1,
                     0, size.y, size.z, 0, 0, 1, size.x, size.y, size.z, 0, 0, 1};
    BundlePart part;
    part.id = "part";
    part.indices = {0, 1, 2, 2, 1, 3};
    // The box is stated separately from the vertices, so the two must be changed together.
    part.box = AABB(Vec3(0, 0, 0), size);
    mesh.parts = {part};
    F3bWriter writer(0, 7);
    writer.addMeshes("mesh", {mesh});
    writer.addMaterials("materials", {BundleMaterial{"mat", {}}});
    // The node refers to its part and material by name, so "part" and "mat" have to match the ids
    // given above.
    writer.addNodes("nodes", {BundleNode{"body", false, Mat4::IDENTITY, {BundleNodePart{"part", "mat", {}, {}}}, {}}});
    return writeBundleFile(name, writer.build());
}

class PAModelRenderTest : public PARenderTest {
protected:
    using Model = PAParticle3DModelRender;
};

TEST_F(PAModelRenderTest, EachInstanceTakesItsParticlesPlaceSizeAndColour)
{
    // The model's extents differ on each axis and the particle is twice as large on each, so the
    // scales of 2 below come from 2/1, 4/2 and 6/3. Dividing by the wrong axis would give another
    // number.
    Model* render = Model::create(writeBoxModel("box123.f3b", Vec3(1, 2, 3)));
    PAParticleSystem3D* effect = system(render, 4, 2, [](PAParticle3D* p) {
        p->position = Vec3(5, 6, 7);
        p->width = 2;
        p->height = 4;
        p->depth = 6;
        p->color = Vec4(1, 0.5f, 0, 0.25f);
    });
    EXPECT_TRUE(render->isAutoRotate());
    const std::vector<RenderCommand*> queued = draw(render, effect);
    ASSERT_EQ(render->getSprites().size(), 4u) << "one instance per particle of the quota";
    EXPECT_EQ(render->getModelSize(), Vec3(1, 2, 3));
    EXPECT_EQ(queued.size(), 2u) << "only the two live particles' instances draw";

    Sprite3D* sprite = render->getSprites()[0];
    EXPECT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_EQ(sprite->getScaleY(), 2.0f);
    EXPECT_EQ(sprite->getScaleZ(), 2.0f);
    EXPECT_EQ(sprite->getPosition3D(), Vec3(5, 6, 7));
    // Colour parts are cut down to whole numbers, not rounded: 0.5 * 255 = 127.5 gives 127, and an
    // alpha of 0.25 gives 63.75 and so 63.
    EXPECT_EQ(sprite->getColor(), Color3B(255, 127, 0));
    EXPECT_EQ(sprite->getOpacity(), 63);
    // The placement is the instance's own, so its box is where the particle is.
    const AABB& box = sprite->getAABB();
    // The model starts at its own origin, so the box begins at the particle's x of 5. Along z it
    // reaches 7 plus the model's 3 times the scale of 2, which is 13.
    EXPECT_NEAR(box._min.x, 5.0f, 1e-4f);
    EXPECT_NEAR(box._max.z, 7.0f + 6.0f, 1e-4f);
}

TEST_F(PAModelRenderTest, TheSystemsTurnAndTheParticlesOrientationCombine)
{
    Model* render = Model::create(writeBoxModel("box111.f3b", Vec3(1, 1, 1)));
    const Quaternion own(Vec3(0, 1, 0), static_cast<float>(M_PI / 2));
    PAParticleSystem3D* effect = system(render, 1, 1, [&](PAParticle3D* p) { p->orientation = own; });
    Mat4 transform;
    const Quaternion turn(Vec3(0, 0, 1), static_cast<float>(M_PI / 2));
    Mat4::createRotation(turn, &transform);
    transform.m[12] = 100; // the translation and the scale of the transform do not apply
    director->getRenderer()->clean();
    render->render(director->getRenderer(), transform, effect);
    // The order of the product matters, as quarter turns about z and y do not commute. With the
    // factors swapped, the dot product below would come to 0.5 instead of 1.
    const Quaternion expected = turn * own;
    const Quaternion actual = render->getSprites()[0]->getRotationQuat();
    // A quaternion and its negative stand for the same rotation, so the absolute value of the dot
    // product is compared with 1 instead of the parts one by one.
    EXPECT_NEAR(
        std::fabs(actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w), 1.0f,
        1e-5f);
    // The particle is at the origin, so an x of 100 taken from the transform would show here.
    EXPECT_EQ(render->getSprites()[0]->getPosition3D(), Vec3(0, 0, 0));
}

TEST_F(PAModelRenderTest, AModelFlatAlongAnAxisScalesByOneAlongIt)
{
    // With no extent along z, dividing by it would give an infinite scale. The expected scales are
    // 4/2 = 2, 4/4 = 1 and 3/1 = 3.
    Model* render = Model::create(writeBoxModel("flat.f3b", Vec3(2, 4, 0)));
    PAParticleSystem3D* effect = system(render, 1, 1, [](PAParticle3D* p) {
        p->width = p->height = 4;
        p->depth = 3;
    });
    draw(render, effect);
    Sprite3D* sprite = render->getSprites()[0];
    EXPECT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_EQ(sprite->getScaleY(), 1.0f);
    EXPECT_EQ(sprite->getScaleZ(), 3.0f) << "a zero extent counts as 1";
    EXPECT_TRUE(std::isfinite(sprite->getNodeToWorldTransform().m[10]));
}

TEST_F(PAModelRenderTest, AModelThatWillNotLoadOrAnEmptyQuotaSwitchesTheRenderOff)
{
    const std::string good = writeBoxModel("box-quota.f3b", Vec3(1, 1, 1));
    // The two rows fail for different reasons: the first has no file to load, the second has a
    // good file but no particles to make instances for.
    const struct {
        const char* what;
        std::string file;
        unsigned int quota;
    } cases[] = {
        {"missing file", "no-such-model.f3b", 3},
        {"quota 0", good, 0},
    };
    for (const auto& c : cases) {
        Model* render = Model::create(c.file);
        PAParticleSystem3D* effect = system(render, c.quota, c.quota);
        EXPECT_TRUE(draw(render, effect).empty()) << c.what;
        EXPECT_FALSE(render->isVisible()) << c.what;
        EXPECT_TRUE(render->getSprites().empty()) << c.what;
        // A new start makes it visible, and the next draw tries again.
        effect->setParticleQuota(2);
        render->handleSystemStart();
        draw(render, effect);
        // After the restart the quota is 2 in both rows, so the good file now gets its instances
        // while the missing one still has none.
        EXPECT_EQ(render->getSprites().empty(), c.file != good) << c.what;
    }
}

TEST_F(PAModelRenderTest, EachSystemsInstancesTakeItsCameraMask)
{
    // Both rounds load the same file, so a mask left over from the first system's instances would
    // show in the second.
    const std::string file = writeBoxModel("box-mask.f3b", Vec3(1, 1, 1));
    for (unsigned short mask : {2, 4}) {
        Model* render = Model::create(file);
        PAParticleSystem3D* effect = system(render, 2, 2);
        effect->setCameraMask(mask);
        draw(render, effect);
        for (Sprite3D* sprite : render->getSprites()) {
            EXPECT_EQ(sprite->getCameraMask(), mask);
        }
    }
}

TEST_F(PAModelRenderTest, ResetDropsTheInstancesAndACloneKeepsTheFiles)
{
    Model* render = Model::create(writeBoxModel("box-reset.f3b", Vec3(1, 1, 1)), "skin.png");
    PAParticleSystem3D* effect = system(render, 3, 1);
    // The blend function is set on the system, not on the render, and reaches the instances by the
    // time they have been drawn.
    effect->setBlendFunc(BlendFunc::ADDITIVE);
    draw(render, effect);
    ASSERT_EQ(render->getSprites().size(), 3u);
    EXPECT_EQ(render->getSprites()[0]->getBlendFunc(), BlendFunc::ADDITIVE);
    // Reset only empties the list; it is the next draw that fills it again, with three instances
    // for the quota although one particle is alive.
    render->reset();
    EXPECT_TRUE(render->getSprites().empty());
    draw(render, effect);
    EXPECT_EQ(render->getSprites().size(), 3u) << "loaded again";

    auto* copy = static_cast<Model*>(render->clone());
    EXPECT_EQ(copy->getModelFile(), render->getModelFile());
    EXPECT_EQ(copy->getTexFile(), "skin.png");
    // The clone takes the file names but not the loaded instances, which stay with the render that
    // made them.
    EXPECT_TRUE(copy->getSprites().empty());
}

} // namespace
} // namespace fw::test
