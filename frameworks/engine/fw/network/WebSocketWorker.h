// The worker side of a WebSocket: its thread, the queue of messages waiting
// to be written (oldest first) and the flag that ends its loop.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "network/WebSocket.h"

namespace fw::network {

// One fragment ready for the library: head room for the frame header the
// library writes in front, then the fragment's bytes.
struct SendFrame {
    std::vector<unsigned char> buffer;
    size_t payloadOffset = 0; // where the bytes still to write begin
    size_t payloadLength = 0; // how many are still to write
    size_t frameLength = 0;   // the fragment's size
};

// A message waiting to be written; it owns its bytes.
struct OutgoingMessage {
    bool binary = false;
    std::vector<char> bytes;
    WebSocket::Data data;
    std::unique_ptr<SendFrame> frame;
};

class WebSocketWorker {
public:
    explicit WebSocketWorker(WebSocket* socket) : _socket(socket) {}
    // Waits for the thread; queued messages are dropped.
    ~WebSocketWorker();

    void start();
    // Waits for the thread to end, when it still can.
    void join();
    bool isJoinable() const { return _thread.joinable(); }
    void quit() { _quit.store(true); }
    bool shouldQuit() const { return _quit.load(); }

    std::mutex& queueMutex() { return _queueMutex; }
    std::deque<std::unique_ptr<OutgoingMessage>>& queue() { return _queue; }
    bool hasQueuedMessages();

private:
    void run();

    WebSocket* _socket;
    std::mutex _queueMutex;
    std::deque<std::unique_ptr<OutgoingMessage>> _queue;
    std::thread _thread;
    std::atomic<bool> _quit{false};
};

} // namespace fw::network
