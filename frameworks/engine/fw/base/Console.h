// The engine's debug console. This is its log side: while forwarding is on,
// every line the engine logs is queued for the console's clients. The
// director owns the one console; the TCP listener and its commands build on
// this class.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace fw {

class Console : public Ref {
public:
    // Becomes the receiver of the engine log's forwarded lines.
    Console();
    // Stops, then stops receiving log lines.
    ~Console() override;

    // Ends the listener when one runs; without one there is nothing to stop.
    void stop();
    bool isRunning() const { return _running; }

    // Queues a copy of the text for the clients while forwarding is on;
    // otherwise does nothing. Callable from any thread.
    void log(const char* text);

    void setForwarding(bool forwarding) { _forwarding = forwarding; }
    bool isForwarding() const { return _forwarding; }

    // Takes the queued texts out (oldest first); the listener sends them.
    std::vector<std::string> takeForwardedTexts();

private:
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    std::atomic<bool> _running{false};
    std::atomic<bool> _endThread{false};
    std::atomic<bool> _forwarding{false};
    std::mutex _forwardMutex;
    std::vector<std::string> _forwardQueue;
};

} // namespace fw
