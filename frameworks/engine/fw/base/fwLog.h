// The engine-wide printf-style log. One call per message, no trailing line
// feed needed: the log appends one. Safe to call from any thread.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace fw {

// Longest formatted message; longer ones are cut.
constexpr size_t kMaxLogLength = 16380;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// Where a finished line goes besides standard output: the debug console
// installs itself here when it exists. Called from the logging thread; the
// forwarder does its own locking.
using LogForwarder = void (*)(const char* line);
void setLogForwarder(LogForwarder forwarder);

// Redirects standard output writes (tests capture lines here). Null restores
// writing to stdout.
using LogSink = void (*)(const char* line, size_t length);
void setLogSink(LogSink sink);

} // namespace fw

#define FWLOG(...) ::fw::log(__VA_ARGS__)
