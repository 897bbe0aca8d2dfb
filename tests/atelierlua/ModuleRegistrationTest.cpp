// The registration of module atl as a whole: the classes in their order with
// their bases, a module table that was there before, and the place of the
// layout loader and the custom widget reader.
#include <algorithm>
#include <string>
#include <vector>

#include "AtelierScriptTest.h"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_manifest.hpp"

namespace fw::test {
namespace {

using ModuleRegistrationTest = AtelierScriptTest;

// The order the module registers its classes in, every base before the
// classes derived from it.
const char* const kStudioOrder[] = {
    "Frame",
    "PlayableFrame",
    "ActionTimelineNode",
    "ActionFrame",
    "ActionRotationFrame",
    "BlendFuncFrame",
    "BoneNode",
    "SkeletonNode",
    "ScaleFrame",
    "Tween",
    "ContourData",
    "ActionTimeline",
    "InnerActionFrame",
    "ActionTimelineData",
    "DisplayData",
    "ArmatureDisplayData",
    "MovementData",
    "ArmatureDataManager",
    "ColorFrame",
    "BatchNode",
    "BaseData",
    "FrameData",
    "Timeline",
    "ComController",
    "BoneData",
    "ComRender",
    "SkewFrame",
    "RotationSkewFrame",
    "ParticleDisplayData",
    "ActionFadeFrame",
    "VisibleFrame",
    "PositionFrame",
    "RotationFrame",
    "ArmatureData",
    "ActionObject",
    "Skin",
    "MovementBoneData",
    "EventFrame",
    "DisplayManager",
    "GUIReader",
    "ArmatureAnimation",
    "Armature",
    "SpriteDisplayData",
    "ActionManagerEx",
    "Bone",
    "ZOrderFrame",
    "ActionTintFrame",
    "TextureData",
    "ActionMoveFrame",
    "SceneReader",
    "ActionTimelineCache",
    "AlphaFrame",
    "ComAudio",
    "ComExtensionData",
    "AnimationData",
    "AnchorPointFrame",
    "ActionScaleFrame",
    "TextureFrame",
    "ComAttribute",
};

// The expected list is kStudioOrder cut down to the names the manifest holds, so the comparison
// checks relative order and also works for a manifest that registers part of the classes. A
// manifest giving Bone before Frame fails, since expected then reads Frame, Bone. A registered
// class that the list lacks fails too, as does one registered twice, because expected takes each
// listed name once.
TEST_F(ModuleRegistrationTest, ClassesComeInTheModulesOrder)
{
    const luabind::Manifest& m = luabind::manifest_fw_studio();
    std::vector<std::string> registered;
    for (int i = 0; i < m.classCount; ++i) {
        registered.emplace_back(m.classes[i].name);
    }
    std::vector<std::string> expected;
    for (const char* name : kStudioOrder) {
        if (std::find(registered.begin(), registered.end(), name) != registered.end()) {
            expected.emplace_back(name);
        }
    }
    EXPECT_EQ(registered, expected) << "every class is in the list, in its place";
    // Pins the length of the list itself, so adding or dropping an entry means changing this
    // number as well.
    EXPECT_EQ(std::size(kStudioOrder), 59u);
}

// Each expression goes through type(), so a missing method shows up as "nil" in the comparison
// instead of raising a Lua error. The last three rows create no object: they check that the
// reader's table sits in atl while the loader's functions sit in fw.
TEST_F(ModuleRegistrationTest, ObjectsAnswerTheirBasesMethods)
{
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"type(atl.SkeletonNode:create().getDebugDrawLength)", "function"},
        {"type(atl.SkeletonNode:create().getPosition)", "function"},
        {"type(atl.ActionRotationFrame:new().setFrameIndex)", "function"},
        {"type(atl.ActionRotationFrame:new().retain)", "function"},
        {"type(atl.ComAudio:create().getOwner)", "function"},
        {"type(atl.CustomGUIReader)", "table"},
        {"type(fw.ATLoader.createNode)", "function"},
        {"type(fw.ATLoader.createTimeline)", "function"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.expression), c.value) << c.expression;
    }
}

// Replaces the global atl with a plain table and registers the module a second time in the same
// state. Registration has to fill the table it finds; making a new one would lose the field keep.
TEST_F(ModuleRegistrationTest, AnExistingModuleTableKeepsItsOtherFields)
{
    run("atl = {keep = 'mine'}");
    ASSERT_EQ(register_atelier_module(L()), 1);
    // Registration must pop whatever it pushed, so the stack is as empty afterwards as it was
    // before.
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(value("atl.keep"), "mine");
    EXPECT_EQ(value("type(atl.BoneNode)"), "table");
    // Objects created through the refilled table must still carry their full type name, not just
    // be reachable by the class name.
    EXPECT_EQ(value("tolua.type(atl.BoneNode:create())"), "atl.BoneNode");
}

} // namespace
} // namespace fw::test
