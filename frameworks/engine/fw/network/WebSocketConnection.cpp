// The worker side of the WebSocket client: the libwebsockets context and
// connection, receive assembly and fragmented writes. Everything here runs
// on the socket's worker thread, and reaches the delegate only by posting to
// the main thread.
#include <libwebsockets.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "base/fwLog.h"
#include "network/WebSocket.h"
#include "network/WebSocketWorker.h"

namespace fw::network {

namespace {

void discardLogLine(int, const char*)
{
}

void quietLibraryLog()
{
    static std::once_flag once;
    // No level at all: the library formats every line it lets through into
    // one shared buffer, which two workers setting up at once would both write.
    std::call_once(once, [] { lws_set_log_level(0, discardLogLine); });
}

constexpr size_t kConnectionReceiveReserve = 4096;

// The system's trust store, loaded once for every secure socket of the
// process; each socket's TLS context shares it (a store may serve several
// contexts and threads at once).
X509_STORE* systemTrustStore()
{
    static X509_STORE* store = [] {
        X509_STORE* loaded = X509_STORE_new();
        if (loaded) {
            X509_STORE_set_default_paths(loaded);
        }
        return loaded;
    }();
    return store;
}

// The library's TLS set-up numbers its per-connection records afresh each
// time it runs, so a second run would hide the records of connections that
// are mid-handshake on other sockets: it runs once, in a context kept for the
// whole process, and each socket's context only adds its own client TLS.
void initTlsLibraryOnce()
{
    static lws_context* keeper = [] {
        lws_context_creation_info info{};
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.gid = -1;
        info.uid = -1;
        info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        return lws_create_context(&info);
    }();
    (void)keeper;
}

// A socket's own TLS client context: peers are verified against the system's
// trust store, and the library adds the host-name check per connection.
SSL_CTX* newClientTls()
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    X509_STORE* store = systemTrustStore();
    if (!context || !store) {
        SSL_CTX_free(context);
        return nullptr;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set1_cert_store(context, store);
    return context;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

// ---- WebSocketWorker -------------------------------------------------------

WebSocketWorker::~WebSocketWorker()
{
    quit();
    join();
}

void WebSocketWorker::start()
{
    _thread = std::thread([this] { run(); });
}

void WebSocketWorker::join()
{
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id()) {
        _thread.join();
    }
}

bool WebSocketWorker::hasQueuedMessages()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    return !_queue.empty();
}

void WebSocketWorker::run()
{
    _socket->onWorkerStarted();
    while (!shouldQuit()) {
        _socket->onWorkerLoop();
    }
    _socket->onWorkerEnded();
}

// ---- The connection ---------------------------------------------------------

int WebSocket::onProtocolEvent(lws* wsi, int reason, void* in, size_t len)
{
    if (!wsi) {
        return 0;
    }
    lws_context* context = lws_get_context(wsi);
    auto* socket = context ? static_cast<WebSocket*>(lws_context_user(context)) : nullptr;
    if (!socket) {
        return 0;
    }
    switch (static_cast<lws_callback_reasons>(reason)) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        socket->onConnectionError();
        break;
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        socket->onConnectionOpened(wsi);
        break;
    case LWS_CALLBACK_CLOSED:
    case LWS_CALLBACK_CLIENT_CLOSED:
        socket->onConnectionClosed();
        break;
    case LWS_CALLBACK_CLIENT_RECEIVE:
        return socket->onClientReceivedData(wsi, in, len);
    case LWS_CALLBACK_CLIENT_WRITEABLE:
        return socket->onConnectionWritable(wsi);
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        socket->onServiceCancelled();
        break;
    default:
        break;
    }
    return 0;
}

void WebSocket::onWorkerStarted()
{
    quietLibraryLog();
    if (!_urlValid) {
        fw::log("WebSocket: cannot read the URL (host \"%s\", port %d)", _host.c_str(), _port);
        onConnectionError();
        return;
    }

    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = _wsProtocols.data();
    info.gid = -1;
    info.uid = -1;
    info.user = this;
    SSL_CTX* tls = nullptr;
    if (_secure) {
        tls = newClientTls();
        if (!tls) {
            fw::log("WebSocket: cannot set up TLS for %s", _host.c_str());
            onConnectionError();
            return;
        }
        initTlsLibraryOnce();
        info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    }
    lws_context* context = lws_create_context(&info);
    if (context && _secure) {
        lws_context_creation_info vhost = info;
        vhost.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        vhost.provided_client_ssl_ctx = tls;
        vhost.vhost_name = "default";
        if (!lws_create_vhost(context, &vhost)) {
            lws_context_destroy(context);
            context = nullptr;
        }
    }
    if (!context) {
        SSL_CTX_free(tls);
        // Nothing can be serviced: a failed connection, reported as one.
        fw::log("WebSocket: cannot create the connection's context");
        onConnectionError();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_contextMutex);
        _wsContext = context;
    }
    _clientTls = tls;

    std::string protocols = joined(_protocolNames);
    // An IPv6 address goes into the Host text in brackets.
    std::string hostAndPort =
        (_host.find(':') != std::string::npos ? "[" + _host + "]" : _host) + ":" + std::to_string(_port);
    lws_client_connect_info connect{};
    connect.context = context;
    connect.address = _host.c_str();
    connect.port = _port;
    // The server's certificate and host name are always checked for wss.
    connect.ssl_connection = _secure ? LCCSCF_USE_SSL : 0;
    connect.path = _path.c_str();
    connect.host = hostAndPort.c_str();
    connect.origin = hostAndPort.c_str();
    connect.protocol = protocols.c_str();
    connect.ietf_version_or_minus_one = -1;
    connect.userdata = this;
    connect.pwsi = &_wsi;
    if (!lws_client_connect_via_info(&connect)) {
        _wsi = nullptr;
        onConnectionError();
    }
}

void WebSocket::onWorkerLoop()
{
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        bool live = _readyState == State::CONNECTING || _readyState == State::OPEN;
        if (!_wsContext || !live) {
            _worker->quit();
            return;
        }
    }
    if (_wsi && _worker->hasQueuedMessages()) {
        lws_callback_on_writable(_wsi);
    }
    // Waits for network activity, a timer of the library, or a wake-up from
    // the main thread.
    lws_service(_wsContext, 50);
}

void WebSocket::onWorkerEnded()
{
    lws_context* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(_contextMutex);
        context = _wsContext;
        _wsContext = nullptr;
    }
    if (context) {
        // Closes the connection; its closed report arrives during the call.
        lws_context_destroy(context);
    }
    // The library leaves a context it was given to its owner.
    SSL_CTX_free(_clientTls);
    _clientTls = nullptr;
    _wsi = nullptr;
    // However the worker ended, the delegate hears onClose once (unless the
    // main thread closed the socket itself).
    onConnectionClosed();
}

void WebSocket::onServiceCancelled()
{
    if (!_worker->shouldQuit() && _wsi && _worker->hasQueuedMessages()) {
        lws_callback_on_writable(_wsi);
    }
}

void WebSocket::onConnectionOpened(lws* wsi)
{
    _wsi = wsi;
    lws_callback_on_writable(wsi);
    setState(State::OPEN);
    post([this] {
        if (!_closeNotified) {
            _delegate->onOpen(this);
        }
    });
}

void WebSocket::onConnectionError()
{
    _wsi = nullptr;
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        // A failing connect can be reported twice (by the event and by the
        // connect call): only the first moves the state and is told.
        if (_readyState != State::CONNECTING) {
            return;
        }
        _readyState = State::CLOSING;
    }
    post([this] {
        if (!_closeNotified) {
            _delegate->onError(this, ErrorCode::CONNECTION_FAILURE);
        }
    });
}

void WebSocket::onConnectionClosed()
{
    _wsi = nullptr;
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        if (_readyState == State::CLOSED) {
            return;
        }
        _readyState = State::CLOSED;
    }
    _worker->quit();
    post([this] {
        if (_worker) {
            _worker->join();
        }
        notifyClosed();
    });
}

int WebSocket::onClientReceivedData(lws* wsi, void* in, size_t len)
{
    if (_closingTooBig) {
        // What still arrives of the connection before the close is dropped.
        return 0;
    }
    if (in && len > 0) {
        const size_t limit = _maxMessageSize.load();
        if (_receiveBuffer.size() + len > limit) {
            fw::log("WebSocket: a message from %s passed %zu bytes; closing the connection", _host.c_str(), limit);
            _receiveBuffer = std::vector<char>();
            _receiveBuffer.reserve(kConnectionReceiveReserve);
            // Ending the connection from inside a frame breaks the library's
            // receive state: the rest of the input is dropped unread by us,
            // and the close (status 1009) goes out from the writable event.
            _closingTooBig = true;
            lws_callback_on_writable(wsi);
            return 0;
        }
        const char* bytes = static_cast<const char*>(in);
        _receiveBuffer.insert(_receiveBuffer.end(), bytes, bytes + len);
    }
    if (lws_remaining_packet_payload(wsi) != 0 || !lws_is_final_fragment(wsi)) {
        return 0;
    }
    auto message = std::make_shared<std::vector<char>>(std::move(_receiveBuffer));
    _receiveBuffer = std::vector<char>();
    _receiveBuffer.reserve(kConnectionReceiveReserve);
    const ssize_t size = static_cast<ssize_t>(message->size());
    const bool binary = lws_frame_is_binary(wsi) != 0;
    if (!binary) {
        message->push_back('\0');
    }
    post([this, message, size, binary] {
        if (_closeNotified) {
            return;
        }
        Data data;
        data.bytes = message->data();
        data.len = size;
        data.isBinary = binary;
        _delegate->onMessage(this, data);
    });
    return 0;
}

int WebSocket::onConnectionWritable(lws* wsi)
{
    if (_closingTooBig) {
        // Once: the library asks again while its close goes out, and a
        // second refusal would drop the connection before it has.
        if (!_closeStarted) {
            _closeStarted = true;
            lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
            return -1;
        }
        return 0;
    }
    std::lock_guard<std::mutex> lock(_worker->queueMutex());
    auto& queue = _worker->queue();
    if (queue.empty()) {
        return 0;
    }
    OutgoingMessage& message = *queue.front();
    Data& data = message.data;
    const size_t remaining = static_cast<size_t>(data.len - data.sentBytes);
    const size_t n = std::min(remaining, kFragmentSize);

    if (!message.frame) {
        auto frame = std::unique_ptr<SendFrame>(new (std::nothrow) SendFrame());
        if (frame) {
            try {
                frame->buffer.resize(LWS_PRE + n);
            } catch (const std::bad_alloc&) {
                frame.reset();
            }
        }
        if (!frame) {
            fw::log("WebSocket: no memory for a fragment of %zu bytes; the message is dropped", n);
            queue.pop_front();
            return 0;
        }
        std::memcpy(frame->buffer.data() + LWS_PRE, data.bytes + data.sentBytes, n);
        frame->payloadOffset = LWS_PRE;
        frame->payloadLength = n;
        frame->frameLength = n;
        message.frame = std::move(frame);
        data.pendingFrame = message.frame.get();
    }
    SendFrame& frame = *message.frame;

    int mode = 0;
    if (data.sentBytes == 0) {
        mode = message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT;
        if (static_cast<size_t>(data.len) > kFragmentSize) {
            mode |= LWS_WRITE_NO_FIN;
        }
    } else {
        mode = LWS_WRITE_CONTINUATION;
        if (remaining != n) {
            mode |= LWS_WRITE_NO_FIN;
        }
    }

    int written = lws_write(wsi, frame.buffer.data() + frame.payloadOffset, frame.payloadLength,
                            static_cast<lws_write_protocol>(mode));
    if (written < 0) {
        fw::log("WebSocket: writing to %s failed; the connection ends", _host.c_str());
        queue.pop_front();
        _worker->quit();
        return -1;
    }
    if (static_cast<size_t>(written) < frame.payloadLength) {
        // The rest of this fragment goes out at a later writable event.
        frame.payloadOffset += static_cast<size_t>(written);
        frame.payloadLength -= static_cast<size_t>(written);
    } else if (remaining > frame.frameLength) {
        // The next writable event makes the next fragment.
        data.sentBytes += static_cast<ssize_t>(frame.frameLength);
        data.pendingFrame = nullptr;
        message.frame.reset();
    } else {
        queue.pop_front();
    }
    if (!queue.empty()) {
        lws_callback_on_writable(wsi);
    }
    return 0;
}

} // namespace fw::network
