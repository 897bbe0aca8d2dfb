// The ribbon trail: chains that follow scene nodes, grow at the head in
// steps of one element length, fade and thin; and its render, which keeps a
// node and a link per particle of the quota, moves the nodes to their
// particles, ends trails on expiry and draws every trail with one command.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "PARenderTestSupport.h"
#include "PATestSupport.h"
#include "extensions/Particle3D/PA/renderers/PARibbonTrail.h"
#include "extensions/Particle3D/PA/renderers/PARibbonTrailRender.h"
#include "extensions/Particle3D/PA/renderers/PARibbonTrailVisualData.h"
#include "renderer/MeshCommand.h"

namespace fw::test {
namespace {

using Trail = PARibbonTrail;

using pa_test::expectNear;

// The node is given no parent, so the position passed in is also its place in the world. Tests
// that want a node inside another space have to add it themselves.
Node* nodeAt(const Vec3& position)
{
    Node* node = Node::create();
    node->setPosition3D(position);
    return node;
}

// These tests drive a trail by hand, with no particle system or render: they move a node and call
// advanceTrail or fadeTrails themselves.
class PARibbonTrailTest : public PARenderTest {};

TEST_F(PARibbonTrailTest, ANewTrailIsTwoElementsAtTheNode)
{
    Trail trail("trail", "", 10, 2);
    // Nodes take chains in the order they are tracked, so the first node below gets chain 0 and
    // the second chain 1. The colour and width are set on chain 1 and read back from that same
    // chain.
    trail.setInitialColour(1, Vec4(0, 1, 0, 1));
    trail.setInitialWidth(1, 4);
    trail.trackNode(nodeAt(Vec3(5, 6, 7)));
    trail.trackNode(nodeAt(Vec3(1, 2, 3)));
    ASSERT_EQ(trail.getElementCount(1), 2u);
    // Both starting elements lie on the same point, so a new trail has two elements but no length
    // until its node moves.
    for (size_t i = 0; i < 2; ++i) {
        const Trail::ChainElement& element = trail.getElement(1, i);
        expectNear(element.position, Vec3(1, 2, 3), "element " + std::to_string(i));
        EXPECT_EQ(element.width, 4.0f);
        EXPECT_EQ(element.color, Vec4(0, 1, 0, 1));
        EXPECT_EQ(element.texCoord, 0.0f);
    }
    EXPECT_EQ(trail.getTexCoordDirection(), Trail::TCD_V);
    EXPECT_EQ(trail.getElementLength(), 10.0f) << "100 units over 10 elements";
}

TEST_F(PARibbonTrailTest, AMoveLongerThanAnElementAddsElementsOfExactlyThatLength)
{
    // Length 100 over 10 elements: steps of 10. A move of 35 sets the head
    // segment to 10 units, then the new head is 25 away, then 15, then 5.
    Trail trail("trail", "", 10, 1);
    Node* node = nodeAt(Vec3(0, 0, 0));
    trail.trackNode(node);
    node->setPosition3D(Vec3(35, 0, 0));
    // The trail reads the node's position when it is advanced, so the node has to be moved first.
    trail.advanceTrail(0, node);
    ASSERT_EQ(trail.getElementCount(0), 5u) << "three elements added";
    // Element 0 is the head. The two starting elements end up at 10 and 0, and the three added
    // ones at 20, 30 and 35. The head segment, from 30 to 35, is the one segment shorter than a
    // full step.
    const float expected[] = {35, 30, 20, 10, 0};
    for (size_t i = 0; i < 5; ++i) {
        expectNear(trail.getElement(0, i).position, Vec3(expected[i], 0, 0), "element " + std::to_string(i));
    }

    // A short move only drags the head.
    node->setPosition3D(Vec3(36, 0, 0));
    // The head segment now runs from 30 to 36. That is 6 units, still under the step of 10, so the
    // head moves and the count stays at five.
    trail.advanceTrail(0, node);
    EXPECT_EQ(trail.getElementCount(0), 5u);
    expectNear(trail.getElement(0, 0).position, Vec3(36, 0, 0), "head");
}

TEST_F(PARibbonTrailTest, AFullTrailKeepsItsLengthByShrinkingItsOldestElement)
{
    Trail trail("trail", "", 4, 1);
    // A length of 40 over 4 elements gives steps of 10.
    trail.setTrailLength(40);
    Node* node = nodeAt(Vec3(0, 0, 0));
    trail.trackNode(node);
    // Twenty moves of 5 carry the node 100 units, far more than four elements can span. The ring
    // fills early on, and from then on each new head has to take the place of the oldest element.
    for (int x = 5; x <= 100; x += 5) {
        node->setPosition3D(Vec3(static_cast<float>(x), 0, 0));
        trail.advanceTrail(0, node);
    }
    ASSERT_EQ(trail.getElementCount(0), 4u);
    const float head = trail.getElement(0, 0).position.x;
    // Four elements have three segments between them. With a head segment of length s, the middle
    // one is 10 and the oldest is shrunk to 10 - s, so the sum is 20 for any s. The check
    // therefore does not depend on where in a step the loop ends.
    const float tail = trail.getElement(0, 3).position.x;
    EXPECT_NEAR(head, 100.0f, 1e-4f);
    // The head segment and the shrunk tail segment add up to one element,
    // so a ring of four slots is two elements long.
    EXPECT_NEAR(head - tail, 20.0f, 1e-3f);

    // A node that jumps far fills the ring and stops there.
    node->setPosition3D(Vec3(1e7f, 0, 0));
    // At steps of 10 this jump would ask for about a million elements. The growth has to end once
    // the four slots are used, or this one call would run on and overwrite the ring again and
    // again.
    trail.advanceTrail(0, node);
    EXPECT_EQ(trail.getElementCount(0), 4u);
}

TEST_F(PARibbonTrailTest, ChainsAreHandedOutInOrderAndAFreedChainIsReusedFirst)
{
    // The trail starts with no chains at all, so the three chains the nodes get come from
    // setChainCount.
    Trail trail("trail", "", 10, 0);
    trail.setChainCount(3);
    Node* a = nodeAt(Vec3());
    Node* b = nodeAt(Vec3());
    Node* c = nodeAt(Vec3());
    Node* d = nodeAt(Vec3());
    trail.trackNode(a);
    trail.trackNode(b);
    trail.trackNode(c);
    EXPECT_EQ(trail.getChainForNode(a), 0u);
    EXPECT_EQ(trail.getChainForNode(b), 1u);
    EXPECT_EQ(trail.getChainForNode(c), 2u);

    // All three chains are taken. A node that finds none is left out rather than pushing another
    // off its chain, and the lookup then answers NO_ELEMENT.
    trail.trackNode(d);
    EXPECT_EQ(trail.getChainForNode(d), Trail::NO_ELEMENT) << "no chain left: ignored";
    trail.trackNode(a);
    EXPECT_EQ(trail.getTrackedNodes().size(), 3u) << "a tracked node is not tracked twice";

    trail.untrackNode(b);
    EXPECT_EQ(trail.getElementCount(1), 0u);
    // Untracking b a second time must change nothing. If it put chain 1 among the free chains
    // twice, two nodes could later be handed the same chain.
    trail.untrackNode(b);
    trail.trackNode(d);
    EXPECT_EQ(trail.getChainForNode(d), 1u);

    // More chains come after the free ones; fewer drop the nodes on the
    // chains that go.
    trail.setChainCount(5);
    // Chains 3 and 4 are free as well at this point, yet b must get chain 0, the one a has just
    // given back.
    trail.untrackNode(a);
    trail.trackNode(b);
    EXPECT_EQ(trail.getChainForNode(b), 0u);
    // At this point b is on chain 0, d on chain 1 and c on chain 2. Cutting down to two chains
    // removes chain 2 and c with it, while b and d stay tracked on the chains they had.
    trail.setChainCount(2);
    EXPECT_EQ(trail.getChainForNode(c), Trail::NO_ELEMENT);
    EXPECT_EQ(trail.getChainForNode(d), 1u);
    EXPECT_EQ(trail.getTrackedNodes().size(), 2u);
    EXPECT_EQ(trail.getElementCount(1), 2u) << "kept trails restart at their nodes";
}

TEST_F(PARibbonTrailTest, RestartingAllTrailsRestartsEachNodesOwnChain)
{
    Trail trail("trail", "", 10, 3);
    Node* a = nodeAt(Vec3(1, 0, 0));
    Node* b = nodeAt(Vec3(2, 0, 0));
    Node* c = nodeAt(Vec3(3, 0, 0));
    trail.trackNode(a);
    trail.trackNode(b);
    trail.trackNode(c);
    trail.untrackNode(a);
    // b and c are now first and second in the list, on chains 1 and 2.
    trail.setMaxElementsPerChain(5);
    // Changing the element count restarts the trails. Chain 0 has no node since a was untracked,
    // so it must stay empty. A restart that took a node's place in the list for its chain number
    // would put b here and c on chain 1.
    EXPECT_EQ(trail.getElementCount(0), 0u);
    expectNear(trail.getElement(1, 0).position, Vec3(2, 0, 0), "b's chain");
    expectNear(trail.getElement(2, 0).position, Vec3(3, 0, 0), "c's chain");
    // The trail length is still 100, now shared by 5 elements instead of 10.
    EXPECT_EQ(trail.getElementLength(), 20.0f);

    // Clearing a tracked node's chain starts its trail again.
    trail.clearChain(2);
    EXPECT_EQ(trail.getElementCount(2), 2u);
}

TEST_F(PARibbonTrailTest, OlderElementsFadeAndThinButTheHeadDoesNot)
{
    Trail trail("trail", "", 10, 1);
    EXPECT_FALSE(trail.needsFade());
    trail.setInitialColour(0, Vec4(1, 1, 1, 1));
    trail.setInitialWidth(0, 10);
    trail.setWidthChange(0, 4);
    trail.setColourChange(0, Vec4(0.25f, 0.5f, 2, 0));
    EXPECT_TRUE(trail.needsFade());
    // The node does not move, so the trail keeps its two starting elements. That is enough here:
    // element 0 is the head, which is left alone, and element 1 is an older one, which fades.
    trail.trackNode(nodeAt(Vec3()));
    // The changes are amounts per second, taken off once for a step of 1. The width goes from 10
    // to 6. The colour goes to 0.75 and 0.5, the third part from 1 to -1 and so to 0, and the last
    // part loses nothing.
    trail.fadeTrails(1.0f);
    EXPECT_EQ(trail.getElement(0, 0).width, 10.0f) << "the head";
    EXPECT_EQ(trail.getElement(0, 1).width, 6.0f);
    EXPECT_EQ(trail.getElement(0, 1).color, Vec4(0.75f, 0.5f, 0, 1)) << "held to 0..1";
    // Two seconds at 4 per second would take 8 from a width of 6, so the result has to be held at
    // 0.
    trail.fadeTrails(2.0f);
    EXPECT_EQ(trail.getElement(0, 1).width, 0.0f) << "never below 0";

    // The colour change is still set, and either kind of change on its own is enough to need
    // fading.
    trail.setWidthChange(0, 0);
    EXPECT_TRUE(trail.needsFade());
    trail.setColourChange(0, 0, 0, 0, 0);
    EXPECT_FALSE(trail.needsFade()) << "no change on any chain: no fading";
}

TEST_F(PARibbonTrailTest, NodePositionsAreTakenIntoTheParentNodesSpace)
{
    Node* holder = nodeAt(Vec3(100, 0, 0));
    scene->addChild(holder);
    Trail trail("trail", "", 10, 1);
    trail.setParentNode(holder);
    // The tracked node is not a child of the holder. Its world position of (130, 5, 0) has to be
    // turned into the holder's space, where it is 130 - 100 = 30 along x.
    trail.trackNode(nodeAt(Vec3(130, 5, 0)));
    expectNear(trail.getElement(0, 0).position, Vec3(30, 5, 0), "in the holder's space");
}

// The render, on a system that is a child of the scene.
class PARibbonTrailRenderTest : public PARenderTest {
protected:
    using Render = PARibbonTrailRender;
};

TEST_F(PARibbonTrailRenderTest, PrepareBuildsAHolderNodeANodeAndALinkPerParticleAndTheTrail)
{
    Render* render = Render::create();
    render->setMaxChainElements(6);
    render->setRandomInitialColour(false);
    render->setInitialColour(Vec4(1, 0, 0, 1));
    // After the render come the quota, the number of particles emitted, an optional setup for each
    // particle and the parent of the system. Here no particle is emitted, so what is counted below
    // was built by prepare alone.
    PAParticleSystem3D* effect = system(render, 5, 0, {}, scene);
    Trail* trail = render->getTrail();
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(render->getChildNode(), nullptr);
    EXPECT_EQ(render->getChildNode()->getParent(), scene);
    EXPECT_EQ(render->getChildNode()->getChildrenCount(), 5);
    EXPECT_EQ(render->getAllVisualData().size(), 5u);
    // No particle has claimed a link yet, so the free list is as long as the full list.
    EXPECT_EQ(render->getFreeVisualData().size(), 5u);
    EXPECT_EQ(trail->getChainCount(), 5u);
    EXPECT_EQ(trail->getMaxElementsPerChain(), 6u);
    EXPECT_EQ(trail->getParentNode(), render->getChildNode());
    // Chain 3 is read, not chain 0, to show that the render's settings reach chains beyond the
    // first.
    EXPECT_EQ(trail->getInitialColour(3), Vec4(1, 0, 0, 1));
    EXPECT_EQ(trail->getColourChange(3), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    // A system with emitters rescales its render as it prepares: from then
    // on the render's own width applies.
    EXPECT_EQ(trail->getInitialWidth(3), 5.0f);
    EXPECT_FALSE(render->isAutoRotate());
    // The result of the search is compared with false, so this expects the render to be among the
    // system's listeners. It needs to be there to hear of particles that expire.
    EXPECT_EQ(std::find(effect->getListeners().begin(), effect->getListeners().end(), render) ==
                  effect->getListeners().end(),
              false);

    Render* random = Render::create();
    system(random, 3, 0, {}, scene);
    for (size_t chain = 0; chain < 3; ++chain) {
        // The random range leaves out 1. The alpha is not random: it is 1 on each chain.
        const Vec4& colour = random->getTrail()->getInitialColour(chain);
        EXPECT_GE(colour.x, 0.0f);
        EXPECT_LT(colour.x, 1.0f);
        EXPECT_EQ(colour.w, 1.0f);
    }

    Render* orphan = Render::create();
    // The holder is put under the system's parent, next to the system and not inside it. With no
    // parent given there is nowhere to put it, so no trail is built.
    system(orphan, 3, 0);
    EXPECT_EQ(orphan->getTrail(), nullptr) << "a system without a parent has no trail";
}

TEST_F(PARibbonTrailRenderTest, TheLengthFollowsTheDefaultHeightUntilTheFirstRescale)
{
    Render* render = Render::create();
    // The system is put together by hand and gets no emitter. Preparing it therefore does not
    // rescale the render, and the default size can still be seen.
    PAParticleSystem3D* effect = PAParticleSystem3D::create();
    scene->addChild(effect);
    effect->setDefaultHeight(30);
    effect->setRender(render);
    effect->setParticleQuota(2);
    // This rescale comes before prepare. The trail built later still uses the default size, times
    // this scale: 2 x 30 = 60 for the length and 1 x 20 = 20 for the width, although the default
    // width is set after it.
    render->handleRescale(Vec3(1, 2, 1));
    effect->setDefaultWidth(20);
    effect->prepare();
    EXPECT_EQ(render->getTrail()->getTrailLength(), 60.0f) << "scale.y x the default height";
    EXPECT_EQ(render->getTrail()->getInitialWidth(1), 20.0f) << "scale.x x the default width";
    // With the trail in place, a rescale moves to the render's own numbers: 2 x 400 = 800 and 3 x
    // 5 = 15. The default height of 30 and width of 20 no longer count.
    render->handleRescale(Vec3(3, 2, 1));
    EXPECT_EQ(render->getTrail()->getTrailLength(), 800.0f) << "then scale.y x 400";
    EXPECT_EQ(render->getTrail()->getInitialWidth(1), 15.0f) << "and scale.x x 5";

    Render* set = Render::create();
    // A length and width set by hand take precedence over both the default size and the 400 and 5
    // used above.
    set->setTrailLength(70);
    set->setTrailWidth(3);
    system(set, 2, 0, {}, scene);
    EXPECT_EQ(set->getTrail()->getTrailLength(), 70.0f);
    EXPECT_EQ(set->getTrail()->getInitialWidth(0), 3.0f);

    auto* copy = static_cast<Render*>(set->clone());
    EXPECT_EQ(copy->getTrailLength(), 70.0f);
    EXPECT_EQ(copy->getTrailWidth(), 3.0f);
    EXPECT_EQ(copy->getMaxChainElements(), set->getMaxChainElements());

    // A copy of a render whose length and width were never set follows the
    // default size as the original would.
    auto* unset = static_cast<Render*>(Render::create()->clone());
    PAParticleSystem3D* other = PAParticleSystem3D::create();
    scene->addChild(other);
    other->setDefaultHeight(30);
    other->setDefaultWidth(20);
    other->setRender(unset);
    other->setParticleQuota(2);
    other->prepare();
    ASSERT_NE(unset->getTrail(), nullptr);
    // No rescale has reached this render, so the default height and width come through unscaled.
    EXPECT_EQ(unset->getTrail()->getTrailLength(), 30.0f);
    EXPECT_EQ(unset->getTrail()->getInitialWidth(1), 20.0f);
}

TEST_F(PARibbonTrailRenderTest, LiveParticlesAreTrackedUntilTheyExpireAndAllTrailsDrawWithOneCommand)
{
    Render* render = Render::create();
    PAParticleSystem3D* effect = system(render, 4, 3, {}, scene);
    int n = 0;
    for (Particle3D* record : effect->getParticlePool().getActiveParticleList()) {
        // The particles go to x = 10, 20 and 30, so that each node can be matched to its own
        // particle after the draw.
        record->position = Vec3(10.0f * static_cast<float>(++n), 0, 0);
    }
    const std::vector<RenderCommand*> queued = draw(render, effect);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->getType(), RenderCommand::Type::MESH_COMMAND);
    EXPECT_EQ(render->getTrail()->getTrackedNodes().size(), 3u);
    EXPECT_EQ(render->getFreeVisualData().size(), 1u);
    for (Particle3D* record : effect->getParticlePool().getActiveParticleList()) {
        auto* link = static_cast<PARibbonTrailVisualData*>(static_cast<PAParticle3D*>(record)->renderData);
        ASSERT_NE(link, nullptr);
        // The draw has claimed a link for each live particle and moved the link's node to the
        // particle's position. The trails follow these nodes, not the particles.
        EXPECT_TRUE(link->isVisible());
        EXPECT_EQ(link->getNode()->getPosition3D(), record->position);
    }

    // One particle expires: its trail ends, and its record keeps the link.
    auto* first = static_cast<PAParticle3D*>(effect->getParticlePool().getActiveParticleList().front());
    // The link is fetched before the update, while the particle is still at the front of the
    // active list. Once it has expired, the list no longer leads to it.
    auto* link = static_cast<PARibbonTrailVisualData*>(first->renderData);
    // The time left is shorter than the step of 0.01 below, so the particle expires within that
    // one update.
    first->timeToLive = 0.001f;
    effect->forceUpdate(0.01f);
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(first->renderData, link);
    EXPECT_EQ(render->getTrail()->getTrackedNodes().size(), 2u);

    // Two particles are still tracked here, so the empty queue comes from the stop and not from a
    // lack of trails.
    render->handleSystemStop();
    EXPECT_TRUE(draw(render, effect).empty()) << "not visible";
}

TEST_F(PARibbonTrailRenderTest, AnOwnSizedParticlesWidthGoesToItsNodesChain)
{
    Render* render = Render::create();
    PAParticleSystem3D* effect = system(
        render, 3, 1,
        [](PAParticle3D* p) {
            p->hasOwnSize = true;
            p->width = 42;
        },
        scene);
    draw(render, effect);
    auto* particle = static_cast<PAParticle3D*>(effect->getParticlePool().getActiveParticleList().front());
    auto* link = static_cast<PARibbonTrailVisualData*>(particle->renderData);
    // The chain is looked up through the link's node, because a particle's place in the pool need
    // not match its chain number.
    const size_t chain = render->getTrail()->getChainForNode(link->getNode());
    ASSERT_NE(chain, Trail::NO_ELEMENT);
    EXPECT_EQ(render->getTrail()->getInitialWidth(chain), 42.0f);
}

TEST_F(PARibbonTrailRenderTest, UnprepareTakesEverythingDownAndRecordsForgetTheirLinks)
{
    Render* render = Render::create();
    PAParticleSystem3D* effect = system(render, 3, 2, {}, scene);
    draw(render, effect);
    Node* holder = render->getChildNode();
    // Unpreparing drops the references that keep the holder alive. The test holds one of its own
    // so that it can still look at the holder's parent and children afterwards.
    holder->retain();
    effect->unprepare();
    EXPECT_EQ(render->getTrail(), nullptr);
    EXPECT_EQ(render->getChildNode(), nullptr);
    EXPECT_EQ(holder->getParent(), nullptr);
    EXPECT_EQ(holder->getChildrenCount(), 0);
    holder->release();
    EXPECT_TRUE(effect->getListeners().empty());
    // Both lists are checked, because free records can carry links too. A pointer left behind
    // would refer to a link that went away with the render's data.
    for (const auto* list :
         {&effect->getParticlePool().getActiveParticleList(), &effect->getParticlePool().getFreeParticleList()}) {
        for (Particle3D* record : *list) {
            EXPECT_EQ(static_cast<PAParticle3D*>(record)->renderData, nullptr);
        }
    }

    // Prepared again, the records take fresh links.
    effect->prepare();
    // The records lost their links, so this covers the whole way again: emission, a fresh link for
    // each of the two particles, and tracking at the next draw.
    effect->forceEmission(emitter, 2);
    ASSERT_EQ(draw(render, effect).size(), 1u);
    EXPECT_EQ(render->getTrail()->getTrackedNodes().size(), 2u);
}

TEST_F(PARibbonTrailRenderTest, AParentThatDropsItsChildrenLeavesTheHolderToTheRender)
{
    Node* parent = Node::create();
    scene->addChild(parent);
    Render* render = Render::create();
    PAParticleSystem3D* effect = system(render, 2, 1, {}, parent);
    // The parent is about to drop its children, and the system is one of them. Without this
    // reference it could be gone before unprepare is called on it; the release at the end balances
    // it.
    effect->retain();
    draw(render, effect);
    // The holder is a child of this parent too, so it is detached along with the system. Unprepare
    // then has to take down a holder that no longer has a parent.
    parent->removeAllChildren();
    effect->unprepare();
    EXPECT_EQ(render->getChildNode(), nullptr);
    effect->release();
}

TEST_F(PARibbonTrailRenderTest, AMovingParticleDrawsItsTrailIntoTheFrame)
{
    Render* render = Render::create();
    render->setRandomInitialColour(false);
    render->setInitialColour(Vec4(0, 1, 0, 1));
    // With no colour change the older part of the trail stays as green as the head, so the pixel
    // check does not depend on how long the trail has been fading.
    render->setColourChange(Vec4(0, 0, 0, 0));
    render->setTrailWidth(60);
    // The particle moves 560 units, from x = 200 to 760. The trail has to be longer than that to
    // reach back across the middle.
    render->setTrailLength(800);
    render->setDepthTestEnabled(false);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    PAParticleSystem3D* effect = system(
        render, 1, 1, [](PAParticle3D* p) { p->position = Vec3(200, 320, 0); }, scene);
    // Without blending the trail's colour replaces what is behind it, so the pixel can be compared
    // with plain green.
    effect->setBlendFunc(BlendFunc::DISABLE);
    // This first draw starts the trail at x = 200. Without it the trail would begin at the new
    // position and have no length.
    draw(render, effect);
    auto* particle = static_cast<PAParticle3D*>(effect->getParticlePool().getActiveParticleList().front());
    particle->position = Vec3(760, 320, 0);
    // The draw moves the particle's node; the next step grows the trail.
    frame(0.02);
    frame(0.02);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::array<int, 4> middle = HeadlessGL::pixel(480, 320);
    EXPECT_GT(middle[1], 200) << "the trail crosses the middle";
    EXPECT_LT(middle[0], 50);
    // The trail is 60 wide around y = 320, so it covers about 290 to 350, and a point at y = 500
    // is well clear of it.
    const std::array<int, 4> above = HeadlessGL::pixel(480, 500);
    EXPECT_LT(above[1], 50) << "only the trail is green";
}

} // namespace
} // namespace fw::test
