#include "base/Console.h"

#include "base/fwLog.h"

namespace fw {

namespace {
// The console that receives the log's lines. The log may run on any thread,
// so the pointer is only read and changed under this mutex: a console being
// destroyed is never handed a line.
std::mutex s_consoleMutex;
Console* s_logConsole = nullptr;

void forwardToConsole(const char* line)
{
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    if (s_logConsole) {
        s_logConsole->log(line);
    }
}
} // namespace

Console::Console()
{
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    s_logConsole = this;
    setLogForwarder(&forwardToConsole);
}

Console::~Console()
{
    stop();
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    if (s_logConsole == this) {
        s_logConsole = nullptr;
        setLogForwarder(nullptr);
    }
}

void Console::stop()
{
    // The listener thread polls the end flag; until it exists nothing runs.
    if (_running) {
        _endThread = true;
    }
}

void Console::log(const char* text)
{
    if (!_forwarding || !text) {
        return;
    }
    std::lock_guard<std::mutex> lock(_forwardMutex);
    _forwardQueue.emplace_back(text);
}

std::vector<std::string> Console::takeForwardedTexts()
{
    std::lock_guard<std::mutex> lock(_forwardMutex);
    std::vector<std::string> out;
    out.swap(_forwardQueue);
    return out;
}

} // namespace fw
