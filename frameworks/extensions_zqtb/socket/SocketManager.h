// The game server's client: one TCP connection carrying frames of a 4-byte
// little-endian payload length and the payload. A connect thread per
// connection; while connected a send, a heartbeat and a receive thread.
// Every happening reaches the scripts through the listener's queue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "SocketMessage.h"

class ODSocket;
class SocketListener;

// Counts the heartbeat thread's one-second sleeps: a heartbeat is due after
// every 31st, the first 31 sleeps after the threads start.
class HeartbeatCounter {
public:
    // Called after each sleep but the first; true when a heartbeat is due.
    bool afterSleep()
    {
        if (_counter == 30) {
            _counter = 0;
            return true;
        }
        ++_counter;
        return false;
    }

private:
    int _counter = 0;
};

class SocketManager : public SocketReceiveQueue {
public:
    // Error codes of events 3 and 7.
    enum ErrorCode {
        kConnectFailed = 1,   // no connect thread, or the connect failed
        kResolveFailed = 2,   // the address or host did not resolve
        kReconnectFailed = 3, // the same as 1 while reconnecting
        kBadFrame = 4,        // a length field the receiver cannot hold
        kFrameTooLarge = 5,   // a payload that inflates past the frame cap
    };

    static SocketManager* create();
    SocketManager();
    // Detaches the listener, stops the threads and closes the connection,
    // waiting for them: destroy does this off the main thread.
    virtual ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    // Resolves and starts connecting; false (with event 3) when that fails,
    // and false without an event while a connection is open or starting.
    bool init(const std::string& ip, uint16_t port, const std::string& host);
    // Connects again to the last address; false when no connect can start.
    bool reconnect();

    // An empty text queues a heartbeat.
    void addMessageToSendQueue(std::string data);
    // The payload is the id ("%u"; 0 when it is no number) as 4 bytes
    // little-endian, then the data.
    void addIdMessageToSendQueue(const std::string& id, const std::string& data);
    void addMessageToReceiveQueue(SocketMessage message) override;
    // The oldest event, or the empty entry.
    SocketMessage getAndRemoveMessageFromReceiveQueue() override;

    SocketListener* getListener() const { return _listener; }
    // Payloads from the server are zlib or gzip streams.
    void setUnzip(bool unzip) { _unzip.store(unzip); }

    // Detaches the listener and frees the manager through the asynchronous
    // task pool, so that waiting for the threads never blocks the caller.
    // The manager must not be used afterwards.
    void destroy();

    // The heartbeat thread's sleep (one second); tests shorten it.
    void setHeartbeatTick(std::chrono::milliseconds tick) { _heartbeatTick.store(tick.count()); }
    // Managers constructed and not yet deleted.
    static int liveCount();

private:
    bool startConnect();
    void connectRun();
    void sendRun();
    void heartbeatRun();
    void receiveRun();
    void startThreads();
    void stopThreads();
    void wakeThreads();
    void joinConnectThread();
    // Closes the socket (its descriptor too). With notify, an error code
    // other than 0 queues that error, and an open connection queues event 4.
    void closeConnection(bool notify, int error = 0);
    void clearQueues();

    std::atomic<bool> _closed{true};
    std::atomic<bool> _stopRequested{false};
    std::atomic<bool> _reconnecting{false};
    std::atomic<bool> _connecting{false};
    std::atomic<bool> _destroyed{false};
    std::atomic<bool> _unzip{false};
    std::atomic<long long> _heartbeatTick{1000};
    bool _threadsStarted = false;

    // Written before the connect thread starts, read only by it.
    int _family = 0;
    std::string _address;
    uint16_t _port = 0;

    std::mutex _sendQueueLock;
    std::condition_variable _sendWake;
    std::deque<SocketMessage> _sendQueue;
    std::mutex _receiveQueueLock;
    std::deque<SocketMessage> _receiveQueue;
    std::mutex _heartbeatLock;
    std::condition_variable _heartbeatWake;

    // Changed only by the connect thread and whoever closes; guarded so that
    // a stop can shut it down from another thread.
    std::mutex _socketLock;
    ODSocket* _socket = nullptr;

    SocketListener* _listener = nullptr;
    std::thread _connectThread;
    std::thread _receiveThread;
    std::thread _sendThread;
    std::thread _heartbeatThread;
};
