/*
 * Runs a libwebsockets server on a thread of its own and scripts each connection by the path it
 * asked for. The library's events enter through serverEvent, which finds the server object in the
 * context and calls onEvent; there a Session per connection gathers incoming frames and holds
 * outgoing writes until the socket can take them. Sessions belong to the service thread and need
 * no lock. Test threads read the recorded frames, arrival times and counters, which _mutex guards
 * and _changed announces. Destruction has to end the service thread before the context goes.
 */
#include "WebSocketTestServer.h"

#include <libwebsockets.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <deque>
#include <stdexcept>

namespace fw::test {

namespace {

void discardLogLine(int, const char*)
{
}

int serverEvent(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len)
{
    // Some events come without a connection; they find no server this way and are answered with 0,
    // which lets the library carry on.
    lws_context* context = wsi ? lws_get_context(wsi) : nullptr;
    auto* server = context ? static_cast<WebSocketTestServer*>(lws_context_user(context)) : nullptr;
    return server ? server->onEvent(wsi, static_cast<int>(reason), in, len) : 0;
}

// Serves as the receive buffer size, the largest echo fragment and the size of each flood frame.
constexpr size_t kFragment = 65536;

} // namespace

struct WebSocketTestServer::Session {
    std::string path;
    size_t frameSize = 0; // bytes of the frame being received so far
    // Needed beside frameSize because a part can be empty: a size of 0 alone does not tell a frame
    // under way from a new one.
    bool inFrame = false;
    bool frameStartsMessage = false;
    std::string message; // the message being received
    struct Write {
        std::string bytes;
        int mode;
    };
    // One entry leaves per writable event, oldest first, which keeps the fragments of a message in
    // sequence.
    std::deque<Write> writes;
    bool flooding = false;
    // What counts is whether it is zero: the first flood frame carries the text opcode, the later
    // ones are continuations.
    size_t floodFrames = 0;
};

WebSocketTestServer::WebSocketTestServer(const std::string& protocol) : _protocolName(protocol)
{
    start(nullptr);
}

WebSocketTestServer::WebSocketTestServer(const TlsIdentity& identity, const std::string& protocol)
    : _protocolName(protocol)
{
    start(&identity);
}

void WebSocketTestServer::start(const TlsIdentity* identity)
{
    lws_set_log_level(LLL_ERR | LLL_WARN, discardLogLine);
    // The second entry stays all zero and ends the list for the library.
    _protocols.reset(new lws_protocols[2]{});
    // The library keeps this pointer and the protocol array, so both members must outlive the
    // context.
    _protocols[0].name = _protocolName.c_str();
    _protocols[0].callback = serverEvent;
    _protocols[0].rx_buffer_size = kFragment;

    lws_context_creation_info info{};
    info.port = 0;
    info.iface = "127.0.0.1";
    info.protocols = _protocols.get();
    info.gid = -1;
    info.uid = -1;
    // This is the pointer serverEvent gets back from lws_context_user.
    info.user = this;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    _context = lws_create_context(&info);
    if (!_context) {
        throw std::runtime_error("websocket test server: no context");
    }
    // Port 0 above lets the system choose a free port, so the real number has to be read back from
    // the listening vhost.
    _port = lws_get_vhost_listen_port(lws_get_vhost_by_name(_context, "default"));
    if (identity) {
        // TLS is done in front of the plain server, so the process has no
        // server TLS of the library's besides the clients' under test.
        _front = std::make_unique<TlsFront>(*identity, static_cast<uint16_t>(_port));
    }
    // Started last, so that the service thread finds the members above already set.
    _thread = std::thread([this] { run(); });
}

WebSocketTestServer::~WebSocketTestServer()
{
    // The front relays to the plain port, so it is taken down while the service thread still
    // answers there.
    _front.reset();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    // The flag is set before the wake-up: the service thread may be blocked in lws_service, and
    // once woken it must find _stopping true or it would go back to waiting.
    lws_cancel_service(_context);
    _thread.join();
    // Destroying the context can still raise events that reach onEvent. After the join they run on
    // this thread, with nobody else touching _sessions.
    lws_context_destroy(_context);
}

void WebSocketTestServer::run()
{
    for (;;) {
        {
            // The lock covers the flag alone. onEvent takes the same non-recursive mutex from
            // inside lws_service, so holding it across that call would deadlock.
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) {
                return;
            }
        }
        lws_service(_context, 0);
    }
}

std::string webSocketAccept(const std::string& key)
{
    // The handshake appends the fixed GUID of RFC 6455 to the key, hashes both with SHA-1 and
    // encodes the digest in Base64. The 20 digest bytes become 28 characters plus a terminating
    // zero, well within the 64-byte buffer.
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return reinterpret_cast<const char*>(encoded);
}

std::string WebSocketTestServer::url(const std::string& path) const
{
    if (_front) {
        return "wss://127.0.0.1:" + std::to_string(_front->port()) + path;
    }
    return "ws://127.0.0.1:" + std::to_string(_port) + path;
}

// Only stores the write. The caller has to ask for a writable event with lws_callback_on_writable,
// or the bytes stay in the queue.
void WebSocketTestServer::queueWrite(Session& session, std::string bytes, int mode)
{
    session.writes.push_back({std::move(bytes), mode});
}

// Runs on the service thread while the server is up. Returning -1 makes the library close the
// connection; 0 keeps it.
int WebSocketTestServer::onEvent(lws* wsi, int reason, void* in, size_t len)
{
    switch (static_cast<lws_callback_reasons>(reason)) {
    case LWS_CALLBACK_ESTABLISHED: {
        auto session = std::make_unique<Session>();
        char uri[256] = {};
        // A path that does not fit the buffer gives a negative result and leaves session->path
        // empty, so the connection counts as one that says nothing.
        if (lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI) > 0) {
            session->path = uri;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_open;
            ++_established;
            _changed.notify_all();
        }
        if (session->path == "/server-close") {
            lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
            // Stored even though the connection is about to close: the closed event lowers _open
            // only for a session it finds in the map.
            _sessions[wsi] = std::move(session);
            return -1;
        }
        if (session->path == "/fragmented-text" || session->path == "/fragmented-binary") {
            int first = session->path == "/fragmented-text" ? LWS_WRITE_TEXT : LWS_WRITE_BINARY;
            // The opcode goes on the first fragment alone, and leaving out LWS_WRITE_NO_FIN on the
            // third is what ends the message.
            queueWrite(*session, "abc", first | LWS_WRITE_NO_FIN);
            queueWrite(*session, "def", LWS_WRITE_CONTINUATION | LWS_WRITE_NO_FIN);
            queueWrite(*session, "ghi", LWS_WRITE_CONTINUATION);
            lws_callback_on_writable(wsi);
        }
        if (session->path == "/one-mib-frame") {
            queueWrite(*session, std::string(size_t(1) << 20, 'x'), LWS_WRITE_TEXT);
            lws_callback_on_writable(wsi);
        }
        if (session->path == "/oversized") {
            session->flooding = true;
            lws_callback_on_writable(wsi);
        }
        _sessions[wsi] = std::move(session);
        break;
    }
    case LWS_CALLBACK_RECEIVE: {
        auto found = _sessions.find(wsi);
        if (found == _sessions.end()) {
            break;
        }
        Session& session = *found->second;
        if (session.frameSize == 0 && !session.inFrame) {
            // The first part of a frame tells whether it starts a message.
            session.inFrame = true;
            session.frameStartsMessage = lws_is_first_fragment(wsi) != 0;
        }
        session.frameSize += len;
        if (in && len) {
            session.message.append(static_cast<const char*>(in), len);
        }
        // Bytes of this frame are still to come. A 100000-byte frame, for example, exceeds the
        // 65536-byte buffer, so its parts add up in frameSize before it is recorded once.
        if (lws_remaining_packet_payload(wsi) != 0) {
            break;
        }
        // One whole frame is in (the library may hand a frame over in parts).
        ReceivedFrame frame;
        frame.first = session.frameStartsMessage;
        frame.final = lws_is_final_fragment(wsi) != 0;
        frame.binary = lws_frame_is_binary(wsi) != 0;
        frame.size = session.frameSize;
        frame.path = session.path;
        session.frameSize = 0;
        session.inFrame = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _frames.push_back(frame);
            if (frame.final) {
                // Taken under the same lock as the frame, so a test woken by the final frame also
                // finds its arrival time.
                _arrivals.push_back(std::chrono::steady_clock::now());
            }
            _changed.notify_all();
        }
        if (frame.final) {
            std::string message;
            message.swap(session.message);
            if (session.path == "/echo" || session.path == "/fragmented-text" || session.path == "/fragmented-binary") {
                // Echoed in fragments no larger than the server's own frames.
                int mode = frame.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT;
                size_t at = 0;
                // The body runs at least once, so an empty message is echoed as one empty final
                // frame. A message of 150000 bytes becomes writes of 65536, 65536 and 18928 bytes,
                // of which the last ends the message.
                do {
                    size_t n = std::min(kFragment, message.size() - at);
                    bool last = at + n == message.size();
                    queueWrite(session, message.substr(at, n), mode | (last ? 0 : LWS_WRITE_NO_FIN));
                    mode = LWS_WRITE_CONTINUATION;
                    at += n;
                } while (at < message.size());
                lws_callback_on_writable(wsi);
            }
        }
        break;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
        auto found = _sessions.find(wsi);
        if (found == _sessions.end()) {
            break;
        }
        Session& session = *found->second;
        if (session.flooding) {
            // lws_write puts the frame header into the LWS_PRE bytes before the payload, so the
            // buffer needs that room in front.
            std::vector<unsigned char> buffer(LWS_PRE + kFragment, 'x');
            int mode = (session.floodFrames++ == 0 ? LWS_WRITE_TEXT : LWS_WRITE_CONTINUATION) | LWS_WRITE_NO_FIN;
            if (lws_write(wsi, buffer.data() + LWS_PRE, kFragment, static_cast<lws_write_protocol>(mode)) < 0) {
                return -1;
            }
            // Each frame asks for the next writable event, so the flood goes on until a write
            // fails or the connection closes.
            lws_callback_on_writable(wsi);
            break;
        }
        if (session.writes.empty()) {
            break;
        }
        Session::Write write = std::move(session.writes.front());
        session.writes.pop_front();
        std::vector<unsigned char> buffer(LWS_PRE + write.bytes.size());
        std::copy(write.bytes.begin(), write.bytes.end(), buffer.begin() + LWS_PRE);
        if (lws_write(wsi, buffer.data() + LWS_PRE, write.bytes.size(), static_cast<lws_write_protocol>(write.mode)) <
            0) {
            return -1;
        }
        // One write per writable event is the library's rule, so the rest of the queue needs
        // another event.
        if (!session.writes.empty()) {
            lws_callback_on_writable(wsi);
        }
        break;
    }
    case LWS_CALLBACK_CLOSED: {
        // The erase result keeps the count honest: a connection that never got a session was never
        // added to _open.
        if (_sessions.erase(wsi) > 0) {
            std::lock_guard<std::mutex> lock(_mutex);
            --_open;
            _changed.notify_all();
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

std::vector<ReceivedFrame> WebSocketTestServer::frames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frames;
}

bool WebSocketTestServer::waitForFrames(size_t n, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    // The count covers all connections since the start, so frames that came before the call count
    // too.
    return _changed.wait_for(lock, limit, [&] { return _frames.size() >= n; });
}

int WebSocketTestServer::openConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _open;
}

int WebSocketTestServer::establishedConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _established;
}

bool WebSocketTestServer::waitForOpenConnections(int n, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Waits for exactly n, not at least n. With n = 0 it returns at once if no client has
    // connected yet, so wait for the opening first.
    return _changed.wait_for(lock, limit, [&] { return _open == n; });
}

std::vector<std::chrono::steady_clock::time_point> WebSocketTestServer::messageArrivals() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _arrivals;
}

} // namespace fw::test
