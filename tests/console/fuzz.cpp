// Feeds arbitrary bytes to the console as one client's stream: the line
// reader, the upload name and data reader, the command dispatch and the
// argument parsing of the engine commands (their main-thread work is not
// queued: this console has no scheduler).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "2d/core/ConsoleCommands.h"
#include "FuzzSeeds.h"
#include "base/Console.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const char* lines[] = {
        "help\r\nversion\n",
        "fps on\r\ndebugmsg on extra\ndebugmsg\n",
        "director help\ndirector -h\ndirector\n",
        "touch tap 1 2\ntouch swipe 0 0 10 5\ntouch swipe 0 0 inf 0\n",
        "resolution 480 320 2\nresolution\nresolution help\n",
        "upload a.bin QUJD\nupload a/b QUJD\nupload  QUJD\nupload\n",
        "  help\nFPS\n\n\r\nexit\nversion\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* text : lines) {
        std::string s(text);
        seeds.emplace_back(s.begin(), s.end());
    }
    std::string longLine(600, 'x');
    longLine += "\nversion\n";
    seeds.emplace_back(longLine.begin(), longLine.end());
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bounded so the whole input fits the socket's buffer in one write.
    if (size > 32768) {
        return 0;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return 0;
    }
    if (size > 0 && send(pair[0], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) {
        close(pair[0]);
        close(pair[1]);
        return 0;
    }
    shutdown(pair[0], SHUT_WR);

    auto* console = new fw::Console();
    fw::addConsoleEngineCommands(console);
    // Each call takes at least one byte, so this ends at the end of the stream.
    while (console->serveClient(pair[1])) {
    }
    console->release();

    std::string args(reinterpret_cast<const char*>(data), size);
    std::vector<fw::SimulatedTouchEvent> events;
    fw::planSimulatedTouch(args, &events);
    int w = 0, h = 0, p = 0;
    fw::parseResolutionArgs(args, &w, &h, &p);

    close(pair[0]);
    close(pair[1]);
    return 0;
}
