// Bone nodes, skeleton nodes and the extension data component from scripts:
// the overloads, the skin groups and the maps the generated rules do not
// show.
#include "AtelierScriptTest.h"

namespace fw::test {
namespace {

// The fixture builds one small skeleton in Lua, and the tests change it and read it back through
// value and errorText. The script function shown joins the sorted names of a bone's visible skins,
// so one string describes what a bone displays. Rows within a test often build on the state left
// by the row before, so their order counts. SetUp gives each test a skeleton that starts with
// "red" as the arm's one visible skin.
class BoneNodeBindingsTest : public AtelierScriptTest {
protected:
    void SetUp() override
    {
        AtelierScriptTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the result has
        // to be asked for here before any script runs.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A skeleton with the bones "arm" and "leg"; the arm shows one of
        // the skins "red", "blue" and "42".
        run("sk = atl.SkeletonNode:create()\n"
            "arm = atl.BoneNode:create() arm:setName('arm') sk:addChild(arm)\n"
            "leg = atl.BoneNode:create() leg:setName('leg') arm:addChild(leg)\n"
            "function skin(bone, name, shown) local s = fw.Sprite:create() s:setName(name)\n"
            "  bone:addSkin(s, shown) return s end\n"
            "red = skin(arm, 'red', true) blue = skin(arm, 'blue', false) num = skin(arm, '42', false)\n"
            "function shown(bone) local names = {}\n"
            "  for _, s in ipairs(bone:getVisibleSkins()) do names[#names + 1] = s:getName() end\n"
            "  table.sort(names) return table.concat(names, ',') end");
    }
};

TEST_F(BoneNodeBindingsTest, DisplaySkinTakesANameOrANode)
{
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"arm:displaySkin('blue', true)", "blue"},
        {"arm:displaySkin(42, true)", "42"},
        {"arm:displaySkin(red, true)", "red"},
        {"arm:displaySkin(blue, false)", "blue,red"},
    };
    // Each row starts from the state the last one left. With true the other skins are hidden; with
    // false they stay. The third row leaves just red, so showing blue with false gives "blue,red"
    // in sorted order. The number 42 is taken as the name '42'.
    for (const auto& c : cases) {
        run(c.code);
        EXPECT_EQ(value("shown(arm)"), c.shown) << c.code;
    }
    // The string 'x' does not convert to the flag, so neither the name form nor the node form
    // fits, and the error gives the count 2 although 2 was expected.
    EXPECT_EQ(errorText("arm:displaySkin(red, 'x')"), countText("atl.BoneNode:displaySkin", 2, 2, " \n"));
}

TEST_F(BoneNodeBindingsTest, AddSkinTakesTwoOrThreeArgumentsAndASkin)
{
    const struct {
        const char* code;
        std::string error;
    } cases[] = {
        {"arm:addSkin(fw.Node:create())", countText("atl.BoneNode:addSkin", 1, 2, " \n")},
        {"arm:addSkin(fw.Node:create(), true, true, true)", countText("atl.BoneNode:addSkin", 4, 2, " \n")},
        {"arm:addSkin(nil, true)", countText("atl.BoneNode:addSkin", 2, 2, " \n")},
        {"arm:addSkin(nil, true, true)", countText("atl.BoneNode:addSkin", 3, 2, " \n")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    // The arm still has red, blue and 42 from SetUp, so a refused call added no skin before it
    // raised its error.
    EXPECT_EQ(value("#arm:getSkins()"), "3") << "nothing was added";
    // The third argument asks for the other skins to be hidden. The list grows from 3 to 4 while
    // the visible ones are just the new node.
    run("arm:addSkin(fw.Node:create(), true, true)");
    EXPECT_EQ(value("#arm:getSkins()"), "4");
    EXPECT_EQ(value("#arm:getVisibleSkins()"), "1") << "the others were hidden";
}

TEST_F(BoneNodeBindingsTest, CreateWithALengthSetsTheDebugLength)
{
    // A number goes to the form that sets the debug length. The string 'long' cannot be read as
    // one, so it ends in the wrong count error below, as two arguments do.
    EXPECT_EQ(value("atl.BoneNode:create(50):getDebugDrawLength()"), "50");
    EXPECT_EQ(value("tolua.type(atl.BoneNode:create())"), "atl.BoneNode");
    EXPECT_EQ(errorText("atl.BoneNode:create('long')"), countText("atl.BoneNode:create", 1, 0, ""));
    EXPECT_EQ(errorText("atl.BoneNode:create(1, 2)"), countText("atl.BoneNode:create", 2, 0, ""));
}

TEST_F(BoneNodeBindingsTest, SkeletonsMapTheirBonesByName)
{
    // pairs walks a table in no fixed order, so the keys are sorted before they are joined and
    // compared.
    run("keys = {} for name, bone in pairs(sk:getAllSubBonesMap()) do keys[#keys + 1] = name .. '=' .. "
        "tolua.type(bone) end table.sort(keys)");
    EXPECT_EQ(value("table.concat(keys, ',')"), "arm=atl.BoneNode,leg=atl.BoneNode");
    EXPECT_EQ(value("sk:getBoneNode('leg') == leg"), "true");
    EXPECT_EQ(value("sk:getBoneNode('none')"), "nil");
    EXPECT_EQ(value("leg:getRootSkeletonNode() == sk"), "true");
    // The arm has one child bone, leg. The skeleton's own list goes deeper and counts both arm and
    // leg, and its skin list counts hidden skins too.
    EXPECT_EQ(value("#arm:getChildBones()"), "1");
    EXPECT_EQ(value("#sk:getAllSubBones()"), "2");
    EXPECT_EQ(value("#sk:getAllSubSkins()"), "3");
}

TEST_F(BoneNodeBindingsTest, SkinGroupsKeepTheirFirstTableAndSkipUnknownBones)
{
    // The name 'look' is registered twice. The first table stays, so the row that applies 'look'
    // below must show blue and not 42.
    run("sk:addSkinGroup('look', {arm = 'blue'})\n"
        "sk:addSkinGroup('look', {arm = '42'})");
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"sk:changeSkins({tail = 'blue'})", "red"},
        {"sk:changeSkins('nothing')", "red"},
        {"sk:changeSkins('look')", "blue"},
        {"sk:changeSkins({arm = 'red'})", "red"},
    };
    // The arm begins with red. An unknown bone and an unknown group leave it so, the group then
    // turns it to blue, and the last table turns it back to red.
    for (const auto& c : cases) {
        run(c.code);
        EXPECT_EQ(value("shown(arm)"), c.shown) << c.code;
    }
    // changeSkins takes a group name or a table, and a boolean is neither. addSkinGroup has a
    // single form, so its failure names the bound function instead of a count.
    EXPECT_EQ(errorText("sk:changeSkins(true)"), countText("atl.SkeletonNode:changeSkins", 1, 1, " \n"));
    EXPECT_EQ(errorText("sk:addSkinGroup('g', 1)"),
              "invalid arguments in function 'lua_fw_studio_SkeletonNode_addSkinGroup'");
}

TEST_F(BoneNodeBindingsTest, ExtensionDataHasItsTimelineDataHoweverMade)
{
    EXPECT_EQ(value("atl.ComExtensionData:createInstance():getCustomProperty()"), "");
    EXPECT_EQ(value("atl.ComExtensionData:createInstance():getActionTag()"), "0");
    EXPECT_EQ(value("tolua.type(atl.ComExtensionData:createInstance())"), "atl.ComExtensionData");
    // One made by new was never initialised: its tag still sticks.
    EXPECT_EQ(value("atl.ComExtensionData:new():getActionTag()"), "0");
    // The setter returns the component, so the tag can be read back in the same expression from an
    // object no Lua variable holds.
    EXPECT_EQ(value("atl.ComExtensionData:new():setActionTag(12):getActionTag()"), "12");
    EXPECT_EQ(value("atl.ComExtensionData:create():setCustomProperty('p'):getCustomProperty()"), "p");
}

} // namespace
} // namespace fw::test
