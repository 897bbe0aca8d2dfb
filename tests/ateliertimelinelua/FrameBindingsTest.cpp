// The frame base and the frame kinds from scripts: values through the
// accessors and the conversions' rules, the kinds' own types through clone
// and the base's methods, and the error texts where a call is refused.
#include <string>

#include "TimelineScriptTest.h"

namespace fw::test {
namespace {

using FrameBindingsTest = TimelineScriptTest;

const char* const kKinds[] = {
    "VisibleFrame", "TextureFrame", "RotationFrame",    "SkewFrame",         "RotationSkewFrame",
    "PositionFrame", "ScaleFrame",  "AnchorPointFrame", "InnerActionFrame",
};

TEST_F(FrameBindingsTest, EveryKindKeepsItsOwnTypeThroughNewCreateAndClone)
{
    for (const std::string kind : kKinds) {
        SCOPED_TRACE(kind);
        const std::string type = "atl." + kind;
        EXPECT_EQ(value("tolua.type(atl." + kind + ":new())"), type);
        EXPECT_EQ(value("tolua.type(atl." + kind + ":create())"), type);
        run("f = atl." + kind + ":create() f:setFrameIndex(7) f:setTween(false) c = f:clone()");
        EXPECT_EQ(value("tolua.type(c)"), type);
        EXPECT_EQ(value("rawequal(c, f)"), "false");
        EXPECT_EQ(value("c:getFrameIndex()"), "7");
        EXPECT_EQ(value("c:isTween()"), "false");
        // The base's methods, and fw.Ref's, answer on every kind.
        EXPECT_EQ(value("type(c.retain)"), "function");
        EXPECT_EQ(value("c:setTweenType(3):getTweenType()"), "3");
        EXPECT_EQ(errorText("atl." + kind + ":new(1)"), wrongCount("atl." + kind + ":" + kind, 1, 0));
        EXPECT_EQ(errorText("atl." + kind + ":create(1)"), wrongCount("atl." + kind + ":create", 1, 0, "\n "));
    }
    // The base class has no constructor of its own.
    EXPECT_EQ(value("type(atl.Frame.new)"), "nil");
}

TEST_F(FrameBindingsTest, TransformValuesReadBackAsStored)
{
    const struct {
        const char* script;
        const char* expression;
        const char* expected;
    } cases[] = {
        {"f = atl.ScaleFrame:new() f:setScale(2)", "f:getScaleX() .. ',' .. f:getScaleY()", "2,2"},
        {"f = atl.ScaleFrame:new() f:setScaleX(3):setScaleY(0.5)", "f:getScaleX() .. ',' .. f:getScaleY()", "3,0.5"},
        {"f = atl.PositionFrame:new() f:setPosition({x = 1})", "f:getX() .. ',' .. f:getY()", "1,0"},
        {"f = atl.PositionFrame:new() f:setX(4):setY(-2)", "f:getPosition().x .. ',' .. f:getPosition().y", "4,-2"},
        {"f = atl.AnchorPointFrame:new() f:setAnchorPoint({x = 0.25, y = 1})",
         "f:getAnchorPoint().x .. ',' .. f:getAnchorPoint().y", "0.25,1"},
        {"f = atl.SkewFrame:new() f:setSkewX(10):setSkewY(20)", "f:getSkewX() .. ',' .. f:getSkewY()", "10,20"},
        {"f = atl.RotationSkewFrame:new() f:setSkewX(5)", "f:getSkewX() .. ',' .. f:getSkewY()", "5,0"},
        {"f = atl.RotationFrame:new() f:setRotation(45)", "f:getRotation()", "45"},
        {"f = atl.VisibleFrame:new() f:setVisible(false)", "f:isVisible()", "false"},
        {"f = atl.TextureFrame:new() f:setTextureName('hero.png')", "f:getTextureName()", "hero.png"},
        {"f = atl.InnerActionFrame:new() f:setInnerActionType(1):setSingleFrameIndex(4)",
         "f:getInnerActionType() .. ',' .. f:getSingleFrameIndex()", "1,4"},
        // Frame indexes are truncated by the conversion.
        {"f = atl.RotationFrame:new() f:setFrameIndex(2.7)", "f:getFrameIndex()", "2"},
        // Elements that are not numbers are skipped.
        {"f = atl.RotationFrame:new() f:setEasingParams({1, '2', true})",
         "table.concat(f:getEasingParams(), ',')", "1,2"},
        {"f = atl.RotationFrame:new()", "#f:getEasingParams() .. ',' .. tostring(f:isTween())", "0,true"},
        {"f = atl.RotationFrame:new() f:setTween(nil)", "f:isTween()", "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        run(c.script);
        EXPECT_EQ(value(c.expression), c.expected);
    }
}

TEST_F(FrameBindingsTest, PointsComeOutAsNewTables)
{
    run("f = atl.PositionFrame:new() f:setPosition({x = 1, y = 2}) a = f:getPosition() a.x = 9 b = f:getPosition()");
    EXPECT_EQ(value("rawequal(a, b)"), "false");
    EXPECT_EQ(value("b.x .. ',' .. b.y"), "1,2");
}

TEST_F(FrameBindingsTest, InnerActionRangeAndNameFollowTheEnterWithNameFlag)
{
    run("f = atl.InnerActionFrame:new()\n"
        "f:setStartFrameIndex(3):setEndFrameIndex(9):setAnimationName('walk')");
    EXPECT_EQ(value("f:getStartFrameIndex() .. ',' .. f:getEndFrameIndex()"), "3,9");
    run("f:setEnterWithName(true) f:setStartFrameIndex(5):setEndFrameIndex(6)");
    EXPECT_EQ(value("f:getStartFrameIndex() .. ',' .. f:getEndFrameIndex()"), "3,9");
}

TEST_F(FrameBindingsTest, TheNodeAndTimelineReadBackAsTheSameObjects)
{
    run("f = atl.ScaleFrame:new() n = fw.Node:create() f:setNode(n)");
    EXPECT_EQ(value("rawequal(f:getNode(), n)"), "true");
    run("f:setNode(nil)");
    EXPECT_EQ(value("f:getNode()"), "nil");
    EXPECT_EQ(value("f:getTimeline()"), "nil");
    EXPECT_EQ(value("f:isEnterWhenPassed()"), "false");
}

TEST_F(FrameBindingsTest, ArgumentsThatDoNotConvertAreRefused)
{
    const struct {
        const char* call;
        const char* binding;
    } cases[] = {
        {"atl.ScaleFrame:new():setTween(1)", "lua_fw_studio_Frame_setTween"},
        {"atl.ScaleFrame:new():setEasingParams(5)", "lua_fw_studio_Frame_setEasingParams"},
        {"atl.ScaleFrame:new():setFrameIndex('x')", "lua_fw_studio_Frame_setFrameIndex"},
        {"atl.ScaleFrame:new():setNode(atl.ScaleFrame:new())", "lua_fw_studio_Frame_setNode"},
        {"atl.ScaleFrame:new():setScale('big')", "lua_fw_studio_ScaleFrame_setScale"},
        {"atl.PositionFrame:new():setPosition(3)", "lua_fw_studio_PositionFrame_setPosition"},
        {"atl.InnerActionFrame:new():setAnimationName({})", "lua_fw_studio_InnerActionFrame_setAnimationName"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.call), invalid(c.binding)) << c.call;
    }
    run("f = atl.ScaleFrame:new() f:setScale(4) pcall(function() f:setScale('big') end)");
    EXPECT_EQ(value("f:getScaleX()"), "4");
    EXPECT_EQ(errorText("atl.ScaleFrame:new():setScale()"), wrongCount("atl.ScaleFrame:setScale", 0, 1));
    EXPECT_EQ(errorText("atl.ScaleFrame:new():getScaleX(1)"), wrongCount("atl.ScaleFrame:getScaleX", 1, 0));
}

} // namespace
} // namespace fw::test
