#include "audio/AudioLog.h"

#include <cstdarg>
#include <cstdio>

#include "base/fwLog.h"

namespace fw {
namespace experimental {

void audioLog(AudioLogLine line, ...)
{
    // Long enough for every fixed text with its arguments (a path at most
    // adds a few hundred characters; a longer one is cut).
    char text[1024];
    va_list args;
    va_start(args, line);
    std::vsnprintf(text, sizeof(text), line.format, args);
    va_end(args);
    fw::log("%c/%s (%d): %s", line.level, line.source, line.line, text);
}

} // namespace experimental
} // namespace fw
