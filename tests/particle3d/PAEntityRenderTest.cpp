// The entity renders on a real GL context: the vertices they fill for quads,
// boxes and spheres, the one mesh command they queue per frame, their
// drawing state, the buffers sized once at the first draw and what reaches
// the frame buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "PARenderTestSupport.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DBoxRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DQuadRender.h"
#include "extensions/Particle3D/PA/renderers/PASphereRender.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "renderer/MeshCommand.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw::test {
namespace {

using Quad = PAParticle3DQuadRender;

// The label tells which table row failed, since the tests call this in loops where the line number
// alone would not say.
void expectVertexNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

void expectVertexNear(const Vec2& actual, const Vec2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

// Adds nothing of its own but gives the tests a separate suite name. The base supplies the
// helpers: system() takes a render, a quota, the number of live particles and a function that sets
// each particle up, and draw() returns the commands queued by that one draw.
class PAEntityRenderTest : public PARenderTest {};

// Three floats of position take 12 bytes, two of texture coordinates 8 and four of colour 16,
// which makes 36. Padding or a changed field order would move the offsets that vertex attributes
// are read from.
TEST_F(PAEntityRenderTest, TheParticleVertexIsThirtySixPackedBytes)
{
    EXPECT_EQ(sizeof(ParticleVertex), 36u);
    EXPECT_EQ(offsetof(ParticleVertex, position), 0u);
    EXPECT_EQ(offsetof(ParticleVertex, texCoord), 12u);
    EXPECT_EQ(offsetof(ParticleVertex, color), 20u);
}

TEST_F(PAEntityRenderTest, EachRenderQueuesOneTransparentThreeDMeshOfShortIndicesPerFrame)
{
    const struct {
        const char* name;
        PAParticle3DEntityRender* render;
        // The sphere's 16 * 17 * 6 comes to 1632 indices, so the three live particles below need
        // 18, 108 and 4896 for quad, box and sphere.
        ptrdiff_t indicesPerParticle;
    } cases[] = {
        {"quad", Quad::create(), 6},
        {"box", PAParticle3DBoxRender::create(), 36},
        {"sphere", PASphereRender::create(), 16 * 17 * 6},
    };
    for (const auto& c : cases) {
        PAParticleSystem3D* effect = system(c.render, 10, 3);
        effect->setBlendFunc(BlendFunc::ADDITIVE);
        // The second pass shows that a frame starts afresh: one command again, with the same index
        // count and nothing piled up from the first.
        for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
            const std::vector<RenderCommand*> queued = draw(c.render, effect);
            ASSERT_EQ(queued.size(), 1u) << c.name;
            // Has to stop the test on a mismatch, because the static_cast below is valid only for
            // a mesh command.
            ASSERT_EQ(queued[0]->getType(), RenderCommand::Type::MESH_COMMAND) << c.name;
            const auto* mesh = static_cast<const MeshCommand*>(queued[0]);
            EXPECT_TRUE(mesh->isTransparent()) << c.name;
            EXPECT_TRUE(mesh->isSkipBatching()) << c.name;
            EXPECT_TRUE(mesh->is3D()) << c.name;
            EXPECT_EQ(mesh->getIndexFormat(), static_cast<GLenum>(GL_UNSIGNED_SHORT)) << c.name;
            EXPECT_EQ(mesh->getIndexCount(), 3 * c.indicesPerParticle) << c.name;
            EXPECT_EQ(mesh->getTextureID(), 0u) << c.name << ": no texture draws colour only";
            EXPECT_EQ(mesh->getVertexBuffer(), c.render->getVertexBuffer()->getVBO()) << c.name;
            // The blend function was set on the system, not on the render, so finding it here
            // shows that drawing passes it on to the render's state block.
            EXPECT_EQ(c.render->getMeshStateBlock()->getBlendFunc(), BlendFunc::ADDITIVE) << c.name;
        }
        // The empty effect gets a clone as its render, which leaves c.render with the first effect
        // for the last draw below.
        EXPECT_TRUE(draw(c.render, system(c.render->clone(), 10, 0)).empty()) << c.name << ": nothing live";
        // Stopping hides the render, so nothing is queued even though the effect still has its
        // three live particles.
        c.render->handleSystemStop();
        EXPECT_TRUE(draw(c.render, effect).empty()) << c.name << ": not visible";
    }
}

// Frames are numbered along the rows from the top left, while v grows upwards. In a grid of 2 rows
// and 4 columns a cell is 0.25 wide and 0.5 high; frame 5 is column 1 of row 1, so it starts at u
// 0.25 and v 0.
TEST_F(PAEntityRenderTest, TheTextureGridPicksACellPerFrameNumber)
{
    const struct {
        unsigned short rows;
        unsigned short columns;
        uint16_t frame;
        Vec2 leftBottom;
        Vec2 rightTop;
    } cases[] = {
        {2, 4, 0, {0.0f, 0.5f}, {0.25f, 1.0f}},
        {2, 4, 5, {0.25f, 0.0f}, {0.5f, 0.5f}},
        {2, 4, 3, {0.75f, 0.5f}, {1.0f, 1.0f}},
        // An empty grid is one cell: the whole texture.
        {0, 0, 0, {0.3f, 0.3f}, {0.6f, 0.6f}},
        {1, 1, 7, {0.3f, 0.3f}, {0.6f, 0.6f}},
        {0, 2, 1, {0.5f, 0.0f}, {1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        Quad* render = Quad::create();
        render->setTextureCoordsRows(c.rows);
        render->setTextureCoordsColumns(c.columns);
        PAParticleSystem3D* effect = system(render, 4, 1, [&](PAParticle3D* p) {
            // The particle's own corners matter only when the grid comes down to one cell: the 0x0
            // and 1x1 cases expect 0.3 and 0.6 back, whatever the frame number. In the 0x2 case
            // zero rows count as one, and the grid decides.
            p->textureFrame = c.frame;
            p->uvLeftBottom = Vec2(0.3f, 0.3f);
            p->uvRightTop = Vec2(0.6f, 0.6f);
        });
        draw(render, effect);
        const std::vector<ParticleVertex>& v = render->getVertices();
        ASSERT_EQ(v.size(), 4u);
        const std::string what =
            std::to_string(c.rows) + "x" + std::to_string(c.columns) + " frame " + std::to_string(c.frame);
        expectVertexNear(v[0].texCoord, c.leftBottom, what.c_str());
        // Corners 1 and 2 mix the two given corners, bottom right and top left, so a swapped u and
        // v or a wrong vertex order shows up here.
        expectVertexNear(v[1].texCoord, Vec2(c.rightTop.x, c.leftBottom.y), what.c_str());
        expectVertexNear(v[2].texCoord, Vec2(c.leftBottom.x, c.rightTop.y), what.c_str());
        expectVertexNear(v[3].texCoord, c.rightTop, what.c_str());
        // The two triangles share the diagonal from corner 0 to corner 3 and both run
        // counter-clockwise seen from the front, which is what back-face culling relies on.
        EXPECT_EQ(render->getIndices(), (std::vector<uint16_t>{0, 1, 3, 0, 3, 2})) << what;
    }
}

TEST_F(PAEntityRenderTest, TheOriginPlacesTheParticleAtThatPointOfTheQuad)
{
    // A 2 x 2 quad at (5, 0, 0) facing the default +z axis; corners run
    // bottom-left, bottom-right, top-left, top-right.
    const struct {
        // Names the point of the quad that lies on the particle. With TOP_LEFT the quad hangs to
        // the right and below, from x 5 to 7 and y -2 to 0, so its bottom left is (5, -2, 0). The
        // unknown value 42 gives the same result as TOP_LEFT.
        Quad::QuadOrigin origin;
        Vec3 bottomLeft;
    } cases[] = {
        {Quad::TOP_LEFT, {5, -2, 0}},
        {Quad::CENTER, {4, -1, 0}},
        {Quad::BOTTOM_RIGHT, {3, 0, 0}},
        {Quad::CENTER_RIGHT, {3, -1, 0}},
        {static_cast<Quad::QuadOrigin>(42), {5, -2, 0}},
    };
    for (const auto& c : cases) {
        Quad* render = Quad::create();
        render->setOrigin(c.origin);
        PAParticleSystem3D* effect = system(render, 4, 1, [](PAParticle3D* p) { p->position = Vec3(5, 0, 0); });
        draw(render, effect);
        const std::vector<ParticleVertex>& v = render->getVertices();
        ASSERT_EQ(v.size(), 4u);
        const std::string what = "origin " + std::to_string(static_cast<int>(c.origin));
        expectVertexNear(v[0].position, c.bottomLeft, what.c_str());
        // Corner 3 lies diagonally across from corner 0, so checking it as well confirms that the
        // origin moves the quad without changing its size.
        expectVertexNear(v[3].position, c.bottomLeft + Vec3(2, 2, 0), what.c_str());
    }
}

TEST_F(PAEntityRenderTest, PerpendicularQuadsAreSeenFromBothSidesOthersCullBackFaces)
{
    const struct {
        Quad::QuadType type;
        bool culled;
    } cases[] = {
        {Quad::POINT, true},          {Quad::ORIENTED_COMMON, true},       {Quad::ORIENTED_SELF, true},
        {Quad::ORIENTED_SHAPE, true}, {Quad::PERPENDICULAR_COMMON, false}, {Quad::PERPENDICULAR_SELF, false},
    };
    for (const auto& c : cases) {
        Quad* render = Quad::create();
        // Setting the type also switches culling in the state block, at once and without a reset.
        render->setType(c.type);
        EXPECT_EQ(render->getMeshStateBlock()->isCullFace(), c.culled) << static_cast<int>(c.type);
        auto* copy = static_cast<Quad*>(render->clone());
        EXPECT_EQ(copy->getType(), c.type);
        // The clone takes over the type but not the culling that came with it: its block still has
        // culling on, also for the two perpendicular types whose originals turned it off.
        EXPECT_TRUE(copy->getMeshStateBlock()->isCullFace()) << "a clone keeps its own drawing state";
    }
}

TEST_F(PAEntityRenderTest, QuadRotationTurnsEitherThePositionsOrTheTextureCoordinates)
{
    // A quarter turn maps each corner onto another one, so the expected values are whole numbers
    // and a turn in the wrong direction lands on a different corner.
    const float quarter = static_cast<float>(M_PI / 2);
    const struct {
        Quad::QuadRotateType rotate;
        Vec3 firstCorner;
        Vec2 firstUv;
    } cases[] = {
        // A quarter turn clockwise about +z: (-1, -1) goes to (-1, 1).
        {Quad::VERTEX, {-1, 1, 0}, {0, 0}},
        // The positions stay; the cell's corner (0, 0) turns about its centre.
        {Quad::TEXTURE_COORDS, {-1, -1, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        Quad* render = Quad::create();
        render->setRotateType(c.rotate);
        PAParticleSystem3D* effect = system(render, 4, 1, [&](PAParticle3D* p) { p->textureRotation = quarter; });
        draw(render, effect);
        const std::vector<ParticleVertex>& v = render->getVertices();
        ASSERT_EQ(v.size(), 4u);
        const char* what = c.rotate == Quad::VERTEX ? "vertex" : "texture";
        expectVertexNear(v[0].position, c.firstCorner, what);
        expectVertexNear(v[0].texCoord, c.firstUv, what);
    }
}

// Each case fixes the quad's up and right axes by the top right corner alone, since with half
// sizes of 1 that corner is simply their sum. For ORIENTED_COMMON it is (0, -1, 0) + (1, 0, 0) =
// (1, -1, 0).
TEST_F(PAEntityRenderTest, QuadTypesOrientTheQuadByTheirAxes)
{
    // Width 2, height 2 at the origin: corner 3 is right + up.
    const struct {
        Quad::QuadType type;
        Vec3 topRight;
    } cases[] = {
        {Quad::POINT, {1, 1, 0}},
        // Up along the common direction +x; right = up x backward = -y.
        {Quad::ORIENTED_COMMON, {1, -1, 0}},
        // Up along the particle's direction +y (length 3 is normalised).
        {Quad::ORIENTED_SELF, {1, 1, 0}},
        // Perpendicular to the direction +z, up +y: right = up x dir = +x.
        {Quad::PERPENDICULAR_SELF, {1, 1, 0}},
        // Up +y, right = up x common direction (+z) = +x.
        {Quad::PERPENDICULAR_COMMON, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        Quad* render = Quad::create();
        render->setType(c.type);
        // The common direction is the up axis for one type and the facing axis for the other.
        // ORIENTED_COMMON cannot use +z here, because it would be parallel to the backward axis
        // and their cross product would be zero.
        render->setCommonDirection(c.type == Quad::ORIENTED_COMMON ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
        PAParticleSystem3D* effect = system(render, 4, 1, [&](PAParticle3D* p) {
            // The lengths 5 and 3 are not 1 on purpose: if the direction were used without
            // normalising, the quad would come out too large.
            p->direction = c.type == Quad::PERPENDICULAR_SELF ? Vec3(0, 0, 5) : Vec3(0, 3, 0);
        });
        draw(render, effect);
        ASSERT_EQ(render->getVertices().size(), 4u);
        expectVertexNear(render->getVertices()[3].position, c.topRight,
                         std::to_string(static_cast<int>(c.type)).c_str());
    }
}

TEST_F(PAEntityRenderTest, BoxesStayAxisAlignedWhateverTheOrientation)
{
    PAParticle3DBoxRender* render = PAParticle3DBoxRender::create();
    PAParticleSystem3D* effect = system(render, 4, 2, [](PAParticle3D* p) {
        // The tilt of 0.7 radians is there to be ignored; if it were applied, none of the expected
        // corners below would match.
        p->orientation = Quaternion(Vec3(1, 1, 0).getNormalized(), 0.7f);
        p->width = 2;
        p->height = 4;
        p->depth = 6;
        p->color = Vec4(0.5f, 0.25f, 1, 1);
    });
    draw(render, effect);
    const std::vector<ParticleVertex>& v = render->getVertices();
    // At least two boxes of 8 vertices are needed, and the check allows for a longer vector.
    ASSERT_GE(v.size(), 16u);
    // Half the sizes 2, 4 and 6 give offsets of 1, 2 and 3 from the centre. The first four corners
    // are the front face at +z, the last four the back face.
    const Vec3 corners[8] = {{-1, -2, 3}, {1, -2, 3},   {1, 2, 3},   {-1, 2, 3},
                             {1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}, {1, 2, -3}};
    for (int j = 0; j < 8; ++j) {
        expectVertexNear(v[j].position, corners[j], "first box");
        expectVertexNear(v[8 + j].position, corners[j], "second box");
    }
    EXPECT_EQ(v[5].color, Vec4(0.5f, 0.25f, 1, 1));
    expectVertexNear(v[0].texCoord, Vec2(0, 0.75f), "unturned texture");
    const std::vector<uint16_t>& i = render->getIndices();
    ASSERT_GE(i.size(), 72u);
    EXPECT_EQ(std::vector<uint16_t>(i.begin(), i.begin() + 6), (std::vector<uint16_t>{0, 2, 3, 0, 1, 2}));
    // These are the last six of the second box's 36 indices. Less its base of 8 they read 5, 1, 0,
    // 5, 4, 1, the bottom face, so they show that the second box refers to its own vertices and
    // not to the first one's.
    EXPECT_EQ(std::vector<uint16_t>(i.begin() + 66, i.begin() + 72), (std::vector<uint16_t>{13, 9, 8, 13, 12, 9}));
}

TEST_F(PAEntityRenderTest, ASphereOfWidthTwoHasRadiusOneAndEachCopyIndexesItsOwnVertices)
{
    PASphereRender* render = PASphereRender::create();
    const Vec3 centres[2] = {{3, 0, 0}, {0, -7, 2}};
    // Hands out the centres in the order in which the particles are set up, so the number of live
    // particles must not exceed the two entries of the array.
    int next = 0;
    PAParticleSystem3D* effect = system(render, 4, 2, [&](PAParticle3D* p) {
        p->position = centres[next++];
        p->orientation = Quaternion(Vec3(0, 0, 1), 1.0f);
    });
    draw(render, effect);
    // A grid of 17 by 17 makes 289 vertices per sphere, so the first sphere's indices have to stay
    // within 0 to 288 and the second's within 289 to 577.
    const size_t perSphere = 17 * 17;
    const size_t indicesPerSphere = 16 * 17 * 6;
    const std::vector<ParticleVertex>& v = render->getVertices();
    const std::vector<uint16_t>& indices = render->getIndices();
    ASSERT_GE(v.size(), 2 * perSphere);
    ASSERT_GE(indices.size(), 2 * indicesPerSphere);
    for (size_t s = 0; s < 2; ++s) {
        for (size_t n = 0; n < perSphere; ++n) {
            // The distance to the centre stays 1 however the sphere is turned, so the orientation
            // given above does not disturb the check. The radius is half the particle's width.
            EXPECT_NEAR(v[s * perSphere + n].position.distance(centres[s]), 1.0f, 1e-4f) << s << " " << n;
        }
        for (size_t n = 0; n < indicesPerSphere; ++n) {
            const uint16_t index = indices[s * indicesPerSphere + n];
            ASSERT_GE(index, s * perSphere) << "sphere " << s;
            ASSERT_LT(index, (s + 1) * perSphere) << "sphere " << s;
        }
    }
    expectVertexNear(v[0].texCoord, Vec2(0, 1), "the top ring starts at v 1");
}

TEST_F(PAEntityRenderTest, DepthFlagsAreReadIntoTheDrawingStateOnlyAtSetupAndReset)
{
    Quad* render = Quad::create();
    EXPECT_TRUE(render->getMeshStateBlock()->isDepthTest());
    EXPECT_FALSE(render->getMeshStateBlock()->isDepthWrite());
    // The setters only store the flags. The state block goes on with the old values, depth test on
    // and depth write off, until reset() reads the flags again.
    render->setDepthTestEnabled(false);
    render->setDepthWriteEnabled(true);
    EXPECT_TRUE(render->getMeshStateBlock()->isDepthTest()) << "flags are read once";
    EXPECT_FALSE(render->getMeshStateBlock()->isDepthWrite());
    render->reset();
    EXPECT_FALSE(render->getMeshStateBlock()->isDepthTest());
    EXPECT_TRUE(render->getMeshStateBlock()->isDepthWrite());
    // The render must still have a mesh command after a reset, ready for the next draw.
    EXPECT_NE(render->getMeshCommand(), nullptr);
}

TEST_F(PAEntityRenderTest, DrawingNeverReachesPastTheBuffersOfTheFirstDraw)
{
    // Buffers are sized at the first draw, cut to what 16-bit indices reach.
    const struct {
        const char* name;
        // A function rather than a finished render, so that each row gets a new one: buffers are
        // sized once per render, and the two box rows need different sizes.
        std::function<PAParticle3DEntityRender*()> make;
        unsigned int verticesPerParticle;
        unsigned int quota;
        // A 16-bit index reaches 65536 vertices. Divided by 4 that allows 16384 quads, by 8 it
        // allows 8192 boxes, and by 289 it allows 226 whole spheres. The quota of 2000 boxes needs
        // just 16000 vertices and is not cut.
        unsigned int capacity;
    } cases[] = {
        {"quad", [] { return Quad::create(); }, 4, 20000, 16384},
        {"box", [] { return PAParticle3DBoxRender::create(); }, 8, 2000, 2000},
        {"box", [] { return PAParticle3DBoxRender::create(); }, 8, 10000, 8192},
        {"sphere", [] { return PASphereRender::create(); }, 289, 300, 226},
    };
    for (const auto& c : cases) {
        PAParticle3DEntityRender* render = c.make();
        // As many particles live as the quota allows, so in the three rows that are cut there are
        // more of them than the buffers can hold.
        PAParticleSystem3D* effect = system(render, c.quota, c.quota);
        const std::vector<RenderCommand*> queued = draw(render, effect);
        ASSERT_EQ(queued.size(), 1u) << c.name;
        EXPECT_EQ(render->getParticleCapacity(), c.capacity) << c.name << " " << c.quota;
        EXPECT_EQ(render->getVertexBuffer()->getVertexNumber(), static_cast<int>(c.capacity * c.verticesPerParticle))
            << c.name;
        const auto* mesh = static_cast<const MeshCommand*>(queued[0]);
        EXPECT_LE(mesh->getIndexCount(), render->getIndexBuffer()->getIndexNumber()) << c.name;
        for (uint16_t index : render->getIndices()) {
            // Checks each index against the real size of the vertex buffer, since one beyond it
            // would make the draw read outside the buffer.
            ASSERT_LT(index, render->getVertexBuffer()->getVertexNumber()) << c.name;
        }
    }

    // A quota raised after the first draw keeps the first buffers.
    Quad* render = Quad::create();
    PAParticleSystem3D* effect = system(render, 2, 2);
    draw(render, effect);
    PAParticleSystem3D* bigger = system(render, 6, 6);
    const std::vector<RenderCommand*> queued = draw(render, bigger);
    ASSERT_EQ(queued.size(), 1u);
    // Of the six live particles only the first capacity of two is drawn: 2 * 6 = 12 indices and 2
    // * 4 = 8 vertices.
    EXPECT_EQ(static_cast<const MeshCommand*>(queued[0])->getIndexCount(), 12);
    EXPECT_EQ(render->getVertices().size(), 8u);
}

TEST_F(PAEntityRenderTest, AQuadEffectDrawsItsParticlesColourIntoTheFrame)
{
    Quad* render = Quad::create();
    // Particles live in world space: the particle program projects their
    // vertices with the camera alone.
    PAParticleSystem3D* effect = system(render, 4, 1, [](PAParticle3D* p) {
        // This is the middle of the 960 by 640 design area. A width and height of 200 cover x from
        // 380 to 580 and y from 220 to 420, so the pixel at (100, 100) read below lies well
        // outside.
        p->position = Vec3(480, 320, 0);
        p->width = 200;
        p->height = 200;
        p->color = Vec4(1, 0, 0, 1);
    });
    // With blending off the red is written as it is, not mixed with the background.
    effect->setBlendFunc(BlendFunc::DISABLE);
    render->setDepthTestEnabled(false);
    // Needed for the line above to count, as the depth flag reaches the drawing state only through
    // a reset.
    render->reset();
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    scene->addChild(effect);
    frame(0.02);
    // Without a live particle the pixel checks would fail for a reason that has nothing to do with
    // drawing, so the test stops here first.
    ASSERT_EQ(effect->getAliveParticleCount(), 1);
    // Binding to GL_FRAMEBUFFER sets the read target as well as the draw target, so the pixels are
    // read back from the test's own frame buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::array<int, 4> centre = HeadlessGL::pixel(480, 320);
    // Channels run from 0 to 255, and the wide margins leave room for small differences in
    // rounding between GL drivers.
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 50);
    const std::array<int, 4> outside = HeadlessGL::pixel(100, 100);
    EXPECT_LT(outside[0], 50) << "only the quad is red";
}

} // namespace
} // namespace fw::test
