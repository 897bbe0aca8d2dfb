// The armature records from scripts: creating and filling them, reading them
// back under their own Lua types, and the refusal of arguments the records
// cannot take.
#include <gtest/gtest.h>

#include "ArmatureScriptTest.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"

namespace {

using fw::test::ArmatureScriptTest;

// Records are built and filled by Lua snippets, then read back as text or through the native
// object behind a Lua global. Lookups by name give nil when nothing matches, while lookups by
// index raise an error outside the list. Add calls return their container, so the snippets nest
// and chain them. Records made by scripts belong to the autorelease pool, and only the last test
// clears it, so the others use theirs without retaining them.
class ArmatureDataBindingsTest : public ArmatureScriptTest {};

TEST_F(ArmatureDataBindingsTest, DisplayNamesLoseOnlyTheirLastExtension)
{
    struct Case {
        const char* name;
        const char* texture;
    };
    // The cut is made at the last dot: "arm/hand.v2.png" loses ".png" and keeps ".v2". With no dot
    // the name is unchanged, a leading dot leaves an empty string, and a trailing dot is simply
    // dropped.
    for (const Case& c : {Case{"hand.png", "hand"}, Case{"arm/hand.v2.png", "arm/hand.v2"}, Case{"hand", "hand"},
                          Case{".png", ""}, Case{"hand.", "hand"}}) {
        EXPECT_EQ(value(std::string("atl.DisplayData:changeDisplayToTexture('") + c.name + "')"), c.texture) << c.name;
    }
    // A number is taken as its text.
    EXPECT_EQ(value("atl.DisplayData:changeDisplayToTexture(1.5)"), "1");
}

TEST_F(ArmatureDataBindingsTest, CreateAndNewGiveRecordsOfTheirOwnType)
{
    // The list mixes base and derived records, so a derived one that reported its base type, such
    // as SpriteDisplayData as DisplayData, would fail here.
    for (const char* name : {"BaseData", "DisplayData", "SpriteDisplayData", "ArmatureDisplayData",
                             "ParticleDisplayData", "BoneData", "ArmatureData", "FrameData", "MovementBoneData",
                             "MovementData", "AnimationData", "ContourData", "TextureData"}) {
        const std::string type = std::string("atl.") + name;
        EXPECT_EQ(value("tolua.type(" + type + ":create())"), type);
        EXPECT_EQ(value("tolua.type(" + type + ":new())"), type);
    }
    run("armature = atl.ArmatureData:create()");
    EXPECT_EQ(value("armature:getBoneData('any')"), "nil");
    EXPECT_EQ(value("armature:init()"), "true");
    // Records reached through a container arrive as what they are.
    run("bone = atl.BoneData:create()\n"
        "bone:addDisplayData(atl.SpriteDisplayData:create()):addDisplayData(atl.ArmatureDisplayData:new())");
    // Indices count from 0, and the text '1' is converted to a number, so it finds the second
    // display.
    EXPECT_EQ(value("tolua.type(bone:getDisplayData(0)) .. ' ' .. tolua.type(bone:getDisplayData('1'))"),
              "atl.SpriteDisplayData atl.ArmatureDisplayData");
}

TEST_F(ArmatureDataBindingsTest, ColoursMissingAlphaAreOpaque)
{
    run("base = atl.BaseData:create()\nbase:setColor({r = 10, g = 20, b = 30})\nc = base:getColor()");
    // The colour table had no a field, so alpha falls back to 255 and not to 0, which would make
    // the record invisible.
    EXPECT_EQ(value("c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a"), "10,20,30,255");
    auto* base = global<atelier::BaseData>("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->a, 255);
    // An alpha that is given is kept, so 255 is only the default for a missing field.
    run("base:setColor({r = 1, g = 2, b = 3, a = 4})");
    EXPECT_EQ(value("base:getColor().a"), "4");
}

TEST_F(ArmatureDataBindingsTest, ContainersHoldWhatIsAddedAndFindItByNameOrIndex)
{
    // The first frame and the containers are kept in globals so that the lookups below can be
    // checked for identity, not just for type.
    run("frame = atl.FrameData:create()\n"
        "bones = atl.MovementBoneData:create():addFrameData(frame):addFrameData(atl.FrameData:new())\n"
        "movement = atl.MovementData:create()\n"
        "movement:addMovementBoneData(bones)\n"
        "animation = atl.AnimationData:create():addMovement(movement)\n"
        "texture = atl.TextureData:create():addContourData(atl.ContourData:create():addVertex({x = 1, y = 2}))");
    EXPECT_EQ(value("rawequal(bones:getFrameData(0), frame)"), "true");
    EXPECT_EQ(value("tolua.type(bones:getFrameData(1))"), "atl.FrameData");
    // Records are filed under their names, empty here.
    EXPECT_EQ(value("rawequal(movement:getMovementBoneData(''), bones)"), "true");
    EXPECT_EQ(value("rawequal(animation:getMovement(''), movement)"), "true");
    EXPECT_EQ(value("animation:getMovementCount()"), "1");
    // No record is filed under this name, and the lookup gives nil without raising.
    EXPECT_EQ(value("movement:getMovementBoneData('arm')"), "nil");
    EXPECT_EQ(value("tolua.type(texture:getContourData(0))"), "atl.ContourData");
    auto* texture = global<atelier::TextureData>("texture");
    ASSERT_NE(texture, nullptr);
    // The size is asserted first because the next line indexes the list, which would be undefined
    // on an empty one.
    ASSERT_EQ(texture->getContourData(0)->vertices.size(), 1u);
    EXPECT_EQ(texture->getContourData(0)->vertices[0], fw::Vec2(1, 2));
}

TEST_F(ArmatureDataBindingsTest, CopyTakesTheSourcesItsClassAccepts)
{
    // The source is a bone record and the target a frame record: copy on a frame accepts a record
    // of another class, and the alpha of 4 shows that the colour came across.
    run("source = atl.BoneData:create()\nsource:setColor({r = 1, g = 2, b = 3, a = 4})\n"
        "frame = atl.FrameData:create()\nframe:copy(source)");
    EXPECT_EQ(value("frame:getColor().a"), "4");
    // One kind of display record is accepted as the source for another. The plain base record
    // below is refused, since it is not a display record.
    run("sprite = atl.SpriteDisplayData:create()\nsprite:copy(atl.ArmatureDisplayData:create())");
    EXPECT_EQ(errorText("sprite:copy(atl.BaseData:create())"),
              invalidArguments("lua_fw_studio_SpriteDisplayData_copy"));
}

TEST_F(ArmatureDataBindingsTest, ArgumentsTheRecordsCannotTakeRaiseErrors)
{
    // The bone gets exactly one display, so index 1 is the first one past the end. The other two
    // containers stay empty, so even index 0 is outside their lists.
    run("bone = atl.BoneData:create():addDisplayData(atl.DisplayData:create())\n"
        "bones = atl.MovementBoneData:create()\n"
        "texture = atl.TextureData:create()");
    struct Case {
        const char* code;
        std::string error;
    };
    // The count messages must match to the last space: the static ends with a newline and a space,
    // the constructor with a space and a newline, and the constructor names the class twice. In a
    // dot call the first argument stands as self, so a record of another class, or no argument at
    // all, is reported as an invalid self.
    const Case cases[] = {
        {"bone:getDisplayData({})", invalidArguments("lua_fw_studio_BoneData_getDisplayData")},
        {"atl.DisplayData:changeDisplayToTexture({})",
         invalidArguments("lua_fw_studio_DisplayData_changeDisplayToTexture")},
        {"atl.ContourData:create():addVertex(3)", invalidArguments("lua_fw_studio_ContourData_addVertex")},
        // Indices outside the lists.
        {"bone:getDisplayData(1)", invalidArguments("lua_fw_studio_BoneData_getDisplayData")},
        {"bone:getDisplayData(-1)", invalidArguments("lua_fw_studio_BoneData_getDisplayData")},
        {"bones:getFrameData(0)", invalidArguments("lua_fw_studio_MovementBoneData_getFrameData")},
        {"texture:getContourData(0)", invalidArguments("lua_fw_studio_TextureData_getContourData")},
        // Nothing to add or to copy from.
        {"bone:addDisplayData(nil)", invalidArguments("lua_fw_studio_BoneData_addDisplayData")},
        {"atl.ArmatureData:create():addBoneData(nil)", invalidArguments("lua_fw_studio_ArmatureData_addBoneData")},
        {"bones:addFrameData(nil)", invalidArguments("lua_fw_studio_MovementBoneData_addFrameData")},
        {"atl.MovementData:create():addMovementBoneData()",
         "atl.MovementData:addMovementBoneData has wrong number of arguments: 0, was expecting 1 \n"},
        {"atl.AnimationData:create():addMovement(nil)", invalidArguments("lua_fw_studio_AnimationData_addMovement")},
        {"texture:addContourData(nil)", invalidArguments("lua_fw_studio_TextureData_addContourData")},
        {"atl.FrameData:create():copy(nil)", invalidArguments("lua_fw_studio_FrameData_copy")},
        {"atl.DisplayData:create():copy(nil)", invalidArguments("lua_fw_studio_DisplayData_copy")},
        // The static and the constructor end their count texts differently.
        {"atl.TextureData:create(1)", "atl.TextureData:create has wrong number of arguments: 1, was expecting 0\n "},
        {"atl.TextureData:new(1)", "atl.TextureData:TextureData has wrong number of arguments: 1, was expecting 0 \n"},
        // A record of another class, and a dot call with nothing.
        {"atl.BoneData.init(atl.ContourData:create())", "invalid 'self' in function 'lua_fw_studio_BoneData_init'"},
        {"atl.TextureData.addContourData()", "invalid 'self' in function 'lua_fw_studio_TextureData_addContourData'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    // Nothing was added by the refused calls.
    EXPECT_EQ(global<atelier::BoneData>("bone")->displayDataList.size(), 1u);
    // Both the refused add and the lookup at index 0 must leave the list empty.
    EXPECT_EQ(global<atelier::TextureData>("texture")->contours.size(), 0u);
}

TEST_F(ArmatureDataBindingsTest, AnUnheldRecordIsGoneWhenThePoolDrains)
{
    // new also leaves its record to the pool, so the retain has to happen before the pool is
    // cleared for held to survive.
    run("loose = atl.BoneData:new()\nheld = atl.BoneData:new()\nheld:retain()");
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    // The Lua variable still exists, but the native record behind it is gone, which global reports
    // as a null pointer.
    EXPECT_EQ(global<atelier::BoneData>("loose"), nullptr);
    EXPECT_NE(errorText("loose:init()").find("invalid 'self'"), std::string::npos);
    EXPECT_EQ(value("held:init()"), "true");
    // Balances the retain above. The pool has already given up its own reference, so without this
    // the record would leak.
    run("held:release()");
}

} // namespace
