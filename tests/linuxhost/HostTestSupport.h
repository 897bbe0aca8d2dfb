// Shared by the host tests: skipping when the machine has no EGL at all, and
// capturing log lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fwLog.h"
#include "platform/linux-host/GLContext.h"

namespace fw::host::test {

// Whether EGL gives an ES 2.0 context here; the reason when not.
inline bool glAvailable(std::string* why)
{
    static int state = -1;
    static std::string reason;
    if (state < 0) {
        state = GLContext::createHeadless(&reason) ? 1 : 0;
    }
    *why = reason;
    return state == 1;
}

#define FW_REQUIRE_GL()                                                                                \
    do {                                                                                               \
        std::string why_;                                                                              \
        if (!::fw::host::test::glAvailable(&why_)) {                                                   \
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why_ << ")";       \
        }                                                                                              \
    } while (0)

// Collects log lines (without their line feed) while alive.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        fw::setLogSink([](const char* line, size_t length) {
            std::string text(line, length);
            if (!text.empty() && text.back() == '\n') {
                text.pop_back();
            }
            lines().push_back(text);
        });
    }
    ~LogCapture() { fw::setLogSink(nullptr); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }
};

} // namespace fw::host::test
