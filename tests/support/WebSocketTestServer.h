// The project's loopback WebSocket test server, built on libwebsockets' own
// server role: ws on 127.0.0.1 (or wss with a TestCertificates identity, through a
// TlsFront), on
// a port of its own, serviced by one thread. What a connection does depends
// on the path it asked for:
//   "/echo"              sends every message back as it came (text or binary)
//   "/fragmented-text"   on opening sends "abcdefghi" in three fragments, then echoes
//   "/fragmented-binary" the same as a binary message
//   "/server-close"      closes the connection as soon as it is open
//   "/oversized"         sends one message that never ends, in 64 KiB fragments
//   "/one-mib-frame"     on opening sends a text message of 1 MiB ('x') as one frame
//   anything else        says nothing
// Every frame the server receives is recorded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestCertificates.h"
#include "TlsFront.h"

struct lws;
struct lws_context;
struct lws_protocols;

namespace fw::test {

// The Sec-WebSocket-Accept value a server answers a handshake key with, for
// tests that write a handshake answer by hand.
std::string webSocketAccept(const std::string& key);

struct ReceivedFrame {
    bool first = false;  // the first frame of its message (text or binary opcode)
    bool final = false;  // the frame ends its message
    bool binary = false; // the message is binary
    size_t size = 0;
    std::string path; // the connection's path
};

class WebSocketTestServer {
public:
    // The sub-protocol the server speaks; a client offering another gets
    // the server's anyway.
    explicit WebSocketTestServer(const std::string& protocol = "default-protocol");
    WebSocketTestServer(const TlsIdentity& identity, const std::string& protocol = "default-protocol");
    ~WebSocketTestServer();
    WebSocketTestServer(const WebSocketTestServer&) = delete;
    WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

    int port() const { return _port; }
    // "ws://127.0.0.1:<port><path>" (or wss).
    std::string url(const std::string& path) const;

    std::vector<ReceivedFrame> frames() const;
    // Waits until at least n frames have arrived; false when the limit passed.
    bool waitForFrames(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Connections open now, and every one that was established.
    int openConnections() const;
    int establishedConnections() const;
    bool waitForOpenConnections(int n, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // The time each whole message was complete on the server, in arrival order.
    std::vector<std::chrono::steady_clock::time_point> messageArrivals() const;

    // The library's event function hands every event to the server here.
    int onEvent(lws* wsi, int reason, void* in, size_t len);

private:
    struct Session;

    void start(const TlsIdentity* identity);
    void run();
    void queueWrite(Session& session, std::string bytes, int mode);

    std::string _protocolName;
    std::unique_ptr<lws_protocols[]> _protocols;
    std::unique_ptr<TlsFront> _front;
    lws_context* _context = nullptr;
    int _port = 0;
    std::thread _thread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _stopping = false;
    std::map<lws*, std::unique_ptr<Session>> _sessions; // service thread only
    std::vector<ReceivedFrame> _frames;
    std::vector<std::chrono::steady_clock::time_point> _arrivals;
    int _open = 0;
    int _established = 0;
};

} // namespace fw::test
