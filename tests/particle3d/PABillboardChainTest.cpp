// The billboard chain on a real GL context: its rings of element slots, the
// strip vertices and indices it fills, the one command it queues for every
// chain, its texture looked up in the cache at each draw, and what reaches
// the frame buffer.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "PARenderTestSupport.h"
#include "PATestSupport.h"
#include "extensions/Particle3D/PA/renderers/PABillboardChain.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "platform/Image.h"
#include "renderer/MeshCommand.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

using Chain = PABillboardChain;
using Element = PABillboardChain::ChainElement;

// The defaults put an element 10 units down the z axis from an eye at the origin, so the line
// between them has a length to work with. Tests mostly vary x alone and read it back to tell which
// element sits where in a ring.
Element at(float x, float y = 0.0f, float z = -10.0f, float width = 2.0f, float texCoord = 0.0f,
           const Vec4& color = Vec4(1, 0, 0, 1))
{
    return Element(Vec3(x, y, z), width, texCoord, color, Quaternion());
}

using pa_test::expectNear;

// The renderer, scene and frame buffer come from PARenderTest; what is added here is a way to draw
// one chain by itself, without running a whole frame.
class PABillboardChainTest : public PARenderTest {
protected:
    // Draws the chain alone into an emptied queue; the commands it queued.
    std::vector<RenderCommand*> draw(Chain& chain, ParticleSystem3D* system = nullptr)
    {
        // Without this a second draw in the same test would also count the commands of the first,
        // and the checks for exactly one command would fail. The system is optional: with null
        // there is none to take a blend from.
        director->getRenderer()->clean();
        chain.render(director->getRenderer(), Mat4::IDENTITY, system);
        return queuedCommands();
    }
};

// In a ring of 20 the head after n pushes is -n modulo 20: 3 pushes give 17, 21 give 19 and 45
// give 15. The tail stays at 19 until the ring is full, then sits one slot behind the head, as 15
// and 14 do after 45 pushes.
TEST_F(PABillboardChainTest, NewElementsGoInAtTheHeadWhichMovesBackwardsThroughTheRing)
{
    const struct {
        int pushes;
        size_t head;
        size_t tail;
        size_t count;
        float newest;
        float oldest;
    } cases[] = {
        {1, 19, 19, 1, 1, 1},
        // Slots 19, 18, 17: the newest in 17, the oldest (the tail) in 19.
        {3, 17, 19, 3, 3, 1},
        {20, 0, 19, 20, 20, 1},
        // A full ring drops its oldest element.
        {21, 19, 18, 20, 21, 2},
        {45, 15, 14, 20, 45, 26},
    };
    // The x of each element is its push number, so after 45 pushes into 20 slots the survivors are
    // 26 to 45.
    for (const auto& c : cases) {
        Chain chain("chain", "", 20, 1);
        for (int i = 1; i <= c.pushes; ++i) {
            chain.pushElement(0, at(static_cast<float>(i)));
        }
        const std::string what = std::to_string(c.pushes) + " pushes";
        EXPECT_EQ(chain.getSegment(0).head, c.head) << what;
        EXPECT_EQ(chain.getSegment(0).tail, c.tail) << what;
        EXPECT_EQ(chain.getElementCount(0), c.count) << what;
        // Elements are numbered by age and not by slot: 0 is the newest, at the head, and count -
        // 1 is the oldest, at the tail.
        EXPECT_EQ(chain.getElement(0, 0).position.x, c.newest) << what;
        EXPECT_EQ(chain.getElement(0, c.count - 1).position.x, c.oldest) << what;
    }
}

// Works on chain 1 of two while chain 0 stays empty, so a pop or push that reached the wrong slots
// would show in the other chain's count.
TEST_F(PABillboardChainTest, PoppingDropsTheOldestAndClearingEmptiesTheChain)
{
    Chain chain("chain", "", 4, 2);
    EXPECT_EQ(chain.getElementCount(0), 0u) << "an empty chain counts nothing";
    for (int i = 1; i <= 3; ++i) {
        chain.pushElement(1, at(static_cast<float>(i)));
    }
    // Takes away x 1, the first one pushed, which leaves 3 and 2 in that order.
    chain.popElement(1);
    EXPECT_EQ(chain.getElementCount(1), 2u);
    EXPECT_EQ(chain.getElement(1, 1).position.x, 2.0f);
    EXPECT_EQ(chain.getElementCount(0), 0u) << "chains keep to their own slots";
    chain.popElement(1);
    chain.popElement(1);
    // An emptied chain needs its own marker, because an equal head and tail already means one
    // element.
    EXPECT_EQ(chain.getSegment(1).head, Chain::NO_ELEMENT);
    // Popping a chain that is already empty has to leave it empty and not move the tail on through
    // unused slots.
    chain.popElement(1);
    EXPECT_EQ(chain.getElementCount(1), 0u);

    chain.pushElement(0, at(1));
    chain.clearAllChains();
    EXPECT_EQ(chain.getSegment(0).tail, Chain::NO_ELEMENT);
}

// With two chains the valid numbers are 0 and 1. Calls with higher numbers are ignored when they
// write, count 0 when they count, and return a default element when they read.
TEST_F(PABillboardChainTest, ChainNumbersOutOfRangeAndChainsWithoutSlotsTakeNothing)
{
    Chain chain("chain", "", 4, 2);
    chain.pushElement(2, at(1));
    chain.setElement(7, 0, at(1));
    chain.popElement(9);
    chain.clearChain(9);
    EXPECT_EQ(chain.getElementCount(2), 0u);
    EXPECT_EQ(chain.getElement(5, 0).width, 0.0f) << "a default element";

    // With no slots there is no ring to wrap around in, so a push must drop its element before it
    // works out a slot.
    chain.setMaxElementsPerChain(0);
    chain.pushElement(0, at(1));
    EXPECT_EQ(chain.getElementCount(0), 0u);
    EXPECT_TRUE(draw(chain).empty()) << "no slots draw nothing";
}

// Each slot has two vertices and a 16-bit index reaches 65536 of them, so 32768 slots is the
// limit. 20 x 1638 is 32760 and fits, 20 x 1639 is 32780 and does not, and 64 x 512 meets the
// limit exactly.
TEST_F(PABillboardChainTest, SlotsStayWithinWhatSixteenBitVertexNumbersReach)
{
    const struct {
        size_t elements;
        size_t chains;
        size_t keptElements;
        size_t keptChains;
    } cases[] = {
        {20, 1638, 20, 1638},
        // 20 x 1639 slots would need vertex numbers past 65535.
        {20, 5000, 20, 1638},
        {64, 512, 64, 512},
        {100000, 1, 32768, 1},
    };
    for (const auto& c : cases) {
        Chain chain("chain", "", 20, 1);
        // The order decides which number gives way. Elements are set while there is one chain, so
        // only 100000 is cut at this step; the chain count is then cut to fit the elements already
        // granted, which turns 5000 into 1638.
        chain.setMaxElementsPerChain(c.elements);
        chain.setChainCount(c.chains);
        const std::string what = std::to_string(c.elements) + " x " + std::to_string(c.chains);
        EXPECT_EQ(chain.getMaxElementsPerChain(), c.keptElements) << what;
        EXPECT_EQ(chain.getChainCount(), c.keptChains) << what;
        EXPECT_LE(chain.getMaxElementsPerChain() * chain.getChainCount(), Chain::MAX_SLOTS) << what;
    }

    // The last chain's last slot draws with the highest vertex numbers.
    Chain chain("chain", "", 20, 1638);
    // Chain 1637 starts at slot 1637 x 20 = 32740, and its first element goes into the last of its
    // slots, 32759. That slot's vertices are 65518 and 65519, the highest number expected below.
    chain.pushElement(1637, at(0));
    chain.pushElement(1637, at(1));
    draw(chain);
    uint16_t highest = 0;
    for (uint16_t index : chain.getIndices()) {
        highest = std::max(highest, index);
    }
    EXPECT_EQ(highest, 1638 * 20 * 2 - 1);
    EXPECT_EQ(chain.getVertices().size(), 1638u * 20 * 2);
}

// A quad spans two neighbouring elements, so a lone element has nothing to join to. The index
// array has a fixed size of six per slot, 20 x 6 = 120, and entries not in use stay 0.
TEST_F(PABillboardChainTest, OneElementDrawsNothingTwoDrawOneQuad)
{
    Chain chain("chain", "", 20, 1);
    chain.pushElement(0, at(0));
    ASSERT_EQ(draw(chain).size(), 1u) << "the command covers the whole index array";
    EXPECT_EQ(chain.getIndices(), std::vector<uint16_t>(120, 0)) << "only degenerate triangles";

    chain.pushElement(0, at(10));
    const std::vector<RenderCommand*> queued = draw(chain);
    ASSERT_EQ(queued.size(), 1u);
    // The newest element is in slot 18, the older in slot 19.
    std::vector<uint16_t> expected(120, 0);
    // Slot s owns vertices 2s and 2s + 1, so slot 18 has 36 and 37 and slot 19 has 38 and 39. The
    // two triangles share the edge from 37 to 38.
    const uint16_t first[] = {36, 37, 38, 37, 39, 38};
    std::copy(std::begin(first), std::end(first), expected.begin());
    EXPECT_EQ(chain.getIndices(), expected);
    const auto* mesh = static_cast<const MeshCommand*>(queued[0]);
    // The count covers the unused zeros too: it follows from the number of slots and not from how
    // many elements are live.
    EXPECT_EQ(mesh->getIndexCount(), 120);
    EXPECT_EQ(mesh->getIndexFormat(), static_cast<GLenum>(GL_UNSIGNED_SHORT));
    EXPECT_TRUE(mesh->isTransparent());
    EXPECT_TRUE(mesh->is3D());
}

TEST_F(PABillboardChainTest, EachElementSpreadsAcrossTheStripPerpendicularToTheChainAndTheEye)
{
    // No camera visits: the eye is at the origin, the chain runs along +x
    // at z = -10, so the strip spreads along y.
    Chain chain("chain", "", 4, 1);
    // Half of each width goes to either side of the element, so widths 2, 4 and 6 reach 1, 2 and 3
    // units along y. The even vertex of a slot is the minus side and the odd one the plus side.
    chain.pushElement(0, at(0, 0, -10, 2, 0, Vec4(0, 1, 0, 0.5f)));
    chain.pushElement(0, at(10, 0, -10, 4, 0, Vec4(0, 1, 0, 0.5f)));
    chain.pushElement(0, at(20, 0, -10, 6, 0, Vec4(0, 1, 0, 0.5f)));
    draw(chain);
    const std::vector<ParticleVertex>& v = chain.getVertices();
    ASSERT_EQ(v.size(), 8u);
    // Slots 3 (oldest), 2, 1 (newest); slot 0 is unused and at the origin.
    // The chain runs from the newest element to the oldest (towards -x).
    expectNear(v[6].position, Vec3(0, -1, -10), "tail, minus side");
    expectNear(v[7].position, Vec3(0, 1, -10), "tail, plus side");
    expectNear(v[4].position, Vec3(10, -2, -10), "middle, minus side");
    expectNear(v[3].position, Vec3(20, 3, -10), "head, plus side");
    expectNear(v[0].position, Vec3(0, 0, 0), "unused slot");
    EXPECT_EQ(v[4].color, Vec4(0, 1, 0, 0.5f));
    EXPECT_EQ(v[0].color, Vec4(1, 1, 1, 1)) << "an unused slot is the default vertex";

    // No element is pushed between the two draws, so the white must come from the vertices being
    // filled again: the elements still hold green.
    chain.setUseVertexColours(false);
    draw(chain);
    EXPECT_EQ(chain.getVertices()[4].color, Vec4(1, 1, 1, 1)) << "without vertex colours the strip is white";
}

// The element's own coordinate goes into the axis named by the direction, and the other axis takes
// the range's first value on the minus side and its second on the plus side.
TEST_F(PABillboardChainTest, TextureCoordinatesRunAlongTheChainAndTheRangeAcrossIt)
{
    const struct {
        Chain::TexCoordDirection direction;
        Vec2 minus;
        Vec2 plus;
    } cases[] = {
        {Chain::TCD_V, {0.0f, 0.3f}, {1.0f, 0.3f}},
        {Chain::TCD_U, {0.3f, 0.0f}, {0.3f, 1.0f}},
    };
    for (const auto& c : cases) {
        Chain chain("chain", "", 2, 1);
        chain.setTexCoordDirection(c.direction);
        chain.setOtherTexCoordRange(0, 1);
        // In a ring of two this one lands in slot 1 and the next in slot 0, so vertices 0 and 1
        // belong to the element with coordinate 0.3.
        chain.pushElement(0, at(0, 0, -10, 2, 0.7f));
        chain.pushElement(0, at(5, 0, -10, 2, 0.3f));
        draw(chain);
        // The newest element, coordinate 0.3, is in slot 0.
        const std::vector<ParticleVertex>& v = chain.getVertices();
        const std::string what = c.direction == Chain::TCD_V ? "TCD_V" : "TCD_U";
        EXPECT_EQ(v[0].texCoord, c.minus) << what;
        EXPECT_EQ(v[1].texCoord, c.plus) << what;
    }

    Chain plain("chain", "", 2, 1, false);
    plain.pushElement(0, at(0, 0, -10, 2, 0.7f));
    plain.pushElement(0, at(5, 0, -10, 2, 0.3f));
    draw(plain);
    EXPECT_EQ(plain.getVertices()[0].texCoord, Vec2(0, 0)) << "texture coordinates off";
}

// An emptied chain keeps its old indices, which would go on drawing the old strip if the vertices
// they name kept their positions. With every one of those at the origin the triangles have no
// area.
TEST_F(PABillboardChainTest, AfterClearingLeftoverIndicesPointAtVerticesResetToTheOrigin)
{
    Chain chain("chain", "", 4, 1);
    chain.pushElement(0, at(3));
    chain.pushElement(0, at(6));
    draw(chain);
    // Held as a copy, so that a change made by the second draw would show up in the comparison.
    const std::vector<uint16_t> before = chain.getIndices();
    chain.clearChain(0);
    ASSERT_EQ(draw(chain).size(), 1u);
    EXPECT_EQ(chain.getIndices(), before) << "nothing rewrites the indices";
    for (uint16_t index : chain.getIndices()) {
        expectNear(chain.getVertices()[index].position, Vec3(0, 0, 0), "index " + std::to_string(index));
    }
}

// Four chains of three slots share one mesh of 3 x 4 x 6 = 72 indices. Drawing twice shows that
// neither the commands nor the index count grow from frame to frame.
TEST_F(PABillboardChainTest, AllChainsDrawWithOneCommandTakingTheSystemsBlend)
{
    Chain chain("chain", "", 3, 4);
    for (size_t c = 0; c < 4; ++c) {
        chain.pushElement(c, at(0, static_cast<float>(c)));
        chain.pushElement(c, at(5, static_cast<float>(c)));
    }
    PAParticleSystem3D* system = PAParticleSystem3D::create();
    system->setBlendFunc(BlendFunc::ADDITIVE);
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        const std::vector<RenderCommand*> queued = draw(chain, system);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(static_cast<const MeshCommand*>(queued[0])->getIndexCount(), 3 * 4 * 6);
    }
    // The chain has no blend set on it here: the additive one can only have come from the system
    // handed to render.
    EXPECT_EQ(chain.getMeshStateBlock()->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_TRUE(chain.getMeshStateBlock()->isCullFace());
    EXPECT_TRUE(chain.getMeshStateBlock()->isDepthTest());
    // Both setters reach the state block at once, with no draw in between.
    chain.setDepthTestEnabled(false);
    chain.setDepthWriteEnabled(true);
    EXPECT_FALSE(chain.getMeshStateBlock()->isDepthTest());
    EXPECT_TRUE(chain.getMeshStateBlock()->isDepthWrite());

    Chain none("chain", "", 3, 0);
    EXPECT_TRUE(draw(none).empty()) << "no chains, no command";
}

// The chain keeps the texture's name and asks the cache again at each draw, so a texture added or
// removed later is picked up without telling the chain.
TEST_F(PABillboardChainTest, TheTextureIsLookedUpInTheCacheAtEachDraw)
{
    Chain chain("chain", "chain-white.png", 2, 1);
    EXPECT_EQ(chain.getTexture(), nullptr) << "a file that cannot be loaded: colour only";
    chain.pushElement(0, at(0));
    chain.pushElement(0, at(5));
    std::vector<RenderCommand*> queued = draw(chain);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(static_cast<const MeshCommand*>(queued[0])->getTextureID(), 0u);

    // Once the cache holds a texture of that name the chain draws with it.
    TextureCache* cache = director->getTextureCache();
    // Plain white in 4 x 4 pixels of four bytes each. The reference from new belongs to the test,
    // which gives it up once the cache has made its texture.
    auto* image = new Image();
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(white.data(), static_cast<ssize_t>(white.size()), 4, 4, 8));
    Texture2D* texture = cache->addImage(image, "chain-white.png");
    image->release();
    ASSERT_NE(texture, nullptr);
    queued = draw(chain);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(static_cast<const MeshCommand*>(queued[0])->getTextureID(), texture->getName());
    EXPECT_EQ(chain.getTexture(), texture);

    // A pointer kept from the draw before would still give the old texture name here, so this
    // catches a chain that skips the lookup.
    cache->removeTextureForKey("chain-white.png");
    queued = draw(chain);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(static_cast<const MeshCommand*>(queued[0])->getTextureID(), 0u) << "gone from the cache: colour only";
    EXPECT_EQ(chain.getTexture(), nullptr);
}

// The strip runs from x 200 to 760 at y 320, and its width of 100 covers y 270 to 370. The pixel
// at (480, 320) is therefore inside and the one at (480, 500) well above it.
TEST_F(PABillboardChainTest, AStripDrawsItsColourIntoTheFrame)
{
    // A strip across the middle of the screen, 100 units wide, in the
    // default camera's world space, drawn by a node of the scene.
    struct ChainNode : Node {
        Chain chain{"chain", "", 2, 1};
        void draw(Renderer* renderer, const Mat4& transform, uint32_t) override
        {
            // Queues the chain during the scene's own visit, so the camera and the frame's other
            // steps are the real ones and not those of the fixture's draw.
            chain.render(renderer, transform, system);
        }
        PAParticleSystem3D* system = nullptr;
    };
    auto* node = new ChainNode();
    node->init();
    node->autorelease();
    node->system = PAParticleSystem3D::create();
    // The node holds the system by a plain pointer, so this reference keeps it alive through the
    // frame; the release at the end of the test balances it.
    node->system->retain();
    // Blending and depth testing are both off, so the pixels show the strip's own colour whatever
    // the background or the depth buffer holds.
    node->system->setBlendFunc(BlendFunc::DISABLE);
    node->chain.setDepthTestEnabled(false);
    node->chain.pushElement(0, at(200, 320, 0, 100, 0, Vec4(0, 0, 1, 1)));
    node->chain.pushElement(0, at(760, 320, 0, 100, 0, Vec4(0, 0, 1, 1)));
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    scene->addChild(node);
    frame(0.02);
    // Pixels are read from the bound frame buffer, so the test's own is bound again after the
    // frame has run.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const std::array<int, 4> centre = HeadlessGL::pixel(480, 320);
    EXPECT_GT(centre[2], 200);
    EXPECT_LT(centre[0], 50);
    const std::array<int, 4> above = HeadlessGL::pixel(480, 500);
    EXPECT_LT(above[2], 50) << "only the strip is blue";
    node->system->release();
}

} // namespace
} // namespace fw::test
