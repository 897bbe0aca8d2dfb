// Sprite frames, animation frames and polygon records as scripts see them:
// frames made from image files and textures keep the geometry they were given,
// user data crosses as copies, and the polygon setters that take native arrays
// refuse every script value.
#include <string>

#include "2d/SpriteFrame.h"
#include "2d/autopolygon/fwAutoPolygon.h"
#include "GLBindingTestSupport.h"

namespace fw::test {
namespace {

// Frames and records are mostly built and inspected inside Lua chunks that return one boolean,
// with the rect and same helpers defined in SetUp. C++ pointers come in where a script cannot
// look, at reference counts and at a polygon record living on the C++ stack. The picture is 32 x
// 16, which the expected sizes, area and texture width go back to.
class SpriteFrameBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // Without this check a test skipped by the base class would go on to use the Lua state
        // below.
        if (IsSkipped()) {
            return;
        }
        // A 32 x 16 opaque picture, found through the fixture's search path.
        writePicture("a.png", 32, 16);
        // The same helper walks the keys of its first argument only: an additional key in the
        // second goes unnoticed, a missing or different value does not.
        run("rect = function(x, y, w, h) return {x = x, y = y, width = w, height = h} end\n"
            "same = function(a, b) for k, v in pairs(a) do if b[k] ~= v then return false end end return true end");
    }
};

// Bad types and bad counts have separate texts, and the count is looked at first: setQuads({}) is
// reported as 1 argument instead of 2, while setQuads({}, 1) gets as far as the type check. An
// overloaded method such as initWithTextureFilename ends in the count text even for a bad type,
// hence 2 given and 2 expected.
TEST_F(SpriteFrameBindingsTest, RefusedCallsRaiseTheirTexts)
{
    run("f = fw.SpriteFrame:create('a.png', rect(0, 0, 32, 16))");
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.SpriteFrame:create('a.png')", "fw.SpriteFrame:create has wrong number of arguments: 1, was expecting 2"},
        {"fw.SpriteFrame:createWithTexture(nil, rect(0, 0, 1, 1), true)",
         wrongCountText("fw.SpriteFrame:createWithTexture", 3, 2, "")},
        {"f:initWithTextureFilename('a.png', 5)",
         wrongCountText("fw.SpriteFrame:initWithTextureFilename", 2, 2, " \n")},
        {"f:setRect(5)", "invalid arguments in function 'lua_fw_SpriteFrame_setRect'"},
        {"fw.AnimationFrame:create(f, 2)", wrongCountText("fw.AnimationFrame:create", 2, 3, "\n ")},
        {"fw.AnimationFrame:new():initWithSpriteFrame(f, 'x', {})",
         "invalid arguments in function 'lua_fw_AnimationFrame_initWithSpriteFrame'"},
        {"fw.PolygonInfo:new():setQuad({})", "invalid arguments in function 'lua_fw_PolygonInfo_setQuad'"},
        {"fw.PolygonInfo:new():setQuad(nil)", "invalid arguments in function 'lua_fw_PolygonInfo_setQuad'"},
        {"fw.PolygonInfo:new():setTriangles({})", "invalid arguments in function 'lua_fw_PolygonInfo_setTriangles'"},
        {"fw.PolygonInfo:new():setQuads({}, 1)", "invalid arguments in function 'lua_fw_PolygonInfo_setQuads'"},
        {"fw.PolygonInfo:new():setQuads({})", wrongCountText("fw.PolygonInfo:setQuads", 1, 2, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the end is compared, so whatever Lua puts in front of the message does not matter.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

// Covers frames made from a file, from a texture, by clone, and by new followed by an init, since
// each way has to carry over the rectangle or the texture.
TEST_F(SpriteFrameBindingsTest, FramesKeepTheGeometryTheyWereMadeWith)
{
    // At a scale of 1 points and pixels are the same number. With any other factor the rectangles
    // and sizes below would not read back as given, so the test stops here.
    ASSERT_EQ(Director::getInstance()->getContentScaleFactor(), 1.0f);
    let("f", "fw.SpriteFrame:create('a.png', rect(0, 0, 32, 16))");
    EXPECT_TRUE(boolean("return same(f:getRect(), rect(0, 0, 32, 16)) and not f:isRotated()\n"
                        "    and same(f:getOffset(), {x = 0, y = 0})\n"
                        "    and same(f:getOriginalSize(), {width = 32, height = 16})"));
    EXPECT_EQ(number("return f:getTexture():getPixelsWide()"), 32) << "a frame from a file loads it when asked";
    EXPECT_TRUE(boolean("return f:setRotated(true) == f and f:isRotated()"));

    // Pixel values are taken as they are; the size setters keep to their unit.
    let("p", "fw.SpriteFrame:create('a.png', rect(2, 2, 8, 4), true, {x = 1, y = -1}, {width = 10, height = 6})");
    EXPECT_TRUE(boolean("return p:isRotated() and same(p:getOffsetInPixels(), {x = 1, y = -1})\n"
                        "    and same(p:getOriginalSizeInPixels(), {width = 10, height = 6})"));
    run("p:setOriginalSize({width = 3, height = 3})");
    // setOriginalSize changes the size in points only; the pixel size stays at the 10 x 6 given at
    // creation instead of following to 3 x 3.
    EXPECT_TRUE(boolean("return same(p:getOriginalSizeInPixels(), {width = 10, height = 6})"));
    // The file is looked for at creation in this form, so a missing one gives nil and not a frame
    // that fails later.
    EXPECT_TRUE(isNil("return fw.SpriteFrame:create('missing.png', rect(0, 0, 1, 1), false, {}, {})"));

    // A texture frame, its clone, and the anchor that a made frame lacks.
    let("t", "fw.SpriteFrame:createWithTexture(f:getTexture(), rect(4, 0, 8, 8))");
    // The clone is a separate frame with an equal rectangle, but it shares the texture object with
    // the original.
    EXPECT_TRUE(boolean("local c = t:clone()\n"
                        "return c ~= t and tolua.type(c) == 'fw.SpriteFrame' and same(c:getRect(), t:getRect())\n"
                        "    and c:getTexture() == t:getTexture()"));
    // The flag tells an anchor that was set from one that never was, so it is read both before and
    // after the setter.
    EXPECT_TRUE(boolean("local n = fw.SpriteFrame:create('a.png', rect(0, 0, 1, 1))\n"
                        "local before = n:hasAnchorPoint()\n"
                        "n:setAnchorPoint({x = 0.5, y = 0})\n"
                        "return not before and n:hasAnchorPoint() and same(n:getAnchorPoint(), {x = 0.5, y = 0})"));
    EXPECT_TRUE(
        boolean("local n = fw.SpriteFrame:new()\n"
                "return n:initWithTexture(t:getTexture(), rect(0, 0, 4, 4)) and n:getTexture() == t:getTexture()"));
    // With neither a texture nor a file name to load one from, the getter has nothing to give.
    EXPECT_TRUE(isNil("return fw.SpriteFrame:new():getTexture()"));
}

// Reference counts are compared with a starting value, so references held elsewhere, by Lua for
// instance, cancel out.
TEST_F(SpriteFrameBindingsTest, AnimationFramesHandOutCopiesOfTheirUserData)
{
    let("f", "fw.SpriteFrame:create('a.png', rect(0, 0, 32, 16))");
    auto* frame = object<SpriteFrame>("f");
    // Has to be read before the animation frame exists, since creating that adds one.
    const unsigned int count = frame->getReferenceCount();
    let("af", "fw.AnimationFrame:create(f, 2, {tag = 'x'})");
    EXPECT_EQ(frame->getReferenceCount(), count + 1) << "the animation frame holds its sprite frame";
    EXPECT_EQ(number("return af:getDelayUnits()"), 2);
    EXPECT_TRUE(boolean("return af:getSpriteFrame() == f"));
    // Each call to the getter builds a new table, so writing to one leaves the stored data alone.
    EXPECT_TRUE(boolean("local info = af:getUserInfo()\n"
                        "info.tag = 'changed'\n"
                        "return af:getUserInfo().tag == 'x'"));
    // The setter copies as well: n stays 3 although the script's table moves on to 4. It replaces
    // the old data instead of merging, so tag is gone.
    EXPECT_TRUE(boolean("local info = {n = 3}\n"
                        "af:setUserInfo(info)\n"
                        "info.n = 4\n"
                        "return af:getUserInfo().n == 3 and af:getUserInfo().tag == nil"));
    // Unlike the texture of a cloned sprite frame, the sprite frame here is duplicated, so the
    // clone adds no lasting reference to f.
    EXPECT_TRUE(boolean("local c = af:clone()\n"
                        "return c ~= af and c:getDelayUnits() == 2 and c:getSpriteFrame() ~= f"));
    run("af:setSpriteFrame(nil)");
    // Setting nil gives back the one reference the animation frame held, and the count is at its
    // starting value again.
    EXPECT_EQ(frame->getReferenceCount(), count);
    EXPECT_TRUE(isNil("return af:getSpriteFrame()"));
}

// New and hand-filled records are checked first, then a traced one whose C++ fields serve as the
// reference for what the bindings return.
TEST_F(SpriteFrameBindingsTest, PolygonRecordsReadBackWhatTheyHold)
{
    EXPECT_TRUE(boolean("local info = fw.PolygonInfo:new()\n"
                        "return info:getVertCount() == 0 and info:getTrianglesCount() == 0 and info:getArea() == 0\n"
                        "    and info:getFilename() == '' and same(info:getRect(), rect(0, 0, 0, 0))"));
    // The setters just store their values: b.png was never written by the fixture, and the name is
    // still accepted.
    EXPECT_TRUE(boolean("local info = fw.PolygonInfo:new()\n"
                        "info:setFilename('b.png')\n"
                        "info:setRect(rect(1, 2, 3, 4))\n"
                        "return info:getFilename() == 'b.png' and same(info:getRect(), rect(1, 2, 3, 4))"));

    // A traced opaque picture: its outline covers the whole picture.
    PolygonInfo traced = AutoPolygon::generatePolygon("a.png");
    // An outline needs at least 3 vertices. With fewer, the comparisons below could pass on an
    // empty record, 0 against 0.
    ASSERT_GT(traced.getVertCount(), 2u);
    tolua_pushusertype(L(), &traced, "fw.PolygonInfo");
    lua_setglobal(L(), "traced");
    EXPECT_EQ(number("return traced:getVertCount()"), traced.getVertCount());
    // Three indices make one triangle, so 6 indices would read back as 2.
    EXPECT_EQ(number("return traced:getTrianglesCount()"), traced.triangles.indexCount / 3);
    // The whole picture is 32 * 16 = 512; the tolerance of 1 leaves room for rounding in the
    // traced outline.
    EXPECT_NEAR(number("return traced:getArea()"), 32 * 16, 1);
    const unsigned int vertices = traced.getVertCount();
    EXPECT_NE(errorOf("traced:setTriangles({})"), "");
    EXPECT_NE(errorOf("traced:setQuads({}, 1)"), "");
    EXPECT_EQ(traced.getVertCount(), vertices) << "a refused setter leaves the record as it was";
    // Traced is a local variable, so the global must not outlive it.
    lua_pushnil(L());
    lua_setglobal(L(), "traced");
}

} // namespace
} // namespace fw::test
