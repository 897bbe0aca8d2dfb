// Shared by the host tests: skipping when the machine has no EGL at all, and
// capturing log lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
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

#define FW_REQUIRE_GL()                                                                                                \
    do {                                                                                                               \
        std::string why_;                                                                                              \
        if (!::fw::host::test::glAvailable(&why_)) {                                                                   \
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why_ << ")";                      \
        }                                                                                                              \
    } while (0)

using fw::test::LogCapture;

} // namespace fw::host::test
