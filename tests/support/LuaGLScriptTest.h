// Scripts that make nodes as the game runs them: the Lua engine of
// LuaScriptTest over a director drawing into a headless GL view, since nodes
// make their drawing state (and some their textures) when created. Skips
// where the machine has no OpenGL ES 2.0 context.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "base/Ref.h"
#include "tolua++.h"

namespace fw::test {

class LuaGLScriptTest : public LuaScriptTest {
protected:
    // Derived fixtures call this first and stop when it skipped or failed.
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
    }
    void TearDown() override
    {
        if (!gl.context) {
            return;
        }
        LuaScriptTest::TearDown();
        PoolManager::getInstance()->getCurrentPool()->clear();
        beforeContextCloses();
        gl.close();
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    // Singletons holding GL objects go here, while the context still exists.
    virtual void beforeContextCloses() {}

    // A folder of this test's own, removed when the test ends, whose path
    // scripts see as DIR (with a trailing slash).
    void makeFolder(const char* prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        LuaScriptTest::run("DIR = '" + dir + "/'");
    }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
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
    std::string dir;
};

} // namespace fw::test
