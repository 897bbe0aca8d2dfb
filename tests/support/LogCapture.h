#pragma once

// Collects what the engine logs while a LogCapture lives. Lines are kept
// without the one line feed the log adds at their end; a test that pins an
// extra one still sees it. The log may be written from any thread.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
            std::lock_guard<std::mutex> lock(mutex());
            captured().emplace_back(line, length);
        });
    }
    ~LogCapture() { setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // What was logged so far, in order: a copy, safe to hold while the
    // engine goes on logging.
    static std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return captured();
    }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        captured().clear();
    }
    // How many lines hold `text`.
    static size_t countContaining(std::string_view text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        size_t n = 0;
        for (const std::string& line : captured()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    static std::vector<std::string>& captured()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
};

} // namespace fw::test
