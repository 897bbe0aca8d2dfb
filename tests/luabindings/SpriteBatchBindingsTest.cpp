// fw.SpriteBatchNode as scripts see it: the default capacity, the texts bad
// calls raise, and the sprites, indices and atlases it refuses because a
// batched sprite would write through them after they are gone or past the
// atlas.
#include <string>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

// Each test makes its objects from Lua expressions bound to script globals by let, drives the
// bindings from script, and checks the outcome on the C++ object that object<T> fetches from the
// same global. The 4 x 4 picture and the texture global are in place before a test body runs. A
// refused call has to be seen from both sides: the text it raises, and an atlas that kept its
// quads.
class SpriteBatchBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the picture and the Lua state are used.
        if (IsSkipped()) {
            return;
        }
        // Must come before the next line, which loads the file through the texture cache.
        writePicture("spot.png", 4, 4);
        let("texture", "fw.Director:getInstance():getTextureCache():addImage('spot.png')");
    }

    // Reads the atlas directly instead of going through a binding. The node must have an atlas:
    // after setTextureAtlas(nil) this would dereference null.
    ssize_t capacity(const char* name) { return object<SpriteBatchNode>(name)->getTextureAtlas()->getCapacity(); }
};

// The static factories and new followed by an init method must agree on the default, so both
// routes are in the table, with and without a capacity.
TEST_F(SpriteBatchBindingsTest, CapacityIs29UnlessGiven)
{
    const struct {
        const char* make;
        ssize_t capacity;
    } cases[] = {
        {"fw.SpriteBatchNode:create('spot.png')", 29},
        {"fw.SpriteBatchNode:create('spot.png', 50)", 50},
        {"fw.SpriteBatchNode:createWithTexture(texture)", 29},
        {"fw.SpriteBatchNode:createWithTexture(texture, 7)", 7},
        {"(function() local b = fw.SpriteBatchNode:new() assert(b:initWithTexture(texture, 50)) return b end)()", 50},
        {"(function() local b = fw.SpriteBatchNode:new() assert(b:initWithFile('spot.png')) return b end)()", 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        let("batch", c.make);
        // The class name Lua sees is checked as well, since a node pushed under another type could
        // still have the right capacity.
        EXPECT_EQ(text("return tolua.type(batch)"), "fw.SpriteBatchNode");
        EXPECT_EQ(capacity("batch"), c.capacity);
    }
    // A factory reports a file it cannot load as nil, while the init method, whose object already
    // exists, reports false. Neither raises an error.
    EXPECT_TRUE(isNil("return fw.SpriteBatchNode:create('missing.png')"));
    EXPECT_FALSE(boolean("return fw.SpriteBatchNode:new():initWithFile('missing.png')"));
}

// The sprites differ in where they stand: child is in the batch, held has a parent outside it,
// loose has no parent. Most refusals below depend on that difference.
TEST_F(SpriteBatchBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    let("batch", "fw.SpriteBatchNode:create('spot.png')");
    let("child", "fw.Sprite:create('spot.png')");
    let("loose", "fw.Sprite:create('spot.png')");
    let("holder", "fw.Node:create()");
    let("held", "fw.Sprite:create('spot.png')");
    // From here batch has one child, at index 0, and one quad. Holder gives held a parent that is
    // not the batch.
    run("batch:addChild(child) holder:addChild(held)");
    // A full batch node, and one inside a sprite.
    let("tiny", "fw.SpriteBatchNode:create('spot.png', 1)");
    let("top", "fw.Sprite:create('spot.png')");
    let("inside", "fw.SpriteBatchNode:create('spot.png')");
    // The one sprite fills tiny, whose capacity is 1. Top becomes the parent of inside, so adding
    // top to inside would close a loop in the node tree.
    run("tiny:addChild(fw.Sprite:create('spot.png')) top:addChild(inside)");
    const std::string invalid = "invalid arguments in function 'lua_fw_SpriteBatchNode_";
    // The limits follow from the setup. With one quad in the atlas, inserting at 2 would leave
    // slot 1 empty; with 29 slots the last index is 28, so 29 is refused. A count text names a
    // single expected number even where more are accepted: create reports 1, although it also
    // takes a capacity.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.SpriteBatchNode:create('spot.png', 10, 1)", wrongCountText("fw.SpriteBatchNode:create", 3, 1, "\n ")},
        {"fw.SpriteBatchNode:create()", wrongCountText("fw.SpriteBatchNode:create", 0, 1, "\n ")},
        {"fw.SpriteBatchNode:new(1)", wrongCountText("fw.SpriteBatchNode:SpriteBatchNode", 1, 0, " \n")},
        {"fw.SpriteBatchNode:new():initWithTexture()",
         wrongCountText("fw.SpriteBatchNode:initWithTexture", 0, 1, " \n")},
        {"fw.SpriteBatchNode:new():initWithTexture(texture, 'x')", invalid + "initWithTexture'"},
        {"fw.SpriteBatchNode:createWithTexture(texture, 'x')", invalid + "createWithTexture'"},
        {"batch:getTexture(1)", wrongCountText("fw.SpriteBatchNode:getTexture", 1, 0, " \n")},
        // Children are counted from 0.
        {"batch:removeChildAtIndex(1, true)", invalid + "removeChildAtIndex'"},
        {"batch:removeChildAtIndex(-1, true)", invalid + "removeChildAtIndex'"},
        // Only a sprite of the batch's tree that is not in its atlas yet.
        {"batch:appendChild(loose)", invalid + "appendChild'"},
        {"batch:appendChild(child)", invalid + "appendChild'"},
        {"batch:appendChild(nil)", invalid + "appendChild'"},
        {"batch:insertQuadFromSprite(loose, 0)", invalid + "insertQuadFromSprite'"},
        {"batch:insertQuadFromSprite(child, 2)", invalid + "insertQuadFromSprite'"},
        {"batch:rebuildIndexInOrder(child, 29)", invalid + "rebuildIndexInOrder'"},
        {"batch:rebuildIndexInOrder(nil, 0)", invalid + "rebuildIndexInOrder'"},
        {"batch:rebuildIndexInOrder(loose, 0)", invalid + "rebuildIndexInOrder'"},
        {"batch:atlasIndexForChild(nil, 0)", invalid + "atlasIndexForChild'"},
        {"batch:atlasIndexForChild(held, 0)", invalid + "atlasIndexForChild'"},
        {"batch:highestAtlasIndexInChild(nil)", invalid + "highestAtlasIndexInChild'"},
        {"batch:lowestAtlasIndexInChild(nil)", invalid + "lowestAtlasIndexInChild'"},
        {"batch:addSpriteWithoutQuad(child, 0, 0)", invalid + "addSpriteWithoutQuad'"},
        {"tiny:addSpriteWithoutQuad(loose, -1, 0)", invalid + "addSpriteWithoutQuad'"},
        {"inside:addSpriteWithoutQuad(top, 0, 0)", invalid + "addSpriteWithoutQuad'"},
        // Its sprites hold the atlas it has.
        {"batch:setTextureAtlas(nil)", invalid + "setTextureAtlas'"},
        {"batch:initWithFile('spot.png')", invalid + "initWithFile'"},
        {"batch:initWithTexture(texture, 5)", invalid + "initWithTexture'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // A call that raises nothing gives an empty text, which cannot end with the expected one,
        // so a refusal that went missing fails too.
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
    // Nothing was changed by the refusals.
    auto* batch = object<SpriteBatchNode>("batch");
    // The one quad is child's. A refused append or insert that had written before it raised would
    // show as a second.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(object<Sprite>("loose")->getBatchNode(), nullptr);
}

// The steps build on each other: the quad count goes from 3 to 4, which fills the atlas, before
// the capacity is raised, so their order matters.
TEST_F(SpriteBatchBindingsTest, SpritesComeAndGoThroughTheAtlas)
{
    let("batch", "fw.SpriteBatchNode:create('spot.png', 4)");
    let("first", "fw.Sprite:create('spot.png')");
    let("second", "fw.Sprite:create('spot.png')");
    let("inner", "fw.Sprite:create('spot.png')");
    // Inner joins first before first joins the batch, so the whole subtree enters at once: first
    // gets slot 0, inner 1 and second 2.
    run("first:addChild(inner) batch:addChild(first) batch:addChild(second)");
    auto* batch = object<SpriteBatchNode>("batch");
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    // The first sprite's subtree ends at its child.
    EXPECT_TRUE(
        boolean("return batch:highestAtlasIndexInChild(first) == 1 and batch:lowestAtlasIndexInChild(second) == 2"));
    // Second follows the subtree of first, whose highest index is 1, so its own index is 1 + 1 =
    // 2.
    EXPECT_TRUE(boolean("return batch:atlasIndexForChild(second, 0) == 2"));
    // The result is the next free index: first takes 0, inner takes 1, and 2 is left for whatever
    // follows.
    EXPECT_TRUE(boolean("return batch:rebuildIndexInOrder(first, 0) == 2"));

    // Out of the atlas and back; a quad of its own for a managed sprite.
    run("batch:removeSpriteFromAtlas(second)");
    // Only the atlas link is gone. Second is still a child of the batch, which is why appendChild
    // takes it back although it refuses a loose sprite.
    EXPECT_EQ(object<Sprite>("second")->getBatchNode(), nullptr);
    EXPECT_TRUE(boolean("return batch:appendChild(second) == batch"));
    EXPECT_EQ(object<Sprite>("second")->getBatchNode(), batch);
    // Inner keeps slot 1; this adds another quad at 3, just past the three present, and uses up
    // the capacity of 4.
    run("batch:insertQuadFromSprite(inner, 3)");
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4);
    EXPECT_TRUE(boolean("return batch:increaseAtlasCapacity() == batch and batch:reserveCapacity(100) == batch"));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 100);

    // A parentless sprite is adopted without a quad, under its tag.
    let("managed", "fw.Sprite:create('spot.png')");
    EXPECT_TRUE(
        boolean("return batch:addSpriteWithoutQuad(managed, 3, 7) == batch and batch:getChildByTag(7) == managed"));
    // The 3 is the second argument of the call above; the 7 was the tag.
    EXPECT_EQ(object<Sprite>("managed")->getAtlasIndex(), 3);

    // By index; then everything, which the call chains.
    const ptrdiff_t children = batch->getChildrenCount();
    EXPECT_TRUE(boolean("return batch:removeChildAtIndex(0, true) == batch"));
    // Compared with the count read just before, so the check does not depend on how many children
    // the earlier steps left.
    EXPECT_EQ(batch->getChildrenCount(), children - 1);
    EXPECT_TRUE(boolean("return batch:removeAllChildrenWithCleanup(true) == batch"));
    EXPECT_EQ(batch->getChildrenCount(), 0);
    // The additional quad inserted for inner has to go as well, not just one quad for each child.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

// No child is ever added here. That is what allows the atlas to be replaced, removed and set up
// again, all of which are refused once the batch holds sprites.
TEST_F(SpriteBatchBindingsTest, TextureBlendAndAtlas)
{
    let("batch", "fw.SpriteBatchNode:create('spot.png')");
    // The batch was made from the file name and texture came from the cache, so equality shows
    // that both reach the same texture object.
    EXPECT_TRUE(boolean("return batch:getTexture() == texture and batch:reorderBatch(true) == batch"));
    run("batch:setBlendFunc({src = 1, dst = 1})");
    EXPECT_EQ(object<SpriteBatchNode>("batch")->getBlendFunc(), (BlendFunc{1, 1}));
    EXPECT_TRUE(boolean("local b = batch:getBlendFunc() return b.src == 1 and b.dst == 1"));
    // The node's own atlas, never the batch node itself in place of it.
    EXPECT_TRUE(boolean("return batch:getTextureAtlas() ~= batch"));
    EXPECT_TRUE(boolean("return tolua.type(batch:getTextureAtlas()) == 'fw.TextureAtlas'"));
    // The old and the new atlas are the same object here, so the setter must not let it go before
    // taking it again.
    EXPECT_TRUE(boolean("return batch:setTextureAtlas(batch:getTextureAtlas()) == batch"));
    // Without sprites the atlas may go; the node then has no texture.
    EXPECT_TRUE(boolean("return batch:setTextureAtlas(nil) == batch and batch:getTexture() == nil"));
    EXPECT_EQ(object<SpriteBatchNode>("batch")->getTextureAtlas(), nullptr);
    // An init on a node without sprites is accepted and gives it an atlas and a texture again.
    EXPECT_TRUE(boolean("return batch:initWithTexture(texture) and batch:getTexture() == texture"));
}

} // namespace
} // namespace fw::test
