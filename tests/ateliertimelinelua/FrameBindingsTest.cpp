// The frame base and the frame kinds from scripts: values through the
// accessors and the conversions' rules, the kinds' own types through clone
// and the base's methods, and the error texts where a call is refused.
#include <string>

#include "TimelineScriptTest.h"

namespace fw::test {
namespace {

using FrameBindingsTest = TimelineScriptTest;

// Class names as scripts see them under "atl.". The same names appear in the expected error texts,
// so a kind added here must follow the whole pattern of the test below.
const char* const kKinds[] = {
    "VisibleFrame",  "TextureFrame", "RotationFrame",    "SkewFrame",        "RotationSkewFrame",
    "PositionFrame", "ScaleFrame",   "AnchorPointFrame", "InnerActionFrame", "ColorFrame",
    "AlphaFrame",    "EventFrame",   "ZOrderFrame",      "BlendFuncFrame",   "PlayableFrame",
};

// Asks for the script type after each way of getting a frame. A clone handed out as the plain base
// type would lose its kind's own methods.
TEST_F(FrameBindingsTest, EveryKindKeepsItsOwnTypeThroughNewCreateAndClone)
{
    // Copies each name into a std::string so that it can be joined with the script text by "+".
    for (const std::string kind : kKinds) {
        SCOPED_TRACE(kind);
        const std::string type = "atl." + kind;
        EXPECT_EQ(value("tolua.type(atl." + kind + ":new())"), type);
        EXPECT_EQ(value("tolua.type(atl." + kind + ":create())"), type);
        // The globals f and c stay in the script state for the checks that follow. Tweening is on
        // by default, so false, like index 7, shows that clone copies the values.
        run("f = atl." + kind + ":create() f:setFrameIndex(7) f:setTween(false) c = f:clone()");
        EXPECT_EQ(value("tolua.type(c)"), type);
        EXPECT_EQ(value("rawequal(c, f)"), "false");
        EXPECT_EQ(value("c:getFrameIndex()"), "7");
        EXPECT_EQ(value("c:isTween()"), "false");
        // The base's methods, and fw.Ref's, answer on every kind.
        EXPECT_EQ(value("type(c.retain)"), "function");
        // The setter returns the frame itself, which is what lets calls be chained.
        EXPECT_EQ(value("c:setTweenType(3):getTweenType()"), "3");
        // One argument is given where none is taken. The error for new names the constructor, as
        // in "atl.ScaleFrame:ScaleFrame", while the one for create names create and differs in its
        // line break.
        EXPECT_EQ(errorText("atl." + kind + ":new(1)"), wrongCount("atl." + kind + ":" + kind, 1, 0));
        EXPECT_EQ(errorText("atl." + kind + ":create(1)"), wrongCount("atl." + kind + ":create", 1, 0, "\n "));
    }
    // The base class has no constructor of its own.
    EXPECT_EQ(value("type(atl.Frame.new)"), "nil");
}

// Each case runs its script and then evaluates an expression on the global f that the script left.
// Expected values are text, and fractions such as 0.5 and 0.25 are exact in binary, so they print
// without rounding noise.
TEST_F(FrameBindingsTest, TransformValuesReadBackAsStored)
{
    // Some rows show conversion rules: a point without y gets 0, a numeric string such as '2'
    // counts as a number in the easing list, and a nil tween flag reads as false.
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
        {"f = atl.RotationFrame:new() f:setEasingParams({1, '2', true})", "table.concat(f:getEasingParams(), ',')",
         "1,2"},
        {"f = atl.RotationFrame:new()", "#f:getEasingParams() .. ',' .. tostring(f:isTween())", "0,true"},
        {"f = atl.RotationFrame:new() f:setTween(nil)", "f:isTween()", "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        run(c.script);
        EXPECT_EQ(value(c.expression), c.expected);
    }
}

// Alpha keeps the low byte, so 256 becomes 0 and 300 becomes 300 - 256 = 44. Z orders are cut
// towards zero, so 2.9 gives 2 and -1.5 gives -1. Rows without a setter call pin the defaults.
TEST_F(FrameBindingsTest, OneValueFramesStoreWhatTheirConversionsGive)
{
    const struct {
        const char* script;
        const char* expression;
        const char* expected;
    } cases[] = {
        {"f = atl.ColorFrame:new()", "f:getColor().r .. ',' .. f:getColor().g .. ',' .. f:getColor().b", "255,255,255"},
        {"f = atl.ColorFrame:new() f:setColor({r = 10, g = 20, b = 30})",
         "f:getColor().r .. ',' .. f:getColor().g .. ',' .. f:getColor().b", "10,20,30"},
        {"f = atl.AlphaFrame:new()", "f:getAlpha()", "255"},
        // Read as 16 bits, stored as the low byte.
        {"f = atl.AlphaFrame:new() f:setAlpha(128)", "f:getAlpha()", "128"},
        {"f = atl.AlphaFrame:new() f:setAlpha(256)", "f:getAlpha()", "0"},
        {"f = atl.AlphaFrame:new() f:setAlpha(300)", "f:getAlpha()", "44"},
        {"f = atl.ZOrderFrame:new()", "f:getZOrder()", "0"},
        {"f = atl.ZOrderFrame:new() f:setZOrder(2.9)", "f:getZOrder()", "2"},
        {"f = atl.ZOrderFrame:new() f:setZOrder(-1.5)", "f:getZOrder()", "-1"},
        {"f = atl.EventFrame:new()", "'[' .. f:getEvent() .. ']'", "[]"},
        {"f = atl.EventFrame:new() f:setEvent('hit')", "f:getEvent()", "hit"},
        {"f = atl.PlayableFrame:new()", "'[' .. f:getPlayableAct() .. ']'", "[]"},
        // Any action is kept; only "start" and "stop" do anything when entered.
        {"f = atl.PlayableFrame:new() f:setPlayableAct('rewind')", "f:getPlayableAct()", "rewind"},
        {"f = atl.BlendFuncFrame:new() f:setBlendFunc({src = 1, dst = 771})",
         "f:getBlendFunc().src .. ',' .. f:getBlendFunc().dst", "1,771"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        run(c.script);
        EXPECT_EQ(value(c.expression), c.expected);
    }
    // Colours are copied both ways. Changing t.r to 99 after the call leaves the stored 1, and two
    // reads give two separate tables, neither of them t.
    run("f = atl.ColorFrame:new() t = {r = 1, g = 2, b = 3} f:setColor(t) t.r = 99 a = f:getColor() b = f:getColor()");
    EXPECT_EQ(value("a.r .. ',' .. tostring(rawequal(a, b)) .. ',' .. tostring(rawequal(a, t))"), "1,false,false");
}

// A frame from new has the flag off until init is called; one from create has it on already. init
// returns the same frame, and a clone of a created frame has the flag on as well.
TEST_F(FrameBindingsTest, EventFramesFireWhenPassedOnlyOnceInitialised)
{
    EXPECT_EQ(value("atl.EventFrame:new():isEnterWhenPassed()"), "false");
    EXPECT_EQ(value("atl.EventFrame:create():isEnterWhenPassed()"), "true");
    run("f = atl.EventFrame:new()");
    EXPECT_EQ(value("rawequal(f:init(), f)"), "true");
    EXPECT_EQ(value("f:isEnterWhenPassed()"), "true");
    EXPECT_EQ(value("atl.EventFrame:create():clone():isEnterWhenPassed()"), "true");
    EXPECT_EQ(errorText("atl.EventFrame:new():init(1)"), wrongCount("atl.EventFrame:init", 1, 0));
}

// Writing 9 into the first table must not reach the frame, so the second read still gives 1,2.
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
    // With the flag on, the range setters leave the stored range alone: 5 and 6 are not taken and
    // 3,9 remains. The order matters, as the first range is set while the flag is still off.
    run("f:setEnterWithName(true) f:setStartFrameIndex(5):setEndFrameIndex(6)");
    EXPECT_EQ(value("f:getStartFrameIndex() .. ',' .. f:getEndFrameIndex()"), "3,9");
}

// Uses rawequal because scripts compare and index by identity, so getNode must hand back the very
// object that was set. Passing nil clears the node, and a frame that was put in no timeline
// reports nil for it.
TEST_F(FrameBindingsTest, TheNodeAndTimelineReadBackAsTheSameObjects)
{
    run("f = atl.ScaleFrame:new() n = fw.Node:create() f:setNode(n)");
    EXPECT_EQ(value("rawequal(f:getNode(), n)"), "true");
    run("f:setNode(nil)");
    EXPECT_EQ(value("f:getNode()"), "nil");
    EXPECT_EQ(value("f:getTimeline()"), "nil");
    EXPECT_EQ(value("f:isEnterWhenPassed()"), "false");
}

// A failed conversion names the binding function, while a wrong argument count names the script
// method. Conversions are strict in places: setTween refuses the number 1, setZOrder refuses true,
// and setNode refuses an object of another class.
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
        {"atl.ColorFrame:new():setColor(5)", "lua_fw_studio_ColorFrame_setColor"},
        {"atl.AlphaFrame:new():setAlpha('opaque')", "lua_fw_studio_AlphaFrame_setAlpha"},
        {"atl.EventFrame:new():setEvent({})", "lua_fw_studio_EventFrame_setEvent"},
        {"atl.ZOrderFrame:new():setZOrder(true)", "lua_fw_studio_ZOrderFrame_setZOrder"},
        {"atl.BlendFuncFrame:new():setBlendFunc(1)", "lua_fw_studio_BlendFuncFrame_setBlendFunc"},
        {"atl.PlayableFrame:new():setPlayableAct({})", "lua_fw_studio_PlayableFrame_setPlayableAct"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.call), invalid(c.binding)) << c.call;
    }
    // pcall keeps the error from ending the script, so the check can show that a refused call
    // leaves the old scale of 4 in place.
    run("f = atl.ScaleFrame:new() f:setScale(4) pcall(function() f:setScale('big') end)");
    EXPECT_EQ(value("f:getScaleX()"), "4");
    // The counts leave out the object itself: setScale() has 0 arguments where 1 is wanted, and
    // getScaleX(1) has 1 where none is.
    EXPECT_EQ(errorText("atl.ScaleFrame:new():setScale()"), wrongCount("atl.ScaleFrame:setScale", 0, 1));
    EXPECT_EQ(errorText("atl.ScaleFrame:new():getScaleX(1)"), wrongCount("atl.ScaleFrame:getScaleX", 1, 0));
    EXPECT_EQ(errorText("atl.ZOrderFrame:create(5)"), wrongCount("atl.ZOrderFrame:create", 1, 0, "\n "));
    EXPECT_EQ(errorText("atl.AlphaFrame:new():setAlpha()"), wrongCount("atl.AlphaFrame:setAlpha", 0, 1));
    // The same rule for a value that is narrowed when stored: the refused text leaves alpha at 7.
    run("f = atl.AlphaFrame:new() f:setAlpha(7) pcall(function() f:setAlpha('x') end)");
    EXPECT_EQ(value("f:getAlpha()"), "7");
}

} // namespace
} // namespace fw::test
