// The system log: one printf-style line per call, to standard error unless a
// sink takes the lines (tests read them there). Safe from any thread.
#pragma once

#include <functional>
#include <string>

namespace plat {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each line without its line feed. An empty sink restores standard
// error.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

} // namespace plat
