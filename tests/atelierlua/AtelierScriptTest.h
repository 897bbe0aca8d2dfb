// Scripts driving module atl as the game runs them: the Lua engine installed
// as the director's script engine, a headless GL view (nodes make their
// drawing state), and files written by the tests into a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "base/Ref.h"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"
#include "tolua++.h"

namespace fw::test {

class AtelierScriptTest : public LuaScriptTest {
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
        ASSERT_EQ(register_atelier_module(L()), 1);
        ASSERT_EQ(lua_gettop(L()), 0);

        std::string pattern = (std::filesystem::temp_directory_path() / "fwatllua.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        run("DIR = '" + dir + "/'");
    }
    void TearDown() override
    {
        if (!gl.context) {
            return;
        }
        LuaScriptTest::TearDown();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The error a snippet raises without the position Lua puts before it.
    std::string errorText(const std::string& code)
    {
        const std::string error = errorOf(code);
        const size_t at = error.find("]:1: ");
        return at == std::string::npos ? error : error.substr(at + 5);
    }

    static std::string countText(const std::string& display, int given, int expected, const std::string& ending)
    {
        return display + " has wrong number of arguments: " + std::to_string(given) + ", was expecting " +
               std::to_string(expected) + ending;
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
