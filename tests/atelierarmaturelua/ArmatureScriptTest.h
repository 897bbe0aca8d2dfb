// Scripts driving module atl's armature classes as the game runs them: the
// Lua engine with module atl registered after module fw, and a director on a
// headless GL view (skins and displays are sprites).
#pragma once

#include <string>
#include <utility>

#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_auto.hpp"
#include "tolua++.h"

namespace fw::test {

class ArmatureScriptTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        if (!gl.open(64, 48)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        LuaScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 48);
        Director::getInstance()->setOpenGLView(view);
        view->release();
        lua_getglobal(L(), "_G");
        ASSERT_EQ(register_all_fw_studio(L()), 1);
        lua_pop(L(), 1);
        ASSERT_EQ(lua_gettop(L()), 0);
    }
    void TearDown() override
    {
        if (!gl.context) {
            return;
        }
        LuaScriptTest::TearDown();
        atelier::ArmatureDataManager::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl.close();
    }

    // Runs a snippet that must raise no error (the engine's own run logs
    // an error and goes on).
    void run(const std::string& code) { ASSERT_EQ(errorOf(code), "") << code; }

    // The error a snippet raises without the position Lua puts before it;
    // "" when it raises none.
    std::string errorText(const std::string& code)
    {
        const std::string error = errorOf(code);
        const size_t at = error.find("]:1: ");
        return at == std::string::npos ? error : error.substr(at + 5);
    }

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

    // The native object a global holds.
    template <class T>
    T* global(const char* name)
    {
        lua_getglobal(L(), name);
        auto* object = static_cast<T*>(static_cast<Ref*>(tolua_tousertype(L(), -1, nullptr)));
        lua_pop(L(), 1);
        return object;
    }

    HeadlessGL gl;
};

} // namespace fw::test
