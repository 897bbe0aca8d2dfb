// Bones, display managers and batch nodes from scripts: the forms their
// calls take, the displays they switch between, and the refusal of bones
// that have not been initialised.
#include <gtest/gtest.h>

#include "ArmatureScriptTest.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/atelier/armature/ColliderDetector.h"
#include "editor-support/atelier/armature/DisplayManager.h"

namespace {

using fw::test::ArmatureScriptTest;

// The tests build their objects in Lua with run, read results back as text through value and
// compare raised errors through errorText. Where a script cannot show the state, global fetches
// the same object for a check in C++. Lua globals set by one run are used by the later calls of
// the same test, so the order of the statements matters. They go from creation through parenting
// and displays to converted results and refused calls.
class BoneBindingsTest : public ArmatureScriptTest {};

TEST_F(BoneBindingsTest, BonesAreMadeWithOrWithoutAName)
{
    EXPECT_EQ(value("tolua.type(atl.Bone:create())"), "atl.Bone");
    EXPECT_EQ(value("atl.Bone:create('arm'):getName()"), "arm");
    EXPECT_EQ(value("tolua.type(atl.Bone:new())"), "atl.Bone");
    EXPECT_EQ(value("tolua.type(atl.BatchNode:create())"), "atl.BatchNode");
    // Node methods reach the bone through its base.
    EXPECT_EQ(value("atl.Bone:create():setPosition(3, 4):getPositionX()"), "3");
    // A bone made by new has not been initialised, so init must run before the tween, the display
    // manager and the tween data are asked for. The last test shows the other side: getTween
    // answers nil on such a bone.
    run("late = atl.Bone:new()");
    EXPECT_EQ(value("late:init('leg')"), "true");
    EXPECT_EQ(value("late:getName() .. ' ' .. tolua.type(late:getTween())"), "leg atl.Tween");
    EXPECT_EQ(value("tolua.type(late:getDisplayManager()) .. ' ' .. tolua.type(late:getTweenData())"),
              "atl.DisplayManager atl.FrameData");
}

TEST_F(BoneBindingsTest, ChildBonesLeaveTheirParentWhenAsked)
{
    run("parent = atl.Bone:create('body')\nchild = atl.Bone:create('arm')\nparent:addChildBone(child)");
    EXPECT_EQ(value("rawequal(child:getParentBone(), parent)"), "true");
    // A refused call must leave the link between the bones as it was, which is why the parent is
    // compared again right after the error.
    EXPECT_EQ(errorText("child:removeFromParent()"),
              "atl.Bone:removeFromParent has wrong number of arguments: 0, was expecting 1 \n");
    EXPECT_EQ(value("rawequal(child:getParentBone(), parent)"), "true");
    // The setter-like call hands back the bone for chaining. rawequal demands the very same Lua
    // value, not just another wrapper of the same bone.
    EXPECT_EQ(value("rawequal(child:removeFromParent(true), child)"), "true");
    EXPECT_EQ(value("child:getParentBone()"), "nil");
    // The child's link to its parent has just been seen to be nil. The parent's own count is read
    // in C++ so that both ends of the link are covered.
    EXPECT_EQ(global<atelier::Bone>("parent")->getChildrenCount(), 0);
    // Nil passes here as the boolean and the bone is still removed, while a number in that kind of
    // place is refused, as removeFromParent(1) shows in the last test.
    run("parent:addChildBone(child)\nparent:removeChildBone(child, nil)");
    EXPECT_EQ(value("child:getParentBone()"), "nil");
}

TEST_F(BoneBindingsTest, DisplaysAreAddedAndSwitchedByIndexOrName)
{
    // The loop fills indices 0, 1 and 2, giving three displays. The string '2' converts to the
    // index 2, and nil is taken for the flag.
    run("bone = atl.Bone:create('arm')\n"
        "for i = 0, 2 do bone:addDisplay(atl.SpriteDisplayData:create(), i) end\n"
        "bone:changeDisplayWithIndex('2', nil)");
    auto* bone = global<atelier::Bone>("bone");
    // A null bone has to end the test here, since the next line dereferences it.
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->getDisplayManager()->getDecorativeDisplayList().size(), 3u);
    EXPECT_EQ(value("bone:getDisplayManager():getCurrentDisplayIndex()"), "2");
    EXPECT_EQ(value("tolua.type(bone:getDisplayRenderNode())"), "atl.Skin");
    // The list's elements have no Lua type: the table is empty.
    EXPECT_EQ(value("next(bone:getDisplayManager():getDecorativeDisplayList())"), "nil");
    // Index -1 selects no display, so the bone has no render node left and the getter gives nil.
    run("bone:changeDisplayWithIndex(-1, true)");
    EXPECT_EQ(value("bone:getDisplayRenderNode()"), "nil");
    // A node is a display of its own.
    run("bone:addDisplay(fw.Node:create(), 0)\nbone:changeDisplayWithIndex(0, true)");
    EXPECT_EQ(value("tolua.type(bone:getDisplayRenderNode())"), "fw.Node");
}

TEST_F(BoneBindingsTest, ResultsComeAsTablesAndNumbers)
{
    run("bone = atl.Bone:create('arm')\nm = bone:getNodeToArmatureTransform()");
    // The matrix arrives as a flat table of 16 numbers counted from 1. For a new bone it is the
    // identity: m[1] and m[16] lie on the diagonal and are 1, m[2] lies off it and is 0.
    EXPECT_EQ(value("#m .. ' ' .. m[1] .. ' ' .. m[16] .. ' ' .. m[2]"), "16 1 1 0");
    EXPECT_EQ(value("bone:setBlendFunc({src = 1, dst = 0}):getBlendFunc().dst"), "0");
    // The collision detector has no Lua type: one nil, never the bone. A
    // display whose texture has a contour gives the bone one.
    run("atl.ArmatureDataManager:getInstance():addTextureData('',\n"
        "  atl.TextureData:create():addContourData(atl.ContourData:create():addVertex({x = 0, y = 0})))\n"
        "shape = atl.Bone:create('shape')\n"
        "shape:addDisplay(atl.SpriteDisplayData:create(), 0):changeDisplayWithIndex(0, true)");
    // Scripts get nil whether or not a detector exists, so this check is what makes the "shape"
    // round of the loop differ from the "bone" round.
    ASSERT_NE(global<atelier::Bone>("shape")->getColliderDetector(), nullptr);
    for (const char* holder : {"bone", "shape"}) {
        // select('#', ...) counts the results, which tells one nil from no result at all. The
        // expected text is therefore the count 1 followed by nil.
        const std::string call = std::string(holder) + ":getColliderDetector()";
        EXPECT_EQ(value("select('#', " + call + ") .. ' ' .. tostring(" + call + ")"), "1 nil") << holder;
    }
    run("dm = atl.DisplayManager:create(bone)");
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The bone has had no display added yet, so points miss and sizes are 0. containPoint is tried
    // in both its forms, with one point table and with two numbers.
    for (const Case& c : {Case{"dm:containPoint({x = 1, y = 2})", "false"}, Case{"dm:containPoint(1, 2)", "false"},
                          Case{"dm:getContentSize().width", "0"}, Case{"dm:getBoundingBox().height", "0"},
                          Case{"dm:getAnchorPoint().x", "0"}, Case{"dm:isVisible()", "true"},
                          Case{"dm:setForceChangeDisplay(true):isForceChangeDisplay()", "true"},
                          Case{"dm:getDisplayRenderNodeType()", "3"}}) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    run("bone:addDisplay(atl.SpriteDisplayData:create(), 0):changeDisplayWithIndex(0, true)");
    // Visibility set on the manager has to reach the node it shows, so the flag is read from the
    // manager first and then from the render node.
    EXPECT_EQ(value("bone:getDisplayManager():setVisible(false):isVisible()"), "false");
    EXPECT_EQ(value("bone:getDisplayRenderNode():isVisible()"), "false");
}

TEST_F(BoneBindingsTest, CallsThatCannotBeTakenRaiseErrors)
{
    // Three subjects serve the rows below: an initialised bone, a bone whose init has not run and
    // a manager whose init has not run.
    run("bone = atl.Bone:create('arm')\nbare = atl.Bone:new()\ndm = atl.DisplayManager:new()");
    struct Case {
        const char* code;
        std::string error;
    };
    // Functions with several forms report a failed conversion as a wrong count even when the count
    // fits, as addDisplay(3, 0) does with 2 given and 2 expected. Functions with one form name
    // themselves in an invalid arguments text. Trailing spaces and line breaks are part of the
    // comparison.
    const Case cases[] = {
        {"atl.Bone:create('a', 'b')", "atl.Bone:create has wrong number of arguments: 2, was expecting 0"},
        {"atl.Bone:create({})", "atl.Bone:create has wrong number of arguments: 1, was expecting 0"},
        {"dm:containPoint(1)", "atl.DisplayManager:containPoint has wrong number of arguments: 1, was expecting 1 \n"},
        {"bone:addDisplay(3, 0)", "atl.Bone:addDisplay has wrong number of arguments: 2, was expecting 2 \n"},
        {"bone:removeFromParent(1)", invalidArguments("lua_fw_studio_Bone_removeFromParent")},
        {"bone:changeDisplayWithName({}, true)", invalidArguments("lua_fw_studio_Bone_changeDisplayWithName")},
        {"atl.DisplayManager:create()",
         "atl.DisplayManager:create has wrong number of arguments: 0, was expecting 1\n "},
        {"atl.BatchNode:create(1)", "atl.BatchNode:create has wrong number of arguments: 1, was expecting 0\n "},
        // Nil where a bone is needed.
        {"bone:addChildBone(nil)", invalidArguments("lua_fw_studio_Bone_addChildBone")},
        {"bone:removeChildBone(nil, true)", invalidArguments("lua_fw_studio_Bone_removeChildBone")},
        {"bone:setBoneData(nil)", invalidArguments("lua_fw_studio_Bone_setBoneData")},
        // A bone whose init has not run has no displays or tween to use.
        {"bone:addChildBone(bare)", invalidArguments("lua_fw_studio_Bone_addChildBone")},
        {"bare:updateZOrder()", invalidArguments("lua_fw_studio_Bone_updateZOrder")},
        {"bare:changeDisplayWithIndex(0, true)", invalidArguments("lua_fw_studio_Bone_changeDisplayWithIndex")},
        {"bare:setArmature(nil)", invalidArguments("lua_fw_studio_Bone_setArmature")},
        {"bare:addDisplay(atl.SpriteDisplayData:create(), 0)",
         "atl.Bone:addDisplay has wrong number of arguments: 2, was expecting 2 \n"},
        // Another class's object, or none, as the bone.
        {"atl.Bone.updateColor(atl.BoneData:create())", "invalid 'self' in function 'lua_fw_studio_Bone_updateColor'"},
        {"atl.DisplayManager.isVisible(bone)", "invalid 'self' in function 'lua_fw_studio_DisplayManager_isVisible'"},
    };
    // The rows share the same three objects, so a call that is refused must not change them for
    // the rows after it.
    for (const Case& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    // What an uninitialised bone can answer, it answers.
    EXPECT_EQ(value("bare:getDisplayRenderNode()"), "nil");
    EXPECT_EQ(value("bare:getColliderDetector()"), "nil");
    EXPECT_EQ(value("bare:getTween()"), "nil");
    // Managers without a bone work on their own list.
    EXPECT_EQ(
        value("atl.DisplayManager:create(nil):addDisplay(atl.SpriteDisplayData:create(), 0):getCurrentDisplayIndex()"),
        "-1");
    // Here dm comes from new, and init accepts nil in place of a bone.
    EXPECT_EQ(value("dm:init(nil)"), "true");
}

} // namespace
