// The quad buffers of atlas nodes and particle batches as scripts see them:
// the owners' getTextureAtlas pushes a fw.TextureAtlas a script can read, and
// their setTextureAtlas takes no atlas but their own (or nil).
#include <string>

#include "2d/AtlasNode.h"
#include "2d/particles/ParticleBatchNode.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

// Compares what a script gets from the atlas getters and setters of AtlasNode and
// ParticleBatchNode with the native objects behind the same globals. SetUp makes two nodes and one
// batch from a single picture, so an atlas of the wrong owner is at hand for the setter checks.
// The capacities 10 and 50 differ, which lets a test tell whose atlas an owner holds.
class TextureAtlasBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip raised in the base SetUp returns from that function only. Without this check the
        // lines below would go on to create nodes in a test already skipped.
        if (IsSkipped()) {
            return;
        }
        writePicture("tiles.png", 32, 8);
        let("node", "fw.AtlasNode:create('tiles.png', 4, 8, 10)");
        let("other", "fw.AtlasNode:create('tiles.png', 4, 8, 2)");
        let("batch", "fw.ParticleBatchNode:create('tiles.png', 50)");
    }
};

TEST_F(TextureAtlasBindingsTest, OwnersGiveTheirAtlasAsATypeScriptsCanRead)
{
    EXPECT_TRUE(boolean("return getmetatable(fw.TextureAtlas) == fw.Ref"));
    let("atlas", "node:getTextureAtlas()");
    EXPECT_EQ(text("return tolua.type(atlas)"), "fw.TextureAtlas");
    auto* atlas = object<TextureAtlas>("atlas");
    ASSERT_EQ(atlas, object<AtlasNode>("node")->getTextureAtlas());
    // Read while the script holds atlas, so a binding that retained the object would show 2 here.
    EXPECT_EQ(atlas->getReferenceCount(), 1u) << "the script's value does not own it";
    EXPECT_EQ(number("return atlas:getCapacity()"), 10);
    EXPECT_EQ(number("return atlas:getTotalQuads()"), static_cast<double>(atlas->getTotalQuads()));
    EXPECT_TRUE(boolean("return atlas:getTexture() == node:getTexture() and type(atlas:isDirty()) == 'boolean'"));
    // The getter has been called before, and a second call must give a value equal to the first.
    EXPECT_TRUE(boolean("return node:getTextureAtlas() == atlas")) << "one value per atlas";
    EXPECT_EQ(text("return tolua.type(batch:getTextureAtlas())"), "fw.TextureAtlas");
    EXPECT_EQ(number("return batch:getTextureAtlas():getCapacity()"), 50);
    EXPECT_TRUE(endsWith(errorOf("atlas:getCapacity(1)"), wrongCountText("fw.TextureAtlas:getCapacity", 1, 0, " \n")));
}

TEST_F(TextureAtlasBindingsTest, SettersTakeOnlyNilOrTheAtlasTheOwnerHas)
{
    // The refused rows offer another node's atlas, the batch's atlas and an object that is no
    // atlas at all.
    const struct {
        const char* call;
        const char* binding; // refused with its invalid-arguments text; "" taken
    } cases[] = {
        {"node:setTextureAtlas(node:getTextureAtlas())", ""},
        {"node:setTextureAtlas(other:getTextureAtlas())", "lua_fw_AtlasNode_setTextureAtlas"},
        {"node:setTextureAtlas(batch:getTextureAtlas())", "lua_fw_AtlasNode_setTextureAtlas"},
        {"node:setTextureAtlas(node)", "lua_fw_AtlasNode_setTextureAtlas"},
        {"batch:setTextureAtlas(batch:getTextureAtlas())", ""},
        {"batch:setTextureAtlas(node:getTextureAtlas())", "lua_fw_ParticleBatchNode_setTextureAtlas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        if (*c.binding == '\0') {
            // errorOf gives an empty text when the call went through.
            EXPECT_EQ(error, "");
        } else {
            EXPECT_TRUE(endsWith(error, std::string("invalid arguments in function '") + c.binding + "'")) << error;
        }
    }
    // Both owners still have their own atlas after the refusals; had the node taken the batch's,
    // its capacity would read 50.
    EXPECT_EQ(object<AtlasNode>("node")->getTextureAtlas()->getCapacity(), 10);
    EXPECT_EQ(object<ParticleBatchNode>("batch")->getTextureAtlas()->getCapacity(), 50);

    // Nil leaves the node without an atlas, which it survives.
    EXPECT_TRUE(isNil("node:setTextureAtlas(nil) node:updateAtlasValues() return node:getTextureAtlas()"));
    // The texture is reached through the atlas, so it is nil as well. These checks stand last
    // because the node has lost its atlas.
    EXPECT_TRUE(isNil("return node:getTexture()"));
}

} // namespace
} // namespace fw::test
