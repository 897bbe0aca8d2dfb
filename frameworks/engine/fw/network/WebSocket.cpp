// The main-thread side of the WebSocket client: set-up, sending, closing,
// destruction and delivery to the delegate.
#include "network/WebSocket.h"

#include <libwebsockets.h>

#include "base/EngineLoop.h"
#include "base/Scheduler.h"
#include "network/WebSocketUrl.h"
#include "network/WebSocketWorker.h"

namespace fw::network {

namespace {

// The library's event function, in the form it calls; the socket takes it
// from there.
int protocolEvent(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len)
{
    return WebSocket::onProtocolEvent(wsi, static_cast<int>(reason), in, len);
}

constexpr size_t kReceiveReserve = 4096;

} // namespace

WebSocket::WebSocket() : _isDestroyed(std::make_shared<std::atomic<bool>>(false))
{
    _receiveBuffer.reserve(kReceiveReserve);
    _loop = EngineLoop::get();
    _scheduler = EngineLoop::mainScheduler();
    if (_scheduler) {
        _scheduler->retain();
    }
    if (_loop) {
        // An engine reset closes every socket.
        _resetListener = _loop->addResetListener([this] { close(); });
    }
}

WebSocket::~WebSocket()
{
    if (_worker) {
        // The worker reads _worker until it ends: join before letting go.
        _worker->quit();
        wakeWorker();
        _worker->join();
        _worker.reset();
    }
    if (_loop) {
        _loop->removeResetListener(_resetListener);
    }
    _isDestroyed->store(true);
    _isDestroyed.reset();
    if (_scheduler) {
        _scheduler->release();
    }
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols)
{
    if (_worker) {
        // A socket connects once; a new connection is a new socket.
        return false;
    }
    _delegate = &delegate;
    WebSocketUrl parsed;
    _urlValid = parseWebSocketUrl(url, parsed);
    _host = parsed.host;
    _port = parsed.port;
    _path = parsed.path;
    _secure = parsed.secure ? 1 : 0;

    if (protocols && !protocols->empty()) {
        _protocolNames = *protocols;
    } else {
        _protocolNames = {"default-protocol"};
    }
    for (const std::string& name : _protocolNames) {
        lws_protocols entry{};
        entry.name = name.c_str();
        entry.callback = protocolEvent;
        entry.rx_buffer_size = kFragmentSize;
        _wsProtocols.push_back(entry);
    }
    _wsProtocols.push_back(lws_protocols{});

    _worker = std::make_unique<WebSocketWorker>(this);
    _worker->start();
    return true;
}

void WebSocket::send(const std::string& message)
{
    queueMessage(false, message.data(), message.size());
}

void WebSocket::send(const unsigned char* binaryMessage, unsigned int length)
{
    queueMessage(true, reinterpret_cast<const char*>(binaryMessage), binaryMessage ? length : 0);
}

void WebSocket::queueMessage(bool binary, const char* bytes, size_t length)
{
    if (getReadyState() != State::OPEN || !_worker) {
        return;
    }
    auto message = std::make_unique<OutgoingMessage>();
    message->binary = binary;
    // A zero byte after the content, as text readers expect; not counted.
    message->bytes.assign(bytes, bytes + length);
    message->bytes.push_back('\0');
    message->data.bytes = message->bytes.data();
    message->data.len = static_cast<ssize_t>(length);
    {
        std::lock_guard<std::mutex> lock(_worker->queueMutex());
        _worker->queue().push_back(std::move(message));
    }
    wakeWorker();
}

void WebSocket::close()
{
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        if (_readyState == State::CLOSED) {
            return;
        }
        _readyState = State::CLOSED;
    }
    if (_worker) {
        _worker->quit();
        wakeWorker();
        _worker->join();
    }
    notifyClosed();
}

WebSocket::State WebSocket::getReadyState()
{
    std::lock_guard<std::mutex> lock(_stateMutex);
    return _readyState;
}

void WebSocket::setState(State state)
{
    std::lock_guard<std::mutex> lock(_stateMutex);
    _readyState = state;
}

void WebSocket::wakeWorker()
{
    // The one call the library allows from another thread: it ends the
    // worker's wait so it sees the queue or the quit flag.
    std::lock_guard<std::mutex> lock(_contextMutex);
    if (_wsContext) {
        lws_cancel_service(_wsContext);
    }
}

void WebSocket::post(std::function<void()> function)
{
    if (!_scheduler) {
        // No engine loop: there is no main thread to tell.
        return;
    }
    std::shared_ptr<std::atomic<bool>> destroyed = _isDestroyed;
    _scheduler->performFunctionInEngineThread([destroyed, function = std::move(function)] {
        if (!destroyed->load()) {
            function();
        }
    });
}

void WebSocket::notifyClosed()
{
    if (_closeNotified) {
        return;
    }
    _closeNotified = true;
    _delegate->onClose(this);
}

} // namespace fw::network
