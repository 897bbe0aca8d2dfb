// fw.Sprite as scripts see it: the error each signature shape raises, frames
// by object or cache name, textures from real image files, the hand-written
// create, polygon and two-factor blend forms, and the batch setters that
// refuse what the sprite could not use.
#include <memory>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/autopolygon/fwAutoPolygon.h"
#include "2d/core/Director.h"
#include "GLBindingTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

// Objects cross the Lua border both ways here: global publishes a C++ object under a script name,
// and sprite creates one in Lua and hands back its C++ pointer. Tests then change an object on one
// side and read it on the other. The helpers return raw pointers that own nothing. Frames put in
// the shared frame cache are removed after each test, so that names do not leak into the next one.
class SpriteBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // The base class may have skipped the test, and its return does not end this function; the
        // lines below need the Lua state.
        if (IsSkipped()) {
            return;
        }
        // An 8 x 4 opaque picture, found through the fixture's search path.
        writePicture("img.png", 8, 4);
        // Bindings take a rectangle as a table with these four fields; the helper keeps the calls
        // in the tests short.
        run("rect = function(x, y, w, h) return {x = x, y = y, width = w, height = h} end");
    }

    // Runs after a skipped SetUp too, hence the check for a context before the cache is touched.
    void TearDown() override
    {
        if (gl.context) {
            // The cache is a singleton that outlives the test: cached.png would still be found by
            // name later. It is emptied before the base class tears down what the frames may
            // depend on.
            SpriteFrameCache::getInstance()->removeSpriteFrames();
        }
        GLBindingTest::TearDown();
    }

    // Returns its argument, so a test can create an object, publish it and keep the typed pointer
    // in one expression. The type name must be the one the bindings registered, since script calls
    // are checked against it.
    template <class T>
    T* global(const char* name, T* object, const char* luaType)
    {
        stack()->pushObject(object, luaType);
        // Pops the value just pushed, which leaves the Lua stack as it was.
        lua_setglobal(L(), name);
        return object;
    }

    // The name is pasted into Lua source, so it must be a valid identifier, and a second call with
    // the same name replaces the global.
    Sprite* sprite(const char* name)
    {
        EXPECT_EQ(errorOf(std::string(name) + " = fw.Sprite:create('img.png')"), "");
        lua_getglobal(L(), name);
        // The untyped pointer is taken as a Ref first and only then cast down to Sprite, so that
        // the compiler can apply any offset between the two. A direct cast from void* would skip
        // it.
        auto* result = static_cast<Sprite*>(static_cast<Ref*>(tolua_tousertype(L(), -1, nullptr)));
        // The global still refers to the sprite, so the pointer stays usable after the pop.
        lua_pop(L(), 1);
        return result;
    }

    // Rebinds the global img on each call, so a test should not use that name for a sprite of its
    // own.
    Texture2D* imageTexture() { return sprite("img")->getTexture(); }
};

// Methods with one form report a bad type as invalid arguments. Those with several forms try each
// and end in the count text, even when the count was right: setSpriteFrame(s) reports 1 given and
// 1 expected. Called with a dot, the first argument stands in for self, so
// createWithSpriteFrame(frame) counts 0 arguments.
TEST_F(SpriteBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    sprite("s");
    // Kept as a global because initWithTexture below needs a real texture to get as far as its
    // wrong second argument.
    let("tex", "s:getTexture()");
    global("frame", SpriteFrame::createWithTexture(imageTexture(), Rect(0, 0, 2, 2)), "fw.SpriteFrame");
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"s:setFlippedX(true, 1)", wrongCountText("fw.Sprite:setFlippedX", 2, 1, " \n")},
        {"fw.Sprite.createWithSpriteFrame(frame)", wrongCountText("fw.Sprite:createWithSpriteFrame", 0, 1, "\n ")},
        {"fw.Sprite:createWithTexture()", wrongCountText("fw.Sprite:createWithTexture", 0, 1, "")},
        {"s:setTextureRect(rect(0, 0, 1, 1), true)", wrongCountText("fw.Sprite:setTextureRect", 2, 1, " \n")},
        {"s:initWithTexture(tex, 'x')", wrongCountText("fw.Sprite:initWithTexture", 2, 3, " \n")},
        {"s:setSpriteFrame(s)", wrongCountText("fw.Sprite:setSpriteFrame", 1, 1, " \n")},
        {"s:setFlippedY('x')", "invalid arguments in function 'lua_fw_Sprite_setFlippedY'"},
        {"s:isFrameDisplayed(s)", "invalid arguments in function 'lua_fw_Sprite_isFrameDisplayed'"},
        {"fw.Sprite.setFlippedX(true)", "invalid 'self' in function 'lua_fw_Sprite_setFlippedX'"},
        // The hand-written forms.
        {"fw.Sprite:create(1, 2, 3)", wrongCountText("fw.Sprite:create", 3, 2, "")},
        {"fw.Sprite:create({})", wrongCountText("fw.Sprite:create", 1, 2, "")},
        {"fw.Sprite:create('img.png', 'x')", wrongCountText("fw.Sprite:create", 2, 2, "")},
        {"s:initWithPolygon()", wrongCountText("fw.Sprite:initWithPolygon", 0, 1, " \n")},
        {"s:setPolygonInfo(1, 2)", wrongCountText("fw.Sprite:setPolygonInfo", 2, 1, " \n")},
        {"s:initWithPolygon(nil)", "invalid arguments in function 'lua_fw_Sprite_initWithPolygon'"},
        {"s:setPolygonInfo(s)", "invalid arguments in function 'lua_fw_Sprite_setPolygonInfo'"},
        {"s:setBlendFunc(1, 'x')", "invalid arguments in function 'lua_fw_Sprite_setBlendFunc'"},
        {"s:setBlendFunc(1, 2, 3)", wrongCountText("fw.Sprite:setBlendFunc", 3, 1, " \n")},
        {"s:setBlendFunc()", wrongCountText("fw.Sprite:setBlendFunc", 0, 1, " \n")},
        {"fw.Sprite.setBlendFunc(1, 2)", "invalid 'self' in function 'lua_fw_Sprite_setBlendFunc'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

// The two frames share a texture and differ in their rectangles, cached starting at x = 0 and
// given at x = 4, so the rectangle shows which one a sprite took.
TEST_F(SpriteBindingsTest, FramesComeAsObjectsOrByCacheName)
{
    Texture2D* texture = imageTexture();
    SpriteFrame* cached = SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2));
    // The key is what scripts pass as a name later; it need not match any file.
    SpriteFrameCache::getInstance()->addSpriteFrame(cached, "cached.png");
    SpriteFrame* given = global("given", SpriteFrame::createWithTexture(texture, Rect(4, 0, 4, 4)), "fw.SpriteFrame");
    Sprite* s = sprite("s");

    // A string argument selects the form that looks the frame up in the cache.
    EXPECT_TRUE(boolean("return s:setSpriteFrame('cached.png') == s"));
    EXPECT_EQ(s->getSpriteFrame(), cached);
    EXPECT_TRUE(boolean("return s:isFrameDisplayed(s:getSpriteFrame())"));
    run("s:setSpriteFrame(given)");
    EXPECT_EQ(s->getSpriteFrame(), given);
    // The x of 4 comes from given, so the sprite took over the rectangle and not just the frame
    // pointer.
    EXPECT_TRUE(boolean("return s:getTextureRect().x == 4 and s:isFrameDisplayed(given)"));
    // Nil is an object (a null frame), which the sprite ignores.
    run("s:setSpriteFrame(nil)");
    EXPECT_EQ(s->getSpriteFrame(), given);

    // The factories answer both an unknown name and a null frame with nil, not with an error.
    EXPECT_TRUE(isNil("return fw.Sprite:createWithSpriteFrameName('unknown.png')"));
    EXPECT_TRUE(isNil("return fw.Sprite:createWithSpriteFrame(nil)"));
    EXPECT_TRUE(boolean("return fw.Sprite:createWithSpriteFrame(given):getSpriteFrame() == given"));
    let("named", "fw.Sprite:createWithSpriteFrameName('cached.png')");
    EXPECT_TRUE(boolean("return tolua.type(named) == 'fw.Sprite' and named:getTextureRect().width == 2"));

    let("fresh", "fw.Sprite:new()");
    EXPECT_TRUE(boolean("return fresh:initWithSpriteFrameName('cached.png')"));
    // A sprite set up from a frame name reports type 1 and that name; one made from an image file
    // reports 0, as the next test shows.
    EXPECT_EQ(text("return fresh:getResourceType() .. ':' .. fresh:getResourceName()"), "1:cached.png");
    EXPECT_FALSE(boolean("return fresh:initWithSpriteFrameName('unknown.png')"));
}

// The picture is 8 x 4 and the fallback texture 2 x 2, so the width alone tells which one a sprite
// has.
TEST_F(SpriteBindingsTest, TexturesComeFromImageFiles)
{
    let("s", "fw.Sprite:create('img.png')");
    EXPECT_EQ(text("local t = s:getTexture() return t:getPixelsWide() .. 'x' .. t:getPixelsHigh()"), "8x4");
    EXPECT_EQ(text("local r = s:getTextureRect() return r.width .. 'x' .. r.height"), "8x4");
    EXPECT_EQ(text("return s:getResourceType() .. ':' .. s:getResourceName()"), "0:img.png");

    let("white", "fw.Sprite:create()");
    EXPECT_EQ(text("local t = white:getTexture() return t:getPixelsWide() .. 'x' .. t:getPixelsHigh()"), "2x2");
    // Without a file the sprite has a texture but an empty rectangle, so its size does not follow
    // the 2 x 2 texture.
    EXPECT_TRUE(boolean("return white:getTextureRect().width == 0"));

    let("part", "fw.Sprite:create('img.png', rect(1, 1, 3, 2))");
    EXPECT_EQ(text("local r = part:getTextureRect() return r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height"),
              "1,1,3,2");
    // A rectangle selects a part of the texture; it does not make a second one.
    EXPECT_TRUE(boolean("return part:getTexture() == s:getTexture()"));
    EXPECT_TRUE(isNil("return fw.Sprite:create('missing.png')"));
    EXPECT_TRUE(isNil("return fw.Sprite:create('missing.png', rect(0, 0, 1, 1))"));

    // new makes a sprite on which no init ran.
    let("fresh", "fw.Sprite:new()");
    EXPECT_TRUE(isNil("return fresh:getTexture()"));
    EXPECT_TRUE(boolean("return fresh:initWithFile('img.png')"));
    // A failed init returns false even on a sprite that an earlier call had set up.
    EXPECT_FALSE(boolean("return fresh:initWithFile('missing.png', rect(0, 0, 1, 1))"));

    // Taken before s loses its texture below, so that the later comparison has the original object
    // to compare with.
    let("tex", "s:getTexture()");
    EXPECT_TRUE(boolean("return fw.Sprite:createWithTexture(tex):getTextureRect().width == 8"));
    // The rotated flag is false unless it is passed as the third argument.
    EXPECT_FALSE(boolean("return fw.Sprite:createWithTexture(tex, rect(0, 0, 2, 2)):isTextureRectRotated()"));
    EXPECT_TRUE(boolean("return fw.Sprite:createWithTexture(tex, rect(0, 0, 2, 2), true):isTextureRectRotated()"));
    EXPECT_TRUE(boolean("return fresh:initWithTexture(tex, rect(0, 0, 2, 2), true) and fresh:isTextureRectRotated()"));

    // The object form comes first, so nil is the null texture (the shared
    // white one, keeping the rect), not the empty file name.
    run("s:setTexture(nil)");
    EXPECT_EQ(text("local t = s:getTexture() return t:getPixelsWide() .. ':' .. s:getTextureRect().width"), "2:8");
    run("s:setTexture('img.png')");
    // Loading by name leads back to the very same texture object, not to an equal copy.
    EXPECT_TRUE(boolean("return s:getTexture() == tex"));
    run("s:setTextureRect(rect(0, 0, 2, 2), true, {width = 5, height = 6})");
    // The content size is the explicit third argument, 5 wide, not the 2 of the rectangle.
    EXPECT_TRUE(boolean("return s:isTextureRectRotated() and s:getContentSize().width == 5"));
    run("s:setTextureRect(rect(0, 0, 3, 3))");
    // The short form also resets what the long one set: the rotation is cleared and the size
    // follows the rectangle, 3 wide.
    EXPECT_TRUE(boolean("return not s:isTextureRectRotated() and s:getContentSize().width == 3"));
}

// The record is a local C++ object that Lua refers to by pointer, so changes made here are seen by
// the next script call.
TEST_F(SpriteBindingsTest, PolygonRecordsMakeOrReshapeASprite)
{
    PolygonInfo info;
    info.setFilename("img.png");
    info.setRect(Rect(0, 0, 6, 3));
    tolua_pushusertype(L(), &info, "fw.PolygonInfo");
    lua_setglobal(L(), "poly");

    let("made", "fw.Sprite:create(poly)");
    // The size is that of the record's rectangle, not the 8 x 4 of the picture.
    EXPECT_EQ(text("local size = made:getContentSize() return size.width .. 'x' .. size.height"), "6x3");
    Sprite* s = sprite("s");
    EXPECT_TRUE(boolean("return s:setPolygonInfo(poly) == s"));
    EXPECT_EQ(s->getRenderMode(), SpriteRenderMode::POLYGON);
    EXPECT_EQ(s->getPolygonInfo().getRect().size.width, 6);
    let("fresh", "fw.Sprite:new()");
    EXPECT_TRUE(boolean("return fresh:initWithPolygon(poly)"));
    // Lua's poly is this same record, so the two calls below now meet a file that does not exist.
    info.setFilename("missing.png");
    EXPECT_FALSE(boolean("return fresh:initWithPolygon(poly)"));
    EXPECT_TRUE(isNil("return fw.Sprite:create(poly)"));
    // The record dies with this function; clearing the global keeps scripts from reaching it
    // afterwards.
    lua_pushnil(L());
    lua_setglobal(L(), "poly");
}

TEST_F(SpriteBindingsTest, TwoNumbersSetTheBlendWithoutResultOtherFormsAreGenerated)
{
    const std::vector<std::string> expected = {"setBlendFunc", "create"};
    // Vectors compare element by element, so the order of the names counts too.
    EXPECT_EQ(luamanual::handWrittenNames("fw.Sprite"), expected);

    Sprite* s = sprite("s");
    // select('#') counts results, which tells returning nothing from returning nil. The table form
    // below returns the sprite for chaining instead.
    EXPECT_EQ(number("return select('#', s:setBlendFunc(1, 771))"), 0);
    EXPECT_EQ(s->getBlendFunc(), (BlendFunc{1, 771}));
    EXPECT_TRUE(boolean("return s:setBlendFunc({src = 770, dst = 1}) == s"));
    EXPECT_EQ(s->getBlendFunc(), (BlendFunc{770, 1}));
    EXPECT_EQ(text("local b = s:getBlendFunc() return b.src .. ',' .. b.dst"), "770,1");
}

// Batch has 4 slots, so its valid indices are 0 to 3. Inside belongs to it, other belongs to a
// second batch, and loose to none.
TEST_F(SpriteBindingsTest, BatchSettersRefuseWhatTheSpriteCouldNotUse)
{
    SpriteBatchNode* batch =
        global("batch", SpriteBatchNode::createWithTexture(imageTexture(), 4), "fw.SpriteBatchNode");
    // Stops the test here, because the lines below dereference the batch.
    ASSERT_NE(batch, nullptr);
    Sprite* inside = sprite("inside");
    batch->addChild(inside);
    Sprite* loose = sprite("loose");
    ASSERT_NE(inside->getTextureAtlas(), nullptr);
    // Supplies an atlas that is genuine but belongs to another batch, for the last case of the
    // table.
    auto* otherBatch = SpriteBatchNode::createWithTexture(imageTexture(), 8);
    otherBatch->addChild(sprite("other"));

    // A sprite in a batch gives the batch's atlas as what it is; outside one,
    // nil (never some other value such as the sprite itself).
    let("atlas", "inside:getTextureAtlas()");
    EXPECT_EQ(text("return tolua.type(atlas)"), "fw.TextureAtlas");
    EXPECT_EQ(object<TextureAtlas>("atlas"), batch->getTextureAtlas());
    // Exactly one result is returned, so the nil checked next is a real value and not a missing
    // one.
    EXPECT_EQ(number("return select('#', loose:getTextureAtlas())"), 1);
    EXPECT_TRUE(isNil("return loose:getTextureAtlas()"));
    EXPECT_TRUE(boolean("return inside:getBatchNode() == batch"));
    EXPECT_TRUE(isNil("return loose:getBatchNode()"));
    EXPECT_EQ(number("return loose:getAtlasIndex()"), -1);

    // The cases run in order on the same sprites and accepted ones take effect. Index 3 is the
    // last slot and 4 is already past it; -1, the value of a sprite outside a batch, is accepted
    // for loose, while -2 is not.
    const struct {
        const char* call;
        const char* binding; // refused with its invalid-arguments text; "" accepted
    } cases[] = {
        {"inside:setAtlasIndex(3)", ""},
        {"inside:setAtlasIndex(4)", "lua_fw_Sprite_setAtlasIndex"},
        {"inside:setAtlasIndex(-2)", "lua_fw_Sprite_setAtlasIndex"},
        {"loose:setAtlasIndex(0)", "lua_fw_Sprite_setAtlasIndex"},
        {"loose:setAtlasIndex(-1)", ""},
        {"loose:setBatchNode(batch)", "lua_fw_Sprite_setBatchNode"},
        {"loose:setBatchNode(loose)", "lua_fw_Sprite_setBatchNode"},
        {"loose:setBatchNode(nil)", ""},
        {"inside:setBatchNode(batch)", ""},
        {"inside:setTextureAtlas(inside)", "lua_fw_Sprite_setTextureAtlas"},
        // The field is not retained: only the atlas the sprite's own batch
        // keeps alive is taken.
        {"inside:setTextureAtlas(atlas)", ""},
        {"loose:setTextureAtlas(atlas)", "lua_fw_Sprite_setTextureAtlas"},
        {"inside:setTextureAtlas(other:getTextureAtlas())", "lua_fw_Sprite_setTextureAtlas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        if (*c.binding == '\0') {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_TRUE(endsWith(error, std::string("invalid arguments in function '") + c.binding + "'")) << error;
        }
    }
    // Still the accepted 3: the refused 4 and -2 left no trace.
    EXPECT_EQ(inside->getAtlasIndex(), 3);
    EXPECT_EQ(loose->getBatchNode(), nullptr);
    // The quad goes to the slot it was given, inside the atlas.
    run("inside:setColor({r = 10, g = 20, b = 30})");
    // Compared with the sprite's own quad instead of the literal 20, so the check does not depend
    // on how a colour is stored in a vertex.
    EXPECT_EQ(inside->getTextureAtlas()->getQuads()[3].bl.colors.g, inside->getQuad().bl.colors.g);

    // Nil is written as it is: the sprite then writes no quad.
    run("inside:setTextureAtlas(nil)");
    EXPECT_EQ(inside->getTextureAtlas(), nullptr);
    // The colour change would normally write to the atlas, so this call shows that the null is
    // checked before it is used.
    EXPECT_EQ(errorOf("inside:setColor({r = 1, g = 2, b = 3})"), "");
}

} // namespace
} // namespace fw::test
