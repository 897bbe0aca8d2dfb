// The script engine with module fwui registered as the launch registers it,
// and helpers that name what a snippet gives or raises.
#pragma once

#include <string>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "BindingErrorTexts.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

namespace fw::test {

class UiScriptTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(register_ui_module(L()), 1);
        ASSERT_EQ(lua_gettop(L()), 0);
    }

    // Makes an engine object the global `name`, declared as `declared`.
    void setGlobal(const char* name, Ref* object, const char* declared = "fw.Ref")
    {
        engine->getLuaStack()->pushObject(object, declared);
        lua_setglobal(L(), name);
    }

    // A running scene on a flat view of the given size, as the global `scene`:
    // touch points come back to GL coordinates exactly.
    Scene* runFlatScene(int width, int height)
    {
        Director* director = Director::getInstance();
        auto* view = new HeadlessGLView();
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        director->setOpenGLView(view);
        view->release();
        director->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
        setGlobal("scene", scene, "fw.Scene");
        return scene;
    }

    // The Lua type of what the expression gives.
    std::string typeOf(const std::string& expression) { return value("tolua.type(" + expression + ")"); }

    // What the end of a frame does: every autoreleased object is let go.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

inline bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace fw::test
