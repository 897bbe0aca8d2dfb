// The engine's WebSocket client. Each socket has one worker thread that runs
// a libwebsockets client context: it connects, services the connection,
// assembles received messages and writes queued ones in fragments. The
// delegate hears everything on the main thread, through the scheduler's
// queue of main-thread functions. A socket closes itself when the director
// is reset.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct lws;
struct lws_context;
struct lws_protocols;
struct ssl_ctx_st;

namespace fw {
class EngineLoop;
class Scheduler;
} // namespace fw

namespace fw::network {

class WebSocketWorker;
struct SendFrame;

class WebSocket {
public:
    enum class State : int32_t {
        CONNECTING = 0,
        OPEN = 1,
        CLOSING = 2,
        CLOSED = 3,
    };

    enum class ErrorCode : int32_t {
        CONNECTION_FAILURE = 1,
    };

    // One message. Received: the bytes (a text message has a zero byte after
    // len), its length and whether it is binary. Sending: also how much is
    // written and the fragment being written.
    struct Data {
        char* bytes = nullptr;
        ssize_t len = 0;
        ssize_t sentBytes = 0;
        bool isBinary = false;
        SendFrame* pendingFrame = nullptr;
    };

    // Called on the main thread only.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    // Outgoing messages go out in fragments of at most this many bytes, the
    // size of the receive buffer each protocol asks the library for.
    static constexpr size_t kFragmentSize = 65536;
    // The default for the largest message the socket takes in: a larger one
    // closes the connection with status 1009 ("message too big"), so a
    // server cannot make the client hold more.
    static constexpr size_t kMaxMessageSize = 16 * 1024 * 1024;

    WebSocket();
    // Stops the worker without telling the delegate anything, and drops what
    // is still queued.
    virtual ~WebSocket();

    // Starts connecting in the background; the delegate hears onOpen, or
    // onError and then onClose. Protocols: the sub-protocols to offer, in
    // order. A URL that cannot be read fails the same way. False, doing
    // nothing, when the socket was started before.
    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr);

    // The largest message received that is handed to the delegate, in bytes
    // (kMaxMessageSize unless set). Set it before init.
    void setMaxMessageSize(size_t bytes) { _maxMessageSize.store(bytes); }
    size_t getMaxMessageSize() const { return _maxMessageSize.load(); }

    // Queue a message while the state is OPEN; in any other state the
    // message is dropped.
    void send(const std::string& message);
    void send(const unsigned char* binaryMessage, unsigned int length);

    // Stops the connection and the worker, then calls onClose, once.
    void close();

    State getReadyState();

    // What the library's event function (the same for every protocol of the
    // table) hands on, on the worker thread: the reason as the library numbers it.
    static int onProtocolEvent(lws* wsi, int reason, void* in, size_t len);

    const std::string& getHost() const { return _host; }
    int getPort() const { return _port; }
    const std::string& getPath() const { return _path; }
    bool isSecure() const { return _secure != 0; }

private:
    friend class WebSocketWorker;

    // Worker thread.
    void onWorkerStarted();
    void onWorkerLoop();
    void onWorkerEnded();
    void onConnectionOpened(lws* wsi);
    void onConnectionError();
    void onConnectionClosed();
    int onClientReceivedData(lws* wsi, void* in, size_t len);
    int onConnectionWritable(lws* wsi);
    void onServiceCancelled();

    void setState(State state);
    void queueMessage(bool binary, const char* bytes, size_t length);
    // Wakes the worker from its wait for network activity.
    void wakeWorker();
    // Runs the function on the main thread unless the socket is gone by then.
    void post(std::function<void()> function);
    // Main thread: delivers onClose once, and nothing after it.
    void notifyClosed();

    std::mutex _stateMutex;
    State _readyState = State::CONNECTING;
    std::string _host;
    int32_t _port = 80;
    std::string _path;
    bool _urlValid = false;
    std::vector<char> _receiveBuffer;
    std::atomic<size_t> _maxMessageSize{kMaxMessageSize};
    // Worker only: a message passed the limit; the rest of the connection's
    // input is dropped until the close with status 1009 has gone out.
    bool _closingTooBig = false;
    bool _closeStarted = false;
    std::unique_ptr<WebSocketWorker> _worker;
    lws* _wsi = nullptr;
    // Guards the context pointer between the worker, which makes and ends
    // it, and the main thread, which only wakes its service wait.
    std::mutex _contextMutex;
    lws_context* _wsContext = nullptr;
    ssl_ctx_st* _clientTls = nullptr; // worker only: the TLS context of a secure socket
    std::shared_ptr<std::atomic<bool>> _isDestroyed;
    Delegate* _delegate = nullptr;
    int32_t _secure = 0;
    std::vector<lws_protocols> _wsProtocols;
    std::vector<std::string> _protocolNames;
    // Retained: a replaced director leaves it behind, still valid.
    Scheduler* _scheduler = nullptr;
    // The loop outlives every socket (it is never freed).
    EngineLoop* _loop = nullptr;
    uint32_t _resetListener = 0;
    // Main thread only: onClose has been delivered.
    bool _closeNotified = false;
};

} // namespace fw::network
