// The UI action classes from scripts: frame overloads that hide or keep the
// base's, the conversions of their setters, and the manager's lookups by
// layout file.
#include <rapidjson/document.h>

#include "AtelierScriptTest.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"

namespace fw::test {
namespace {

// The manager is one shared instance, so a layout file loaded by one test would still be found by
// the next. It is destroyed here before the base fixture's own teardown runs.
class UiActionBindingsTest : public AtelierScriptTest {
protected:
    void TearDown() override
    {
        atelier::ActionManagerEx::destroyInstance();
        AtelierScriptTest::TearDown();
    }
};

// A frame kind that binds its own one-argument getAction hides the base's, while the rotation
// frame also takes a second frame. The refused calls fail on the number of arguments: countText
// gets the count passed and then the count expected, so move:getAction(1, base) reports 2 where 1
// is wanted. An empty error text means that the call went through.
TEST_F(UiActionBindingsTest, FrameKindsBindTheGetActionFormsTheyBuild)
{
    run("base = atl.ActionFrame:new() base:setFrameIndex(0)\n"
        "move = atl.ActionMoveFrame:new() move:setPosition({x = 3, y = 4})\n"
        "turn = atl.ActionRotationFrame:new() turn:setRotation(90)");
    const struct {
        const char* code;
        std::string error;
    } cases[] = {
        {"move:getAction(1, base)", countText("atl.ActionMoveFrame:getAction", 2, 1, " \n")},
        {"base:getAction(1, 'x')", countText("atl.ActionFrame:getAction", 2, 1, " \n")},
        {"base:getAction()", countText("atl.ActionFrame:getAction", 0, 1, " \n")},
        {"turn:getAction(1, base)", ""},
        {"move:getAction(1)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    EXPECT_NE(value("turn:getAction(1, base)"), "nil");
    EXPECT_EQ(value("move:getAction(1) ~= nil"), "true");
    // The table {x = 3, y = 4} must arrive as both coordinates; adding them, 3 + 4, checks the two
    // in one expression.
    EXPECT_EQ(value("move:getPosition().x + move:getPosition().y"), "7");
}

// A fraction is cut, so 2.7 becomes 2, and a numeric string such as '3' is taken as a number. The
// third row also needs setFrameTime to return the frame, or the chained setFrameIndex would have
// nothing to act on. The rows share one frame and run in order, which leaves it at index 9 and
// time 0.5 for the checks below.
TEST_F(UiActionBindingsTest, FrameSettersConvertTheirArguments)
{
    run("frame = atl.ActionFrame:new()");
    const struct {
        const char* code;
        const char* index;
    } cases[] = {
        {"frame:setFrameIndex(2.7)", "2"},
        {"frame:setFrameIndex('3')", "3"},
        {"frame:setFrameTime(0.5):setFrameIndex(9)", "9"},
    };
    for (const auto& c : cases) {
        run(c.code);
        EXPECT_EQ(value("frame:getFrameIndex()"), c.index) << c.code;
    }
    EXPECT_EQ(errorText("frame:setFrameIndex({})"),
              "invalid arguments in function 'lua_fw_studio_ActionFrame_setFrameIndex'");
    EXPECT_EQ(value("frame:getFrameIndex()"), "9") << "a refused call changes nothing";
    EXPECT_EQ(value("frame:getFrameTime()"), "0.5");
    // Unlike the frame index, the easing list raises no error for an element that is not a number,
    // nor for a table without array entries. The test fixes just that the calls are accepted, not
    // what list results.
    EXPECT_EQ(errorText("frame:setEasingParameter({1, '2', 'x', 3})"), "");
    EXPECT_EQ(errorText("frame:setEasingParameter({a = 1})"), "");
}

// Lua compares tables by identity, so two getColor results being unequal shows that each call
// builds a new table. Writing 99 into the first therefore leaves the frame's red at 10. Opacity is
// cut and not rounded: 127.9 reads back as 127.
TEST_F(UiActionBindingsTest, TintColoursAreCopiesAndOpacityIsWhole)
{
    run("tint = atl.ActionTintFrame:new() tint:setColor({r = 10, g = 20, b = 30})\n"
        "first = tint:getColor() first.r = 99");
    EXPECT_EQ(value("tint:getColor().r"), "10");
    EXPECT_EQ(value("tint:getColor() ~= tint:getColor()"), "true");
    EXPECT_EQ(value("atl.ActionFadeFrame:new():setOpacity(127.9):getOpacity()"), "127");
    EXPECT_EQ(value("atl.ActionScaleFrame:new():setScaleX(2):setScaleY(3):getScaleY()"), "3");
}

TEST_F(UiActionBindingsTest, ObjectsLoopOnBooleansOnlyAndIgnoreMissingNodes)
{
    run("anim = atl.ActionObject:new() anim:setLoop(true)");
    // nil counts as false here, whereas the number 1 is refused on the next line, although Lua
    // itself would treat 1 as true.
    EXPECT_EQ(value("anim:setLoop(nil):getLoop()"), "false");
    EXPECT_EQ(errorText("anim:setLoop(1)"), "invalid arguments in function 'lua_fw_studio_ActionObject_setLoop'");
    EXPECT_EQ(value("anim:addActionNode(nil) == anim"), "true");
    EXPECT_EQ(value("anim:removeActionNode(nil) == anim"), "true");
    // The doubled backslash leaves \0 for Lua to read, so the name holds a zero character after
    // "walk". The name that comes back ends there.
    EXPECT_EQ(value("anim:setName('walk\\0run'):getName()"), "walk");
    // A number is not taken as a callback, and the error names the form without arguments: 1
    // passed, 0 expected. A nil callback is accepted and the object plays.
    EXPECT_EQ(errorText("anim:play(1)"), countText("atl.ActionObject:play", 1, 0, " \n"));
    EXPECT_EQ(value("anim:play(nil):isPlaying()"), "true");
}

// The file is loaded as "ui/main.json" but found as "main.json" and under another directory, since
// just the part after the last slash counts. The rows share one manager and run in order: "fade"
// is played, stopped and played again, and each isPlaying reads the state its own row has just
// set.
TEST_F(UiActionBindingsTest, TheManagerFindsActionsByTheLayoutFileName)
{
    rapidjson::Document doc;
    doc.Parse(R"({"actionlist":[{"name":"fade","loop":true,"unittime":0.1,"actionnodelist":[]}]})");
    atelier::ActionManagerEx::getInstance()->initWithDictionary("ui/main.json", doc, nullptr);
    run("manager = atl.ActionManagerEx:getInstance()");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"manager:getActionByName('deep/dir/main.json', 'fade'):getName()", "fade"},
        {"manager:getActionByName('main.json', 'fade'):getLoop()", "true"},
        {"manager:getActionByName('main.json', 'walk')", "nil"},
        {"manager:getActionByName('other.json', 'fade')", "nil"},
        {"manager:playActionByName('main.json', 'fade'):isPlaying()", "true"},
        {"manager:stopActionByName('main.json', 'fade'):isPlaying()", "false"},
        {"manager:playActionByName('main.json', 'fade', nil):isPlaying()", "true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.expression), c.value) << c.expression;
    }
    EXPECT_EQ(errorText("atl.ActionManagerEx:getInstance(1)"),
              countText("atl.ActionManagerEx:getInstance", 1, 0, "\n "));
    // The class offers scripts no constructor, so getInstance is the way to a manager.
    EXPECT_EQ(value("atl.ActionManagerEx.new"), "nil");
    // A manager value kept across destroyInstance no longer reaches it.
    run("atl.ActionManagerEx:destroyInstance()");
    EXPECT_NE(errorText("manager:getStudioVersionNumber()"), "");
    // After the destroy, getInstance gives a fresh manager that knows nothing of the file loaded
    // above.
    EXPECT_EQ(value("atl.ActionManagerEx:getInstance():getActionByName('main.json', 'fade')"), "nil");
}

} // namespace
} // namespace fw::test
