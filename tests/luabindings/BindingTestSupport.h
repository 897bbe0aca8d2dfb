// A Lua stack with module "fw" registered as the engine registers it, the
// parts the application adds (module fw's 3D classes, the audio part of
// module "fwexp", module "fwui") and the test module "probe" beside it, plus
// helpers that run a snippet and read its result or its error text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "LuaTestFixture.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {

class BindingTest : public LuaStackTest {
protected:
    void SetUp() override;

    // Runs code in a protected call. Returns the error text, or "" when it
    // ran; its first result (nil when none) is then left on the stack.
    std::string attempt(const std::string& code);
    // The error text code raises ("" when it raises none).
    std::string errorOf(const std::string& code);
    // The first result of code, which must not raise.
    double number(const std::string& code);
    bool boolean(const std::string& code);
    std::string text(const std::string& code);
    bool isNil(const std::string& code);
    // Evaluates code and stores its first result in a global.
    void let(const std::string& name, const std::string& code);
    // Whether code raises an error that ends with the text.
    ::testing::AssertionResult raises(const std::string& code, const std::string& text);

    // The engine object a Lua global holds (null when it holds none).
    template <class T>
    T* object(const char* name)
    {
        lua_getglobal(L(), name);
        auto* result = static_cast<T*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        return result;
    }
    // The engine object code returns; the code must not raise.
    template <class T>
    T* native(const std::string& code)
    {
        EXPECT_EQ(attempt(code), "") << code;
        auto* result = static_cast<T*>(tolua_tousertype(L(), -1, nullptr));
        lua_settop(L(), 0);
        return result;
    }
};

// "<display> has wrong number of arguments: <argc>, was expecting <expected>"
// followed by the ending.
std::string wrongCountText(const std::string& display, int argc, int expected, const std::string& ending);

} // namespace fw::test
