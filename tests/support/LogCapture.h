#pragma once

// Collects what the engine logs while a LogCapture lives. Lines are kept
// without the one line feed the log adds at their end; a test that pins an
// extra one still sees it. The log may be written from any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CapturedLines.h"
#include "base/fwLog.h"

namespace fw::test {

class LogCapture {
public:
    LogCapture()
    {
        clear();
        setLogSink([](const char* line, size_t length) {
            if (length > 0 && line[length - 1] == '\n') {
                --length;
            }
            captured().add(std::string(line, length));
        });
    }
    ~LogCapture() { setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // What was logged so far, in order: a copy, safe to hold while the
    // engine goes on logging.
    static std::vector<std::string> lines() { return captured().lines(); }
    static void clear() { captured().clear(); }
    // How many lines hold `text`.
    static size_t countContaining(std::string_view text) { return captured().countContaining(text); }

private:
    // The engine's sink is a plain function, so the lines live here.
    static CapturedLines& captured()
    {
        static CapturedLines lines;
        return lines;
    }
};

} // namespace fw::test
