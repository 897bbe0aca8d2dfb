#include "base/fwLog.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fw {

namespace {
std::atomic<LogForwarder> s_forwarder{nullptr};
std::atomic<LogSink> s_sink{nullptr};

// A formatting failure that is not about room (an encoding error, say) would
// fail again at any size, so the retries are bounded and the message dropped.
constexpr int kMaxFormatAttempts = 4;
} // namespace

void setLogForwarder(LogForwarder forwarder)
{
    s_forwarder.store(forwarder);
}
void setLogSink(LogSink sink)
{
    s_sink.store(sink);
}

void logv(const char* format, va_list args)
{
    size_t bufferSize = kMaxLogLength + 4; // room for the cut text, "\n" and the terminator
    for (int attempt = 0; attempt < kMaxFormatAttempts; ++attempt) {
        char* buf = static_cast<char*>(std::malloc(bufferSize));
        if (!buf) {
            return;
        }
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(buf, kMaxLogLength + 1, format, copy);
        va_end(copy);
        if (n < 0) {
            std::free(buf);
            bufferSize *= 2;
            continue;
        }
        size_t len = static_cast<size_t>(n) < kMaxLogLength ? static_cast<size_t>(n) : kMaxLogLength;
        buf[len++] = '\n';
        buf[len] = '\0';

        if (LogSink sink = s_sink.load()) {
            sink(buf, len);
        } else {
            std::fwrite(buf, 1, len, stdout);
            std::fflush(stdout);
        }
        if (LogForwarder forward = s_forwarder.load()) {
            forward(buf);
        }
        std::free(buf);
        return;
    }
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

} // namespace fw
