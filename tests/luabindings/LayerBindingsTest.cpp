// The layers, parallax, protected and atlas nodes and the character-map
// label as scripts see them: the texts each signature shape raises and what
// the calls do to the engine objects.
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/menus/LayerColor.h"
#include "2d/menus/LayerMultiplex.h"
#include "2d/nodes/ParallaxNode.h"
#include "GLBindingTestSupport.h"

namespace fw::test {
namespace {

// The fixture adds only a picture of digits to the GL set-up; each test makes its own nodes from
// script. The tests then read the results through the C++ classes where the engine's value
// matters, and through Lua getters where the conversion back is the point.
class LayerBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // Returning from the base does not end this function, so a skipped test has to be noticed
        // here before the picture is written.
        if (IsSkipped()) {
            return;
        }
        // Ten 4 x 8 items in a row: a digit map.
        writePicture("digits.png", 40, 8);
    }
};

TEST_F(LayerBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    // The rows need live objects to be called on. The colour layer also serves as the wrong
    // argument for initWithArray, which wants a table and not a single node.
    let("layer", "fw.LayerColor:create()");
    let("multiplex", "fw.LayerMultiplex:new()");
    // The texts name functions by their registered names, not by what the script wrote: new(1) is
    // reported as LayerGradient:LayerGradient, and _create as LabelAtlas:create. As in the other
    // bindings, the number after the given count is the one the text names.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.Layer:create(1)", wrongCountText("fw.Layer:create", 1, 0, "\n ")},
        {"fw.LayerColor:create({r = 1}, 2)", wrongCountText("fw.LayerColor:create", 2, 1, "")},
        {"layer:initWithColor({r = 1}, 2)", wrongCountText("fw.LayerColor:initWithColor", 2, 3, " \n")},
        {"fw.LayerGradient:new(1)", wrongCountText("fw.LayerGradient:LayerGradient", 1, 0, " \n")},
        {"fw.LayerGradient:create({r = 1})", wrongCountText("fw.LayerGradient:create", 1, 3, "")},
        {"multiplex:initWithArray(layer)", "invalid arguments in function 'lua_fw_LayerMultiplex_initWithArray'"},
        {"fw.ParallaxNode:create():addChild(layer, 1)", wrongCountText("fw.ParallaxNode:addChild", 2, 4, " \n")},
        {"fw.AtlasNode:create('digits.png', 4, 8)", wrongCountText("fw.AtlasNode:create", 3, 4, "\n ")},
        {"fw.LabelAtlas:_create('1')", wrongCountText("fw.LabelAtlas:create", 1, 2, "")},
        {"fw.LabelAtlas:new():initWithString('1')", wrongCountText("fw.LabelAtlas:initWithString", 1, 5, " \n")},
        {"fw.ProtectedNode:create(1)", wrongCountText("fw.ProtectedNode:create", 1, 0, "\n ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the tail is compared, so anything in front of the message may vary. On a failure
        // the full text is printed.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(LayerBindingsTest, ColourLayersTakeTheirColoursFromTables)
{
    let("red", "fw.LayerColor:create({r = 255, g = 0, b = 0}, 30, 20)");
    auto* red = object<LayerColor>("red");
    EXPECT_EQ(red->getDisplayedColor(), Color3B(255, 0, 0));
    EXPECT_EQ(red->getDisplayedOpacity(), 255) << "a colour without alpha is opaque";
    EXPECT_EQ(red->getContentSize(), Size(30, 20));
    // Only the width changes, from 30 x 20 to 5 x 20, and the layer itself is returned for
    // chaining.
    EXPECT_TRUE(boolean("return red:changeWidth(5) == red"));
    EXPECT_EQ(red->getContentSize(), Size(5, 20));
    // A colour alone fills the window.
    let("full", "fw.LayerColor:create({r = 255, g = 0, b = 0})");
    EXPECT_EQ(object<LayerColor>("full")->getDisplayedColor(), Color3B(255, 0, 0));
    EXPECT_EQ(object<LayerColor>("full")->getDisplayedOpacity(), 255);
    EXPECT_EQ(object<LayerColor>("full")->getContentSize(), Size(64, 64));
    // A colour table with only a red field is accepted. The closing and true turns whatever
    // true-like result comes back into a plain boolean.
    EXPECT_TRUE(boolean("return fw.LayerColor:new():initWithColor({r = 1}, 8, 9) and true"));

    let("gradient", "fw.LayerGradient:create({r = 0, g = 0, b = 255, a = 255}, {r = 255, g = 0, b = 0, a = 0}, "
                    "{x = 1, y = 0})");
    // The opacities are the low byte of what the script gives.
    const struct {
        const char* given;
        int kept;
    } opacities[] = {{"300", 44}, {"-1", 255}, {"256", 0}, {"'7'", 7}, {"12.9", 12}};
    // The start opacity is read back through Lua and the end opacity through C++, so the loop
    // covers both setters and both ways of reading.
    for (const auto& o : opacities) {
        SCOPED_TRACE(o.given);
        run(std::string("gradient:setStartOpacity(") + o.given + ")");
        EXPECT_EQ(number("return gradient:getStartOpacity()"), o.kept);
        run(std::string("gradient:setEndOpacity(") + o.given + ")");
        EXPECT_EQ(object<LayerGradient>("gradient")->getEndOpacity(), o.kept);
    }
    EXPECT_TRUE(boolean("local v = gradient:getVector() return v.x == 1 and v.y == 0"));
    // The end colour still has its red and blue after all the opacity changes, so the opacities
    // are kept apart from the colours.
    EXPECT_TRUE(boolean("local c = gradient:getEndColor() return c.r == 255 and c.b == 0"));
    // No argument at all is a valid form, while a single colour is refused in the signature test
    // above.
    EXPECT_EQ(text("return tolua.type(fw.LayerGradient:create())"), "fw.LayerGradient");
}

TEST_F(LayerBindingsTest, AMultiplexIsBuiltFromTheLayersOfATable)
{
    let("a", "fw.Layer:create()");
    let("b", "fw.Layer:create()");
    let("multiplex", "fw.LayerMultiplex:new()");
    // The text between the layers must not take up an index, or b would sit at 2 and the switch to
    // 1 below would miss it.
    EXPECT_TRUE(boolean("return multiplex:initWithArray({a, 'x', b})"));
    auto* multiplex = object<LayerMultiplex>("multiplex");
    EXPECT_EQ(multiplex->getLayerCount(), 2) << "the text is skipped";
    run("multiplex:switchTo(1)");
    // The layer switched to is a child of the multiplex, so its first child tells which one is
    // showing.
    EXPECT_EQ(multiplex->getChildren().at(0), object<Layer>("b"));
    // With two layers the valid indexes are 0 and 1. An index past them leaves the current layer
    // in place.
    run("multiplex:switchTo(9)"); // refused, no error
    EXPECT_EQ(multiplex->getChildren().at(0), object<Layer>("b"));
}

TEST_F(LayerBindingsTest, ParallaxChildrenArePlacedByRatioAndOffset)
{
    let("parallax", "fw.ParallaxNode:create()");
    let("child", "fw.Node:create()");
    // The parent already stands at x = 100 when the child is added. The child's x becomes -100 +
    // 100 * 0.5 + 10 = -40, so it seems to move at half the parent's speed, shifted by the offset.
    run("parallax:setPosition(100, 0) parallax:addChild(child, 1, {x = 0.5, y = 0.5}, {x = 10, y = 0})");
    EXPECT_EQ(object<Node>("child")->getPosition(), Vec2(-40.0f, 0.0f));
    EXPECT_TRUE(boolean("return parallax:removeAllChildrenWithCleanup(true) == parallax"));
    // The ratios and offsets are kept in a list beside the children. It has to be emptied with
    // them, or entries would remain for children that are gone.
    EXPECT_TRUE(object<ParallaxNode>("parallax")->getParallaxEntries().empty());
}

TEST_F(LayerBindingsTest, ProtectedChildrenAreRemovedByTagWithCleanUpUnlessToldOtherwise)
{
    let("holder", "fw.ProtectedNode:create()");
    // Both nodes stay in globals so that they can be asked about their actions after their
    // removal. The delay of 10 seconds keeps an action running throughout the test.
    run("kept = fw.Node:create() gone = fw.Node:create()\n"
        "for _, child in ipairs({kept, gone}) do child:runAction(fw.DelayTime:create(10)) end\n"
        "holder:addProtectedChild(kept, 1, 4):addProtectedChild(gone, 2, 5)");
    EXPECT_TRUE(boolean("return holder:getProtectedChildByTag(5) == gone"));
    EXPECT_TRUE(boolean("return holder:removeProtectedChildByTag(5) == holder"));
    EXPECT_TRUE(isNil("return holder:getProtectedChildByTag(5)"));
    EXPECT_EQ(number("return gone:getNumberOfRunningActions()"), 0) << "cleaned up by default";
    // The tag is given as text and converted to 4. The explicit false replaces the default
    // clean-up, so the action goes on although the node has left its parent.
    run("holder:removeProtectedChildByTag('4', false)");
    EXPECT_EQ(number("return kept:getNumberOfRunningActions()"), 1) << "not cleaned up when told so";
    EXPECT_TRUE(isNil("return holder:getProtectedChildByTag(4)"));
    run("kept:stopAllActions()"); // the action manager would hold the node past the test

    // Both children have been removed by now, which does not matter here: these calls fail on
    // their arguments. Text is a valid tag only if it reads as a number, so five is refused where
    // 4 was taken above.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"holder:removeProtectedChildByTag('five')",
         "invalid arguments in function 'lua_fw_ProtectedNode_removeProtectedChildByTag'"},
        {"holder:removeProtectedChildByTag(5, 'x')",
         "invalid arguments in function 'lua_fw_ProtectedNode_removeProtectedChildByTag'"},
        {"holder:removeProtectedChildByTag()",
         wrongCountText("fw.ProtectedNode:removeProtectedChildByTag", 0, 1, " \n")},
        {"holder:removeProtectedChild(kept, true, 1)",
         wrongCountText("fw.ProtectedNode:removeProtectedChild", 3, 1, " \n")},
        {"holder:addProtectedChild(kept, 'z')", wrongCountText("fw.ProtectedNode:addProtectedChild", 2, 3, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(LayerBindingsTest, CharacterMapLabelsComeFromImagesOrNothing)
{
    let("label", "fw.LabelAtlas:_create('0123', 'digits.png', 4, 8, 48)");
    EXPECT_EQ(text("return label:getString()"), "0123");
    // Four characters of 4 x 8 give 16 x 8.
    EXPECT_EQ(object<LabelAtlas>("label")->getContentSize(), Size(16, 8));
    run("label:setString('98765')");
    // One quad is drawn for each character, so a text longer than the one the label was made with
    // has to raise the count from four to five.
    EXPECT_EQ(object<LabelAtlas>("label")->getQuadsToDraw(), 5);
    // Scripts reach this factory as _create, even though its error text calls it create.
    EXPECT_TRUE(isNil("return fw.LabelAtlas.create"));

    let("empty", "fw.LabelAtlas:_create()");
    run("empty:setString('12')");
    EXPECT_EQ(text("return empty:getString()"), "") << "no map: the text is ignored";
    // A label made without a map is not stuck that way: initialising it with a picture gives it a
    // map, and from then on its text is kept.
    EXPECT_TRUE(boolean("return empty:initWithString('7', 'digits.png', 4, 8, 48)"));
    EXPECT_EQ(text("return empty:getString()"), "7");
    EXPECT_TRUE(isNil("return fw.LabelAtlas:_create('1', 'missing.png', 4, 8, 48)"));
}

} // namespace
} // namespace fw::test
