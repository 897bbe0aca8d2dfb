// A Lua stack with module "fw" registered as the engine registers it, the
// parts the application adds (module fw's 3D classes, the audio part of
// module "fwexp", module "fwui") and the test module "probe" beside it, plus
// helpers that run a snippet and read its result or its error text.
#pragma once

#include <string>

#include "LuaTestFixture.h"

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
};

// "<display> has wrong number of arguments: <argc>, was expecting <expected>"
// followed by the ending.
std::string wrongCountText(const std::string& display, int argc, int expected, const std::string& ending);

} // namespace fw::test
