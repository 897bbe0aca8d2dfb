// The sprite batch node: atlas growth, atlas order kept equal to drawing order
// through adds, removals and reorders, one command per frame, quads rewritten
// only for dirty sprites, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "platform/Image.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

// A strip of kCells square cells of 8 x 8 pixels; a sprite showing cell i
// has left texture coordinate i / kCells, which identifies its quad.
constexpr int kCells = 16;

// Fills the 128 x 8 strip with opaque white, so cells can be told apart by texture coordinates but
// not by colour. Returns null when the texture can't be made from the image, which SetUp turns
// into a failed assertion.
Texture2D* makeStrip()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(kCells) * 8 * 8 * 4, 255);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kCells * 8, 8, 8, true);
    auto* texture = new Texture2D();
    const bool ok = texture->initWithImage(image, PixelFormat::RGBA8888);
    image->release();
    // Autoreleased before the result is looked at, so a texture that failed to initialise is freed
    // by the pool as well.
    texture->autorelease();
    return ok ? texture : nullptr;
}

// Gets the cell number back from the quad's left edge: cell 3 starts at pixel 24 of 128, so u is
// 0.1875, and 0.1875 * 16 = 3. Rounding matters because a u slightly below the exact value would
// be cut down to the cell before by a plain cast.
int cellOf(const V3F_C4B_T2F_Quad& quad)
{
    return static_cast<int>(std::lround(quad.tl.texCoords.u * kCells));
}

// Exposes the reorder flag.
class ProbeBatch : public SpriteBatchNode {
public:
    static ProbeBatch* make(Texture2D* texture, ssize_t capacity = 29)
    {
        auto* batch = new ProbeBatch();
        // The batch goes to the pool before it is initialised, so returning null after a failed
        // initWithTexture leaks nothing.
        batch->autorelease();
        return batch->initWithTexture(texture, capacity) ? batch : nullptr;
    }
    bool reorderDirty() const { return _reorderChildDirty; }
};

// Gives each test a strip texture, an empty batch and a renderer of its own. Nothing draws by
// itself: a test visits the batch, looks at the atlas or the queue, and cleans the renderer before
// it counts again.
class SpriteBatchNodeTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        // A skip raised in the base SetUp ends that function but not this one. Returning here
        // leaves texture and batch null and makes no texture for a test that won't run.
        if (IsSkipped()) {
            return;
        }
        texture = makeStrip();
        ASSERT_NE(texture, nullptr);
        // Asking for a capacity of 0 yields an atlas of 29 quads, which the growth test takes as
        // its starting point.
        batch = ProbeBatch::make(texture, 0);
        ASSERT_NE(batch, nullptr);
    }
    void TearDown() override
    {
        // Drops the queued commands while the director still stands, so the renderer holds none of
        // them during the teardown that follows.
        renderer.clean();
        GLDirectorTest::TearDown();
    }

    // Cell i starts at x = 8 * i, so cell(9) covers pixels 72 to 79; i must stay in 0..15. A null
    // sprite is reported but doesn't stop the test, since this is an EXPECT.
    Sprite* cell(int i)
    {
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(static_cast<float>(i * 8), 0, 8, 8), false);
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }
    // The reference points into the atlas's own array. Use it at once and don't keep it across an
    // add that may grow the atlas. The index isn't checked.
    const V3F_C4B_T2F_Quad& atlasQuad(ssize_t i) { return batch->getTextureAtlas()->getQuads()[i]; }
    // The cells of the atlas's quads in atlas order.
    std::vector<int> atlasCells()
    {
        std::vector<int> cells;
        // Stops at the number of quads in use, not at the capacity, because the slots beyond hold
        // no sprite's quad.
        for (ssize_t i = 0; i < batch->getTextureAtlas()->getTotalQuads(); ++i) {
            cells.push_back(cellOf(atlasQuad(i)));
        }
        return cells;
    }
    // Checks that a sprite's place in the descendants list equals its atlas index. Tests pair it
    // with atlasCells(), which shows that the quads themselves moved too, and not just the numbers
    // stored in the sprites.
    void expectIndicesInOrder()
    {
        const std::vector<Sprite*>& descendants = batch->getDescendants();
        for (size_t i = 0; i < descendants.size(); ++i) {
            EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<ssize_t>(i));
        }
    }
    // Counts what was queued since the last renderer.clean(), so a test that visits twice must
    // clean in between.
    size_t queued() { return renderer.getRenderQueue(0).size(); }
    // The identity transform keeps the expected vertices in the batch's own space, and flags of 0
    // report no change from above, so rewrites come from the sprites' own dirty marks.
    void visitBatch() { batch->visit(&renderer, Mat4::IDENTITY, 0); }

    Texture2D* texture = nullptr;
    ProbeBatch* batch = nullptr;
    Renderer renderer;
};

// The capacities fit (capacity + 1) * 4 / 3 in whole numbers: 30 * 4 / 3 = 40, 41 * 4 / 3 = 54 and
// 55 * 4 / 3 = 73.
TEST_F(SpriteBatchNodeTest, AtlasGrowsByAThirdWhenFull)
{
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // Capacity after n sprites: 29 -> 40 -> 54 -> 73.
    const struct {
        int sprites;
        ssize_t capacity;
    } steps[] = {{29, 29}, {30, 40}, {40, 40}, {41, 54}, {54, 54}, {55, 73}};
    int added = 0;
    // The counts are running totals, so each step adds just the difference. They sit on both sides
    // of each growth: 29 sprites fill the atlas, the 30th forces 40, and 40 sprites still fit.
    for (const auto& step : steps) {
        while (added < step.sprites) {
            // There are more sprites than cells, so the cell number wraps round after 15.
            batch->addChild(cell(added % kCells));
            ++added;
        }
        EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), step.capacity) << step.sprites << " sprites";
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), step.sprites);
    }
    EXPECT_EQ(batch->getDescendants().size(), 55u);
    expectIndicesInOrder();

    // Reserving never shrinks here: 50 is below 73 and changes nothing, while 100 is taken exactly
    // and not rounded up by a third.
    batch->reserveCapacity(50);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 73);
    batch->reserveCapacity(100);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 100);
}

TEST_F(SpriteBatchNodeTest, RemovingAMiddleSpriteShiftsTheLaterOnesDown)
{
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 5; ++i) {
        sprites.push_back(cell(i));
        batch->addChild(sprites.back());
    }
    // Sprite 3 carries a child: it leaves the atlas with its parent.
    Sprite* child = cell(9);
    // The parent is already in the batch, so this alone gives the child a quad. No sort has run
    // yet, which is why cell 9 stands at the end, after cell 4, and not right behind its parent.
    sprites[3]->addChild(child);
    ASSERT_EQ(atlasCells(), (std::vector<int>{0, 1, 2, 3, 4, 9}));

    // Taking out index 2 moves three quads down by one: cell 3 goes to 2, cell 4 to 3 and cell 9
    // to 4.
    batch->removeChild(sprites[2], true);
    EXPECT_EQ(atlasCells(), (std::vector<int>{0, 1, 3, 4, 9}));
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{sprites[0], sprites[1], sprites[3], sprites[4], child}));
    expectIndicesInOrder();
    EXPECT_EQ(sprites[2]->getBatchNode(), nullptr);
    // -1 is the index of a sprite without a quad. Together with the cleared batch and the QUAD
    // mode it shows that nothing of the batch is left on the removed sprite.
    EXPECT_EQ(sprites[2]->getAtlasIndex(), -1);
    EXPECT_EQ(sprites[2]->getRenderMode(), SpriteRenderMode::QUAD);

    // The two quads that leave aren't neighbours: the parent is at index 2 and its child at 4,
    // with cell 4 between them. Removing them as one run would take the wrong quad.
    batch->removeChild(sprites[3], true);
    EXPECT_EQ(atlasCells(), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(child->getBatchNode(), nullptr);
    expectIndicesInOrder();
}

TEST_F(SpriteBatchNodeTest, SortingPutsTheAtlasInDrawingOrder)
{
    std::vector<Sprite*> s;
    for (int i = 0; i < 4; ++i) {
        s.push_back(cell(i));
        batch->addChild(s.back());
    }
    // Adding a child raises the reorder flag too. Sorting first clears it, so the flag seen below
    // comes from reorderChild.
    batch->sortAllChildren();
    batch->reorderChild(s[3], -1);
    batch->reorderChild(s[0], 2);
    EXPECT_TRUE(batch->reorderDirty());
    // The Z values are now -1 for s[3], 0 for s[1] and s[2], and 2 for s[0]. The two equal ones
    // keep the order in which they were added.
    batch->sortAllChildren();

    EXPECT_FALSE(batch->reorderDirty());
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{s[3], s[1], s[2], s[0]}));
    EXPECT_EQ(atlasCells(), (std::vector<int>{3, 1, 2, 0}));
    expectIndicesInOrder();
}

TEST_F(SpriteBatchNodeTest, ChildrenBehindAParentComeBeforeItInTheAtlas)
{
    // p has children of Z -1 and +1, and a sibling q after it.
    Sprite* p = cell(0);
    Sprite* behind = cell(1);
    Sprite* front = cell(2);
    Sprite* q = cell(3);
    // The front child is added first and the subtree is built before p joins the batch, so the
    // expected order can't come from the order of adding: it has to come from Z, with the whole
    // subtree taken in at once.
    p->addChild(front, 1);
    p->addChild(behind, -1);
    batch->addChild(p);
    batch->addChild(q);

    batch->sortAllChildren();
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{behind, p, front, q}));
    EXPECT_EQ(atlasCells(), (std::vector<int>{1, 0, 2, 3}));
    expectIndicesInOrder();

    // The index helpers agree with that order.
    EXPECT_EQ(batch->highestAtlasIndexInChild(p), 2);
    // The range of p covers its children: it runs from 0 (behind) to 2 (front), although p itself
    // sits at 1.
    EXPECT_EQ(batch->lowestAtlasIndexInChild(p), 0);
    EXPECT_EQ(batch->highestAtlasIndexInChild(q), 3);
    // A sibling starts one past the highest index in the subtree before it: 2 + 1 = 3.
    EXPECT_EQ(batch->atlasIndexForChild(q, 0), 3);
    EXPECT_EQ(batch->atlasIndexForChild(p, 0), 0);
    // For a first child with negative Z the answer is the parent's present index, 1, and not the 0
    // that the child already holds.
    EXPECT_EQ(batch->atlasIndexForChild(behind, -1), 1);
    // The sibling before it has negative Z, so front is placed straight after the parent: 1 + 1 =
    // 2.
    EXPECT_EQ(batch->atlasIndexForChild(front, 1), 2);

    for (Sprite* sprite : {behind, p, front, q}) {
        // Wipes the indices, so the check after the rebuild can't pass on values left from the
        // sort.
        sprite->setAtlasIndex(-1);
    }
    // Returns the next free index: counting starts at 0 and four sprites take 0 to 3. The batch
    // itself takes none.
    EXPECT_EQ(batch->rebuildIndexInOrder(batch, 0), 4);
    expectIndicesInOrder();
}

TEST_F(SpriteBatchNodeTest, ReorderingToTheSameZChangesNothing)
{
    Sprite* s = cell(0);
    batch->addChild(s, 3);
    EXPECT_TRUE(batch->reorderDirty());
    // The flag must be down before the comparison below, or it would still be up from addChild
    // whatever reorderChild did.
    batch->sortAllChildren();
    ASSERT_FALSE(batch->reorderDirty());

    batch->reorderChild(s, 3);
    EXPECT_FALSE(batch->reorderDirty());
    batch->reorderChild(s, 4);
    EXPECT_TRUE(batch->reorderDirty());
}

TEST_F(SpriteBatchNodeTest, OneCommandPerFrameAndNoneWhenEmpty)
{
    visitBatch();
    EXPECT_EQ(queued(), 0u);

    Sprite* parent = cell(0);
    batch->addChild(parent);
    parent->addChild(cell(1));
    batch->addChild(cell(2));
    // Three sprites, one of them nested, share a single command because the batch queues its atlas
    // and not its sprites.
    visitBatch();
    ASSERT_EQ(queued(), 1u);
    // A global Z of 0 files the command in this sub-queue. The size asserted above guarantees that
    // entry 0 exists.
    const RenderCommand* command = renderer.getRenderQueue(0).getSubQueue(RenderQueue::GLOBALZ_ZERO).at(0);
    EXPECT_EQ(command->getType(), RenderCommand::Type::BATCH_COMMAND);
    EXPECT_EQ(static_cast<const BatchCommand*>(command)->getTextureAtlas(), batch->getTextureAtlas());

    // Without this the command of the earlier frame would still be counted, and the hidden batch
    // would seem to have drawn.
    renderer.clean();
    batch->setVisible(false);
    visitBatch();
    EXPECT_EQ(queued(), 0u);
}

TEST_F(SpriteBatchNodeTest, OnlyDirtySpritesRewriteTheirQuads)
{
    std::vector<Sprite*> s;
    for (int i = 0; i < 3; ++i) {
        s.push_back(cell(i));
        s.back()->setPosition(Vec2(10.0f * static_cast<float>(i), 0));
        batch->addChild(s.back());
    }
    // The first visit writes every quad. Sprite 2 stands at (20, 0), so its lower-left corner is
    // (20 - 4, 0 - 4).
    visitBatch();
    // An 8 x 8 sprite anchored at its centre.
    EXPECT_EQ(atlasQuad(2).bl.vertices, Vec3(16, -4, 0));

    // Marks that only a rewrite would erase.
    for (ssize_t i = 0; i < 3; ++i) {
        // Writes straight into the atlas and so leaves the sprites unmarked: a quad the next visit
        // skips keeps -999.
        batch->getTextureAtlas()->getQuads()[i].bl.vertices = Vec3(-999, -999, 0);
    }
    s[1]->setPosition(Vec2(30, 40));
    renderer.clean();
    visitBatch();
    EXPECT_EQ(atlasQuad(0).bl.vertices, Vec3(-999, -999, 0));
    EXPECT_EQ(atlasQuad(2).bl.vertices, Vec3(-999, -999, 0));
    // Position (30, 40) less and plus half the size of 8 gives corners (26, 36) and (34, 44).
    EXPECT_EQ(atlasQuad(1).bl.vertices, Vec3(26, 36, 0));
    EXPECT_EQ(atlasQuad(1).tr.vertices, Vec3(34, 44, 0));
}

TEST_F(SpriteBatchNodeTest, EveryPlacementSetterMarksABatchedSpriteAndItsChildren)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything and must
        // work on the sprite they are given.
        void (*set)(Sprite*);
    };
    // Each setter given the value the sprite already has: the sprite is
    // marked all the same.
    const Case cases[] = {
        {"setScaleX", [](Sprite* s) { s->setScaleX(s->getScaleX()); }},
        {"setScaleY", [](Sprite* s) { s->setScaleY(s->getScaleY()); }},
        {"setScale", [](Sprite* s) { s->setScale(1.0f); }},
        {"setScale(x, y)", [](Sprite* s) { s->setScale(1.0f, 1.0f); }},
        {"setPosition", [](Sprite* s) { s->setPosition(s->getPosition()); }},
        {"setPosition(x, y)", [](Sprite* s) { s->setPosition(s->getPositionX(), s->getPositionY()); }},
        {"setPositionX", [](Sprite* s) { s->setPositionX(s->getPositionX()); }},
        {"setPositionZ", [](Sprite* s) { s->setPositionZ(s->getPositionZ()); }},
        {"setSkewX", [](Sprite* s) { s->setSkewX(s->getSkewX()); }},
        {"setSkewY", [](Sprite* s) { s->setSkewY(s->getSkewY()); }},
        {"setAnchorPoint", [](Sprite* s) { s->setAnchorPoint(s->getAnchorPoint()); }},
        {"setVisible", [](Sprite* s) { s->setVisible(s->isVisible()); }},
        {"setRotation", [](Sprite* s) { s->setRotation(s->getRotation()); }},
        {"setRotationSkewX", [](Sprite* s) { s->setRotationSkewX(s->getRotationSkewX()); }},
        {"setRotationSkewY", [](Sprite* s) { s->setRotationSkewY(s->getRotationSkewY()); }},
    };
    Sprite* parent = cell(0);
    Sprite* child = cell(1);
    parent->addChild(child);
    batch->addChild(parent);
    for (const Case& c : cases) {
        // Visiting clears the marks of the case before. Without it, each case after the first
        // would pass even if its setter marked nothing.
        visitBatch();
        renderer.clean();
        ASSERT_FALSE(parent->isDirty()) << c.name;
        ASSERT_FALSE(child->isDirty()) << c.name;
        // Only the parent is touched. The child must be marked as well, since its quad is worked
        // out through the parent's placement.
        c.set(parent);
        EXPECT_TRUE(parent->isDirty()) << c.name;
        EXPECT_TRUE(child->isDirty()) << c.name;
    }
    // A change that is no placement leaves the quads alone.
    visitBatch();
    renderer.clean();
    // A new Z changes the order in the batch, which sorting deals with, but not where the corners
    // of the quad lie.
    parent->setLocalZOrder(3);
    parent->setName("moved?");
    EXPECT_FALSE(parent->isDirty());
}

TEST_F(SpriteBatchNodeTest, NestedSpritesArePlacedInTheBatchSpace)
{
    Sprite* parent = cell(0);
    parent->setPosition(Vec2(100, 50));
    Sprite* child = cell(1);
    child->setPosition(Vec2(10, 0));
    parent->addChild(child);
    batch->addChild(parent);
    // The atlas knows no nesting, so the child's vertices must already include the parent's
    // offset: (96 + 6, 46 - 4) = (102, 42).
    visitBatch();
    // The parent's lower-left corner is (96, 46); the child's is (6, -4)
    // inside the parent.
    EXPECT_EQ(atlasQuad(child->getAtlasIndex()).bl.vertices, Vec3(102, 42, 0));

    // Hiding the parent collapses both quads.
    parent->setVisible(false);
    renderer.clean();
    visitBatch();
    // Hidden sprites keep their slots, so the indices still hold and the quads shrink to a point.
    // The child collapses although its own visible flag was never changed.
    EXPECT_EQ(atlasQuad(parent->getAtlasIndex()).tr.vertices, Vec3(0, 0, 0));
    EXPECT_EQ(atlasQuad(child->getAtlasIndex()).tr.vertices, Vec3(0, 0, 0));
}

TEST_F(SpriteBatchNodeTest, RefusesWhatHasNoPlaceInTheAtlas)
{
    LogCapture logs;
    batch->addChild(Node::create());
    EXPECT_EQ(batch->getChildrenCount(), 0);
    // Must be an ASSERT: calling back() on an empty list is undefined.
    ASSERT_FALSE(LogCapture::lines().empty());
    EXPECT_NE(LogCapture::lines().back().find("only sprites"), std::string::npos);

    Sprite* kept = cell(0);
    batch->addChild(kept);
    // A sprite that already has a parent is refused by the tree, and so gets
    // no quad either.
    Node* elsewhere = Node::create();
    Sprite* taken = cell(1);
    elsewhere->addChild(taken);
    batch->addChild(taken);
    // Neither an index outside the children nor a sprite of another parent
    // removes anything.
    batch->removeChildAtIndex(-1, true);
    // The batch has one child, so index 1 is the first one past the end.
    batch->removeChildAtIndex(1, true);
    batch->removeChild(taken, true);
    batch->removeChild(nullptr, true);
    EXPECT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(atlasCells(), (std::vector<int>{0}));
    // The refused removal must also leave the sprite's link to its real parent alone.
    EXPECT_EQ(taken->getParent(), elsewhere);

    batch->removeChildAtIndex(0, true);
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(SpriteBatchNodeTest, RemovingAllChildrenEmptiesTheAtlas)
{
    Sprite* a = cell(0);
    Sprite* b = cell(1);
    a->addChild(b);
    batch->addChild(a);
    batch->addChild(cell(2));
    batch->removeAllChildrenWithCleanup(true);

    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(a->getBatchNode(), nullptr);
    // b was never a direct child of the batch. Its link has to be cleared through a, or it would
    // go on pointing to a batch that no longer holds it.
    EXPECT_EQ(b->getBatchNode(), nullptr);
    EXPECT_EQ(b->getRenderMode(), SpriteRenderMode::QUAD);
}

TEST_F(SpriteBatchNodeTest, QuadsPlacedByTheOwnerKeepTheirIndices)
{
    // What tile layers do: children added without quads in index order, and
    // quads inserted at given indices.
    ProbeBatch* tiles = ProbeBatch::make(texture, 2);
    Sprite* s[3] = {cell(5), cell(6), cell(7)};
    // The second argument is the index and the third the tag. They arrive as 2, 0, 1 and are kept
    // sorted by index, so the descendants come out as s[0], s[1], s[2].
    tiles->addSpriteWithoutQuad(s[2], 2, 12);
    tiles->addSpriteWithoutQuad(s[0], 0, 10);
    tiles->addSpriteWithoutQuad(s[1], 1, 11);
    EXPECT_EQ(tiles->getDescendants(), (std::vector<Sprite*>{s[0], s[1], s[2]}));
    // In this mode a descendant has no quad behind it, so the rule that list position equals atlas
    // slot, checked in the tests above, doesn't apply here.
    EXPECT_EQ(tiles->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_FALSE(tiles->reorderDirty());
    EXPECT_EQ(tiles->getChildByTag(11), s[1]);

    Sprite* loose[3] = {cell(1), cell(2), cell(3)};
    for (int i = 0; i < 3; ++i) {
        // The atlas was made for two quads, so the third insertion grows it by the same rule as
        // above: 3 * 4 / 3 = 4.
        tiles->insertQuadFromSprite(loose[i], i);
    }
    EXPECT_EQ(tiles->getTextureAtlas()->getCapacity(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cellOf(tiles->getTextureAtlas()->getQuads()[i]), i + 1);
        EXPECT_EQ(loose[i]->getBatchNode(), tiles);
        // The sprite is tied to the batch for its quad but doesn't become a child, so the node
        // tree is unchanged.
        EXPECT_EQ(loose[i]->getParent(), nullptr);
    }
    // A negative index is refused and the count stays at three.
    tiles->insertQuadFromSprite(loose[0], -1);
    EXPECT_EQ(tiles->getTextureAtlas()->getTotalQuads(), 3);
}

TEST_F(SpriteBatchNodeTest, CreationAndDescription)
{
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
    SpriteBatchNode* empty = SpriteBatchNode::createWithTexture(texture, -5);
    ASSERT_NE(empty, nullptr);
    // A negative capacity falls back to 29, just as 0 does in SetUp.
    EXPECT_EQ(empty->getTextureAtlas()->getCapacity(), 29);
    EXPECT_EQ(empty->getTexture(), texture);
    // Follows from the strip's image, which makeStrip declares as premultiplied.
    EXPECT_EQ(empty->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    empty->setTag(7);
    EXPECT_EQ(empty->getDescription(), "<SpriteBatchNode | tag = 7>");
}

} // namespace
} // namespace fw::test
