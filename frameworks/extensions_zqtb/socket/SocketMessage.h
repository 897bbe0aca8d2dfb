// One entry of the game-server client's send or receive queue.
#pragma once

#include <string>

struct SocketMessage {
    // Send queue: 5 data, 101 heartbeat. Receive queue: the event code
    // (1 open, 2 data, 3 error, 4 close, 6 reopened, 7 reopen error,
    // 100 heartbeat). 0: the empty entry of an empty queue.
    int code = 0;
    std::string text;
};

// Where a listener leaves the events it hears and takes the next one to
// deliver. The client (SocketManager) is one; the listener knows only this.
class SocketReceiveQueue {
public:
    virtual void addMessageToReceiveQueue(SocketMessage message) = 0;
    // The oldest event, or the empty entry.
    virtual SocketMessage getAndRemoveMessageFromReceiveQueue() = 0;

protected:
    ~SocketReceiveQueue() = default;
};
