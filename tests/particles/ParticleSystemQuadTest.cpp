// The quad system: each particle's quad (corners, colour, texture
// coordinates), where it stands for each position type, what it queues, how
// it resizes, and that its particles really reach the frame buffer.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "../sprite/SpriteTestSupport.h"
#include "2d/SpriteFrame.h"
#include "GLCallRecorder.h"
#include "ParticleTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// Several tests write a particle's fields by hand, call updateParticleQuads() and compare the
// corners from getQuads(), so neither random draws nor emission timing affect the numbers. The
// others drive the system through its setters, update() and draw(), or through a running scene
// whose pixels or GL calls they read. The order matters in the first kind: a birth fills the
// particle's fields, so values set by hand must come after addParticles().
class ParticleSystemQuadTest : public GLDirectorTest {
protected:
    // One grouped particle of side `size` at (x, y), turned `rotation`
    // degrees, coloured `colour`.
    QuadProbe* oneParticle(float x, float y, float size, float rotation, Color4F colour = Color4F(1, 1, 1, 1))
    {
        QuadProbe* system = QuadProbe::create(4);
        system->setLife(10.0f);
        // Grouped particles move with the node, so the position written below is the quad's centre
        // in node space with no start offset mixed in.
        system->setPositionType(ParticleSystem::PositionType::GROUPED);
        system->addParticles(1);
        auto& p = const_cast<ParticleData&>(system->getParticleData());
        p.posx[0] = x;
        p.posy[0] = y;
        p.size[0] = size;
        p.rotation[0] = rotation;
        p.colorR[0] = colour.r;
        p.colorG[0] = colour.g;
        p.colorB[0] = colour.b;
        p.colorA[0] = colour.a;
        // Called directly instead of through update(), which would also age and move the particle.
        system->updateParticleQuads();
        return system;
    }
};

::testing::AssertionResult at(const V3F_C4B_T2F& vertex, float x, float y)
{
    // Compares x and y within a thousandth, as turned corners come from sines and cosines and are
    // rarely exact.
    return near(Vec2(vertex.vertices.x, vertex.vertices.y), Vec2(x, y), 1e-3f);
}

TEST_F(ParticleSystemQuadTest, CornersTurnClockwiseWithTheRotation)
{
    // Centre (50, 20), half side 5.
    const struct {
        float rotation;
        Vec2 tl, bl, tr, br;
    } cases[] = {
        {0.0f, {45, 25}, {45, 15}, {55, 25}, {55, 15}},
        {90.0f, {55, 25}, {45, 25}, {55, 15}, {45, 15}},
        {180.0f, {55, 15}, {55, 25}, {45, 15}, {45, 25}},
    };
    for (const auto& c : cases) {
        // The corner names turn with the particle. At 90 degrees the top-left corner, (-5, 5) from
        // the centre, goes clockwise to (5, 5), which is (55, 25), where the top-right one stood
        // before.
        const V3F_C4B_T2F_Quad& quad = oneParticle(50, 20, 10, c.rotation)->getQuads()[0];
        EXPECT_TRUE(at(quad.tl, c.tl.x, c.tl.y)) << c.rotation;
        EXPECT_TRUE(at(quad.bl, c.bl.x, c.bl.y)) << c.rotation;
        EXPECT_TRUE(at(quad.tr, c.tr.x, c.tr.y)) << c.rotation;
        EXPECT_TRUE(at(quad.br, c.br.x, c.br.y)) << c.rotation;
    }
}

TEST_F(ParticleSystemQuadTest, ColourBytesArePremultipliedWhenOpacityModifiesRGB)
{
    // Products are cut, not rounded: 0.5 * 255 = 127.5 gives 127, and premultiplied green 0.5 *
    // 0.5 * 255 = 63.75 gives 63. Alpha itself is not multiplied. In the last row -2 * 255 = -510
    // keeps its low byte, 2, and NaN is expected as 0.
    const struct {
        bool premultiply;
        Color4F colour;
        Color4B bytes;
    } cases[] = {
        {true, {1, 0.5f, 0, 0.5f}, {127, 63, 0, 127}},
        {false, {1, 0.5f, 0, 0.5f}, {255, 127, 0, 127}},
        // Fading is not clamped: far outside the range gives a harmless byte.
        {false, {1e12f, -2.0f, std::nanf(""), 1.0f}, {0, 2, 0, 255}},
    };
    for (const auto& c : cases) {
        QuadProbe* system = QuadProbe::create(1);
        // Set by hand, since no texture is given here from which the state could follow.
        system->setOpacityModifyRGB(c.premultiply);
        system->setLife(10.0f);
        system->addParticles(1);
        auto& p = const_cast<ParticleData&>(system->getParticleData());
        p.colorR[0] = c.colour.r;
        p.colorG[0] = c.colour.g;
        p.colorB[0] = c.colour.b;
        p.colorA[0] = c.colour.a;
        system->updateParticleQuads();
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
        for (const V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            // The channels are bytes, which a stream would print as characters; int() makes a
            // failure readable.
            EXPECT_EQ(v->colors, c.bytes)
                << int(v->colors.r) << " " << int(v->colors.g) << " " << int(v->colors.b) << " " << int(v->colors.a);
        }
    }
}

TEST_F(ParticleSystemQuadTest, EachPositionTypePlacesParticlesInItsOwnFrame)
{
    // Born at the node's origin while the node stood at (100, 0); then the
    // node moves to (150, 0). Free particles stay where they were born in the
    // world, relative ones keep their place beside the node's parent, grouped
    // ones move with the node (all in node space).
    const struct {
        ParticleSystem::PositionType type;
        float x;
    } cases[] = {
        {ParticleSystem::PositionType::FREE, -50.0f},
        {ParticleSystem::PositionType::RELATIVE, -50.0f},
        {ParticleSystem::PositionType::GROUPED, 0.0f},
    };
    for (const auto& c : cases) {
        // The parent stays at the origin, so its space and the world coincide. That is why the
        // free and the relative row expect the same number.
        Node* parent = Node::create();
        QuadProbe* system = QuadProbe::create(1);
        system->setLife(10.0f);
        system->setPosition(Vec2(100, 0));
        parent->addChild(system);
        // Set before the birth, because the start position stored with a particle depends on the
        // type.
        system->setPositionType(c.type);
        system->addParticles(1);
        auto& p = const_cast<ParticleData&>(system->getParticleData());
        p.posx[0] = 0.0f;
        p.posy[0] = 0.0f;
        p.size[0] = 2.0f;
        p.rotation[0] = 0.0f;
        // Moved after the birth: the stored start is 100 and the node now stands at 150, so the
        // particle lies at 100 - 150 = -50 in node space.
        system->setPosition(Vec2(150, 0));
        system->updateParticleQuads();
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
        // The middle of the bottom edge is the centre's x for an unturned quad, whatever its size.
        EXPECT_NEAR((quad.bl.vertices.x + quad.br.vertices.x) / 2, c.x, 1e-3f) << static_cast<int>(c.type);
    }
}

TEST_F(ParticleSystemQuadTest, TextureCoordinatesCoverTheRectOfTheTexture)
{
    QuadProbe* system = QuadProbe::create(3);
    Texture2D* texture = makeTexture(16, 8);
    // In a texture of 16 by 8, the rect spans u from 4 / 16 = 0.25 to 12 / 16 = 0.75 and v from 0
    // to 4 / 8 = 0.5.
    system->setTextureWithRect(texture, Rect(4, 0, 8, 4));
    // No particle has been born yet. The coordinates are written to the quads of all slots in
    // advance, so later births need not set them.
    for (int i = 0; i < 3; ++i) {
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[i];
        EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0.0f);
        EXPECT_FLOAT_EQ(quad.br.texCoords.u, 0.75f);
        EXPECT_FLOAT_EQ(quad.br.texCoords.v, 0.5f);
    }
    system->setTexture(nullptr);
    system->setTextureWithRect(nullptr, Rect(0, 0, 1, 1));
    EXPECT_EQ(system->getTexture(), texture) << "no texture is no change";
    // The texture is the same one, yet setTexture() goes back to the whole of it, so u ends at 1
    // and no longer at 0.75.
    system->setTexture(texture);
    EXPECT_FLOAT_EQ(system->getQuads()[2].br.texCoords.u, 1.0f);

    Texture2D* other = makeTexture(4, 4);
    // The frame covers half of the texture in both directions; honouring its rect would make u end
    // at 0.5.
    system->setDisplayFrame(SpriteFrame::createWithTexture(other, Rect(0, 0, 2, 2)));
    EXPECT_EQ(system->getTexture(), other);
    EXPECT_FLOAT_EQ(system->getQuads()[0].br.texCoords.u, 1.0f) << "the whole texture, not the frame";
}

TEST_F(ParticleSystemQuadTest, OnlyLiveParticlesAreQueuedInOneCommand)
{
    Renderer* renderer = director->getRenderer();
    QuadProbe* system = QuadProbe::create(10);
    system->setLife(10.0f);
    system->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
    system->addParticles(3);
    // A step of no time: nothing ages, but the quads of the three new particles are written before
    // the draw.
    system->update(0.0f);
    system->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 1u);
    // The command was queued outside a frame, so no render pass consumes it and the queue is
    // emptied by hand.
    renderer->clean();
}

TEST_F(ParticleSystemQuadTest, ASmallerTotalKeepsTheAllocationAndALargerOneGrowsIt)
{
    QuadProbe* system = QuadProbe::create(20);
    // The life of 4 seconds makes the rates below easy to follow: 8 / 4 = 2 and 40 / 4 = 10,
    // recomputed at each change of the total.
    system->setLife(4.0f);
    system->addParticles(20);
    const V3F_C4B_T2F_Quad* quads = system->getQuads();

    system->setTotalParticles(8);
    EXPECT_EQ(system->getTotalParticles(), 8);
    EXPECT_EQ(system->getAllocatedParticles(), 20);
    // The same address shows that shrinking did not move the quads; the 20 slots remain for a
    // later increase.
    EXPECT_EQ(system->getQuads(), quads);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 2.0f);
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0u) << "reset";

    system->setTotalParticles(40);
    EXPECT_EQ(system->getAllocatedParticles(), 40);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 10.0f);
    // One second at this rate asks for 1000 births, so the new slots are filled to the last and
    // the count stops at 40.
    system->setEmissionRate(1000.0f);
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 40u);
    // A quad has six indices and four vertices. The last index of the last quad, number 239, must
    // refer to vertex 39 * 4 + 1 = 157, which shows that the index array was filled for the added
    // slots too.
    EXPECT_EQ(system->getIndices()[39 * 6 + 5], 39 * 4 + 1);
}

TEST_F(ParticleSystemQuadTest, DescribesItselfWithTagAndTotal)
{
    QuadProbe* system = QuadProbe::create(25);
    system->setTag(7);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = 7, Total Particles = 25>");
    // Without a total, 150 slots are made, and a vertex buffer exists at once although nothing has
    // been drawn.
    ParticleSystemQuad* plain = ParticleSystemQuad::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTotalParticles(), 150);
    EXPECT_NE(plain->getVertexBuffer(), 0u);
}

TEST_F(ParticleSystemQuadTest, AStepUploadsNothing)
{
    // The quads reach the GL through the renderer's batch when drawn; a
    // visible standalone system's step writes them in memory only.
    QuadProbe* system = QuadProbe::create(50);
    system->setTexture(makeTexture(2, 2));
    system->setLife(10.0f);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setEmissionRate(1000.0f);
    Scene* scene = Scene::create();
    scene->addChild(system);
    director->runWithScene(scene);
    frame(0.02);
    // The frame above may upload as it draws. Clearing after it leaves the step below as the sole
    // source of recorded calls.
    GLCallRecorder::clear();
    system->update(0.05f);
    // Without live particles there would be no quads to write, and the two checks that follow
    // would pass for nothing.
    ASSERT_GT(system->getParticleCount(), 0u);
    EXPECT_TRUE(GLCallRecorder::callsNamed("glBufferSubData").empty());
    EXPECT_TRUE(GLCallRecorder::callsNamed("glBufferData").empty());
}

TEST_F(ParticleSystemQuadTest, ParticlesReachTheFrameBuffer)
{
    // The pixel read at (300, 200) is meant to show the node at (300, 200), which holds while one
    // design unit covers one pixel.
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    QuadProbe* system = QuadProbe::create(1);
    system->setTexture(makeTexture(4, 4));
    system->setLife(100.0f);
    // Half of 80 is 40, so the quad reaches from y 160 to 240. The pixel at y 300 is well outside
    // it.
    system->setStartSize(80.0f);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setStartColor(Color4F(0, 1, 0, 1));
    system->setEndColor(Color4F(0, 1, 0, 1));
    // The first 0.02 s ask for two births; the single slot limits them to one, and its long life
    // keeps it there.
    system->setEmissionRate(100.0f);
    system->setPosition(Vec2(300, 200));
    Scene* scene = Scene::create();
    scene->addChild(system);
    director->runWithScene(scene);
    frame(0.02);
    frame(0.02);
    ASSERT_EQ(system->getParticleCount(), 1u);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const auto inside = HeadlessGL::pixel(300, 200);
    // The bounds leave room for blending and rounding: little red and strong green are enough to
    // tell the particle from the background.
    EXPECT_LT(inside[0], 30);
    EXPECT_GT(inside[1], 200);
    const auto outside = HeadlessGL::pixel(300, 300);
    EXPECT_LT(outside[1], 30);
}

} // namespace
} // namespace fw::test
