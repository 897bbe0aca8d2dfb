// The particle batch node: runs of quads in child order, kept in step as
// systems come, go and change order; particles written straight into the
// runs; one command for the whole batch.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "../sprite/SpriteTestSupport.h"
#include "2d/particles/ParticleBatchNode.h"
#include "ParticleTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

class ParticleBatchNodeTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        // A skip in the base SetUp returns from that function only; without this check the batch
        // and its texture would still be made.
        if (IsSkipped()) {
            return;
        }
        // Room for 16 quads at first. ChildrenKeepRunsInZOrder needs 350, so the atlas has to
        // grow.
        batch = ParticleBatchNode::createWithTexture(makeTexture(8, 8), 16);
    }

    // The total doubles as a name: tests that check order give every system a different one, which
    // totalsInOrder and markRuns then read back.
    QuadProbe* system(int total)
    {
        QuadProbe* s = QuadProbe::create(total);
        s->setLife(10.0f);
        s->setPositionType(ParticleSystem::PositionType::GROUPED);
        return s;
    }

    std::vector<int> totalsInOrder()
    {
        std::vector<int> totals;
        for (Node* child : batch->getChildren()) {
            // The cast relies on the batch refusing children that are not particle systems.
            totals.push_back(static_cast<ParticleSystem*>(child)->getTotalParticles());
        }
        return totals;
    }

    std::vector<int> atlasIndices()
    {
        std::vector<int> indices;
        for (Node* child : batch->getChildren()) {
            indices.push_back(static_cast<ParticleSystem*>(child)->getAtlasIndex());
        }
        return indices;
    }

    // Marks every quad of each child's run with the child's total in z.
    void markRuns()
    {
        V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
        for (Node* child : batch->getChildren()) {
            auto* s = static_cast<ParticleSystem*>(child);
            for (int i = 0; i < s->getTotalParticles(); ++i) {
                // The mark travels with the quad when the batch moves a run. Runs of 3 and 4 read
                // 3, 3, 3, 4, 4, 4, 4, so a misplaced quad shows at once.
                quads[s->getAtlasIndex() + i].tl.vertices.z = static_cast<float>(s->getTotalParticles());
            }
        }
    }

    float mark(int quad) { return batch->getTextureAtlas()->getQuads()[quad].tl.vertices.z; }

    // A quad with all four corners at x 0, y 0 has no area and draws nothing. The z value is left
    // out because it may hold a mark.
    bool collapsed(int quad)
    {
        const V3F_C4B_T2F_Quad& q = batch->getTextureAtlas()->getQuads()[quad];
        for (const V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            if (v->vertices.x != 0.0f || v->vertices.y != 0.0f) {
                return false;
            }
        }
        return true;
    }

    ParticleBatchNode* batch = nullptr;
};

// Equal z keeps the order of adding, and z -1 goes in front: 200, 100, 50. Each run starts where
// the one before it ends, at 0, 200 and 300, for 350 quads in use.
TEST_F(ParticleBatchNodeTest, ChildrenKeepRunsInZOrder)
{
    batch->addChild(system(100), 0);
    batch->addChild(system(50), 0);
    batch->addChild(system(200), -1);
    EXPECT_EQ(totalsInOrder(), (std::vector<int>{200, 100, 50}));
    EXPECT_EQ(atlasIndices(), (std::vector<int>{0, 200, 300}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 350);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 350);
    for (Node* child : batch->getChildren()) {
        EXPECT_EQ(static_cast<ParticleSystemQuad*>(child)->getBatchNode(), batch);
        EXPECT_EQ(static_cast<ParticleSystemQuad*>(child)->getQuads(), nullptr) << "no own quads while batched";
    }
}

// Runs of 3, 4 and 5 start at 0, 3 and 7 and use 12 quads. Without the middle one the last run
// moves from 7 to 3 and 8 quads stay in use. Quads 8 to 11 held marks of 5 and must be zeroed, or
// a stale copy would remain behind the used range.
TEST_F(ParticleBatchNodeTest, RemovingAChildShiftsTheRunsBehindAndEmptiesTheTail)
{
    batch->addChild(system(3), 0);
    QuadProbe* middle = system(4);
    batch->addChild(middle, 1);
    batch->addChild(system(5), 2);
    markRuns();
    // Keeps the removed system alive, so its batch pointer and quads can be checked afterwards.
    middle->retain();
    batch->removeChild(middle, true);

    EXPECT_EQ(atlasIndices(), (std::vector<int>{0, 3}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 8);
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(mark(i), 5.0f) << i;
    }
    for (int i = 8; i < 12; ++i) {
        EXPECT_EQ(mark(i), 0.0f) << "zero quads after the used range, " << i;
    }
    EXPECT_EQ(middle->getBatchNode(), nullptr);
    EXPECT_NE(middle->getQuads(), nullptr) << "its own quads again";
    middle->release();

    // Two children are left, so index 5 is out of range.
    batch->removeChildAtIndex(5, true); // no such child: nothing
    batch->removeChildAtIndex(0, true);
    EXPECT_EQ(atlasIndices(), (std::vector<int>{0}));
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(ParticleBatchNodeTest, ReorderingMovesTheRunAndTheSameZDoesNothing)
{
    QuadProbe* a = system(2);
    batch->addChild(a, 0);
    batch->addChild(system(3), 1);
    batch->addChild(system(4), 2);
    markRuns();

    batch->reorderChild(a, 0);
    EXPECT_EQ(totalsInOrder(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(mark(0), 2.0f);

    // Setting z on the child has to reach the batch at once, as nothing is visited before the
    // checks. The run of 2 goes from the front to the end, and the starts become 0, 3 and 7.
    a->setLocalZOrder(5);
    EXPECT_EQ(totalsInOrder(), (std::vector<int>{3, 4, 2}));
    EXPECT_EQ(atlasIndices(), (std::vector<int>{0, 3, 7}));
    const float expected[] = {3, 3, 3, 4, 4, 4, 4, 2, 2};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(mark(i), expected[i]) << i;
    }
}

TEST_F(ParticleBatchNodeTest, OnlyParticleSystemsAreTaken)
{
    batch->addChild(Node::create(), 0);
    batch->addChild(nullptr, 0);
    EXPECT_EQ(batch->getChildrenCount(), 0);
}

TEST_F(ParticleBatchNodeTest, ParticlesWriteTheirRunAndTheDeadLeaveNoGhosts)
{
    batch->addChild(system(2), 0);
    QuadProbe* s = system(3);
    batch->addChild(s, 1);
    s->addParticles(3);
    // The accessor is const; the cast lets the test set exact lives and places over the emitted
    // values. It is a reference, so later writes through p still reach the system's arrays.
    auto& p = const_cast<ParticleData&>(s->getParticleData());
    const float lives[] = {1, 5, 5};
    for (int i = 0; i < 3; ++i) {
        p.timeToLive[i] = lives[i];
        p.posx[i] = 10.0f * (i + 1);
        p.posy[i] = 10.0f;
        p.size[i] = 2.0f;
        // No direction, so the particles stay where they are put.
        p.modeA.dirX[i] = 0.0f;
        p.modeA.dirY[i] = 0.0f;
    }
    // A step of zero time writes the quads without ageing anything. The run starts at 2, behind
    // the sibling's two quads.
    s->update(0.0f);
    for (int quad = 2; quad < 5; ++quad) {
        EXPECT_FALSE(collapsed(quad)) << quad;
    }
    // The first dies: its quad collapses, the survivors keep theirs.
    s->update(2.0f);
    // After two seconds the lives 1, 5, 5 are -1, 3, 3, so one particle is gone.
    ASSERT_EQ(s->getParticleCount(), 2u);
    EXPECT_TRUE(collapsed(2));
    EXPECT_FALSE(collapsed(3));
    EXPECT_FALSE(collapsed(4));
    // The particle at x 30 with size 2 has its left edge at 30 - 1 = 29.
    EXPECT_NEAR(batch->getTextureAtlas()->getQuads()[4].bl.vertices.x, 29.0f, 1e-4f) << "the moved one keeps its quad";

    // The next one born takes the freed quad.
    s->addParticles(1);
    // Two survivors fill slots 0 and 1, so the newborn is in slot 2; it is given a size so that
    // its quad has an area.
    p.size[2] = 2.0f;
    s->update(0.0f);
    EXPECT_FALSE(collapsed(2));
}

TEST_F(ParticleBatchNodeTest, OneCommandDrawsTheWholeBatchAndNoneWhenEmpty)
{
    Renderer* renderer = director->getRenderer();
    batch->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
    for (int i = 0; i < 3; ++i) {
        QuadProbe* s = system(4);
        s->addParticles(2);
        batch->addChild(s, i);
    }
    // visit and not draw, so that the children get their chance to queue something too.
    batch->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 1u) << "children queue nothing of their own";
    renderer->clean();
}

TEST_F(ParticleBatchNodeTest, JoiningAndLeavingCarryTheQuads)
{
    QuadProbe* s = system(2);
    s->addParticles(2);
    auto& p = const_cast<ParticleData&>(s->getParticleData());
    p.posx[0] = 7.0f;
    p.size[0] = 2.0f;
    s->update(0.0f);
    // Saved now, because the system gives up its own quads when it joins the batch.
    const float x = s->getQuads()[0].bl.vertices.x;
    batch->addChild(s, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, x) << "the run starts as the system's quads";
    EXPECT_EQ(s->getVertexBuffer(), 0u);

    s->retain();
    batch->removeChild(s, true);
    ASSERT_NE(s->getQuads(), nullptr);
    EXPECT_EQ(s->getTexture(), batch->getTexture());
    EXPECT_FLOAT_EQ(s->getQuads()[1].br.texCoords.u, 1.0f) << "texture coordinates rewritten";
    EXPECT_NE(s->getVertexBuffer(), 0u);
    s->release();
}

TEST_F(ParticleBatchNodeTest, TheNodeHoldsTheAtlasItIsGiven)
{
    TextureAtlas* atlas = TextureAtlas::create(makeTexture(2, 2), 4);
    atlas->retain();
    batch->setTextureAtlas(atlas);
    EXPECT_EQ(batch->getTextureAtlas(), atlas);
    EXPECT_EQ(atlas->getReferenceCount(), 3u) << "ours, the autorelease pool's and the node's";
    // Null empties the slot and gives the reference back, which leaves ours and the pool's.
    batch->setTextureAtlas(nullptr);
    EXPECT_EQ(atlas->getReferenceCount(), 2u);
    // Set again so that the node still holds the atlas when it is destroyed.
    batch->setTextureAtlas(atlas);
    atlas->release();
    // The node's destruction releases the atlas once more (ASan checks).
}

TEST_F(ParticleBatchNodeTest, TheFirstChildGivesItsBlendAndANonPremultipliedTextureSwitchesIt)
{
    QuadProbe* s = system(1);
    s->setBlendAdditive(true);
    batch->addChild(s, 0);
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::ADDITIVE);

    // Without a texture the batch starts on the premultiplied pair; the texture set below is made
    // with premultiplied off, and that changes the pair.
    ParticleBatchNode* other = ParticleBatchNode::createWithTexture(nullptr, 4);
    EXPECT_EQ(other->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    other->setTexture(makeTexture(2, 2, false));
    EXPECT_EQ(other->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

} // namespace
} // namespace fw::test
