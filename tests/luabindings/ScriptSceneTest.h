// Tests that run scripts against a running scene, as a game does: the Lua
// engine installed, a director with a 96 x 64 view over a headless context
// (2D projection, so view points map to GL points by flipping y), a running
// scene in the global `scene`, a script recorder, and the inputs a player
// gives: touches through the view, keys through the dispatcher, accelerometer
// samples through the sensor stand-in.
#pragma once

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/EventDispatcher.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "base/EventKeyboard.h"
#include "plat/MainQueue.h"
#include "platform/ios/FWAccelerometerDispatcher.h"
#include "platform/linux-host/AccelerometerSource.h"

namespace fw::test {

// record(tag, result) makes a handler that appends "tag arg arg ..." to the
// global `calls` (numbers as %g, user data as their Lua type, tables as their
// array items in braces) and answers result (called first when a function).
inline const char* const kScriptRecorder = R"(
calls = {}
local function describe(v)
    if type(v) == 'number' then return string.format('%g', v) end
    if type(v) == 'userdata' then return tolua.type(v) end
    if type(v) == 'table' then
        local items = {}
        for i = 1, #v do items[i] = describe(v[i]) end
        return '{' .. table.concat(items, ',') .. '}'
    end
    return tostring(v)
end
function record(tag, result)
    return function(...)
        local line = {tag}
        for i = 1, select('#', ...) do line[#line + 1] = describe((select(i, ...))) end
        calls[#calls + 1] = table.concat(line, ' ')
        if type(result) == 'function' then return result() end
        return result
    end
end
)";

class ScriptSceneTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        if (!gl.open(96, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        resetSensor();
        LuaScriptTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(96, 64);
        Director::getInstance()->setOpenGLView(view);
        view->release();
        Director::getInstance()->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop();
        engine->getLuaStack()->pushObject(scene, "fw.Scene");
        lua_setglobal(L(), "scene");
        run(kScriptRecorder);
    }
    void TearDown() override
    {
        if (!gl.context) {
            return;
        }
        LuaScriptTest::TearDown();
        resetSensor();
        gl.close();
    }
    static void resetSensor()
    {
        FWAccelerometerDispatcher::destroySharedAccelerometerDispatcher();
        host::AccelerometerSource::destroyInstance();
        plat::MainQueue::drain();
    }

    // The recorded calls since the last look.
    std::vector<std::string> calls()
    {
        std::vector<std::string> lines;
        const int count = std::stoi(value("#calls"));
        for (int i = 1; i <= count; ++i) {
            lines.push_back(value("calls[" + std::to_string(i) + "]"));
        }
        run("calls = {}");
        return lines;
    }

    // The engine object a Lua global holds.
    template <class T>
    T* global(const char* name)
    {
        lua_getglobal(L(), name);
        auto* result = dynamic_cast<T*>(static_cast<Ref*>(tolua_tousertype(L(), -1, nullptr)));
        lua_pop(L(), 1);
        return result;
    }

    // One finger's phase at a point of the view (y down).
    static void touch(const char* phase, float x, float y, intptr_t id = 1)
    {
        GLView* view = Director::getInstance()->getOpenGLView();
        intptr_t ids[] = {id};
        float xs[] = {x};
        float ys[] = {y};
        const std::string p = phase;
        if (p == "began") {
            view->handleTouchesBegin(1, ids, xs, ys);
        } else if (p == "moved") {
            view->handleTouchesMove(1, ids, xs, ys);
        } else if (p == "ended") {
            view->handleTouchesEnd(1, ids, xs, ys);
        } else {
            view->handleTouchesCancel(1, ids, xs, ys);
        }
    }
    static void key(EventKeyboard::KeyCode code, bool pressed)
    {
        EventKeyboard event(code, pressed);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    // A sample from the sensor, delivered as the main loop would.
    static void tilt(double x, double y, double z, double timestamp)
    {
        host::AccelerometerSource::getInstance()->feed({x, y, z, timestamp});
        plat::MainQueue::drain();
    }

    HeadlessGL gl;
};

} // namespace fw::test
