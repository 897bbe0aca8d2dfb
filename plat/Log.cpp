/*
 * Formats the whole line before taking the lock, which then guards both the sink and its call. A
 * sink must therefore not call log or setLogSink itself, as the mutex is not recursive.
 */
#include "plat/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace plat {

namespace {
std::mutex s_logMutex;
LogSink s_sink;
} // namespace

void setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_sink = std::move(sink);
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it gets a copy and args stays fresh for the second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        // One extra character for the terminator: "%d" with 42 measures 2, writes into 3 and is
        // trimmed back to 2.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    va_end(args);
    if (n < 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(s_logMutex);
    if (s_sink) {
        s_sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

} // namespace plat
