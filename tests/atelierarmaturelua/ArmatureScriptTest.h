// Scripts driving module atl's armature classes as the game runs them: the
// Lua engine with module atl registered after module fw, and a director on a
// headless GL view (skins and displays are sprites).
#pragma once

#include <string>
#include <utility>

#include "LuaGLScriptTest.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_auto.hpp"

namespace fw::test {

class ArmatureScriptTest : public LuaGLScriptTest {
protected:
    void SetUp() override
    {
        LuaGLScriptTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        lua_getglobal(L(), "_G");
        ASSERT_EQ(register_all_fw_studio(L()), 1);
        lua_pop(L(), 1);
        ASSERT_EQ(lua_gettop(L()), 0);
    }
    void beforeContextCloses() override { atelier::ArmatureDataManager::destroyInstance(); }

    // Runs a snippet that must raise no error (the engine's own run logs
    // an error and goes on).
    void run(const std::string& code) { ASSERT_EQ(errorOf(code), "") << code; }

    // Armature "hero": bone "body" with child "arm", each showing one
    // sprite display; movements "walk" (10 frames, moving the arm) and
    // "idle" (1 frame).
    static void registerHero()
    {
        using namespace atelier;
        auto* armature = ArmatureData::create();
        armature->name = "hero";
        const char* bones[][2] = {{"body", ""}, {"arm", "body"}};
        for (const auto& row : bones) {
            auto* bone = BoneData::create();
            bone->name = row[0];
            bone->parentName = row[1];
            bone->addDisplayData(SpriteDisplayData::create());
            armature->addBoneData(bone);
        }
        auto* animation = AnimationData::create();
        animation->name = "hero";
        const std::pair<const char*, int> movements[] = {{"walk", 10}, {"idle", 1}};
        for (const auto& [name, duration] : movements) {
            auto* movement = MovementData::create();
            movement->name = name;
            movement->duration = duration;
            auto* arm = MovementBoneData::create();
            arm->name = "arm";
            for (int index : {0, duration}) {
                auto* frame = FrameData::create();
                frame->frameIndex = index;
                frame->x = static_cast<float>(index);
                arm->addFrameData(frame);
            }
            movement->addMovementBoneData(arm);
            animation->addMovement(movement);
        }
        ArmatureDataManager::getInstance()->addArmatureData("hero", armature);
        ArmatureDataManager::getInstance()->addAnimationData("hero", animation);
    }

    static std::string invalidArguments(const std::string& binding)
    {
        return "invalid arguments in function '" + binding + "'";
    }
};

} // namespace fw::test
