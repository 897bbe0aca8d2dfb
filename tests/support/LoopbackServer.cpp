#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace fw::test {

namespace {

// Limits on what one client can make the server buffer: kMaxHead for a head or a chunk-size line,
// kMaxBody for a body after chunk decoding.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 64 * 1024 * 1024;

// The size test comes first, so a name never matches its own prefix. Also used for field values
// such as "chunked" and "close".
bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Strips outer spaces and tabs only: "  a b\t" has begin 2 and end 4, which gives the 3 characters
// "a b". All-blank text gives "".
std::string trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return "";
    }
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// One connection's byte stream, plain or TLS.
class Stream {
public:
    // Owns neither argument: serve() frees the SSL and closes the descriptor. A null ssl means a
    // plain connection.
    Stream(int fd, SSL* ssl) : _fd(fd), _ssl(ssl) {}

    // Bytes read, 0 at the end of the stream or on an error.
    size_t read(char* buffer, size_t size)
    {
        if (_ssl) {
            int n = SSL_read(_ssl, buffer, static_cast<int>(size));
            return n > 0 ? static_cast<size_t>(n) : 0;
        }
        for (;;) {
            ssize_t n = ::recv(_fd, buffer, size, 0);
            // A signal can interrupt recv before any data arrives; that is not the end of the
            // stream, so it tries again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return n > 0 ? static_cast<size_t>(n) : 0;
        }
    }

    // Loops because one send may accept only part of the bytes. False means the connection failed,
    // and part of the data may already have gone out.
    bool write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            if (_ssl) {
                int n = SSL_write(_ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
                if (n <= 0) {
                    return false;
                }
                done += static_cast<size_t>(n);
            } else {
                ssize_t n = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    return false;
                }
                done += static_cast<size_t>(n);
            }
        }
        return true;
    }

    // Reads until the buffered bytes hold `until`; false when the stream ends
    // first or the buffer would pass limit.
    bool fillUntil(const std::string& until, size_t limit)
    {
        // Looks in the buffer before reading, so a request that arrived together with the previous
        // one is found without blocking on the socket.
        while (_buffered.find(until) == std::string::npos) {
            if (_buffered.size() > limit || !fillSome()) {
                return false;
            }
        }
        return true;
    }

    // Has no limit of its own; readBody checks the size against kMaxBody before it calls this.
    bool fillTo(size_t size)
    {
        while (_buffered.size() < size) {
            if (!fillSome()) {
                return false;
            }
        }
        return true;
    }

    // Gives fewer bytes when the buffer is shorter than size, so callers that need an exact count
    // call fillTo first.
    std::string take(size_t size)
    {
        std::string out = _buffered.substr(0, size);
        _buffered.erase(0, size);
        return out;
    }

    // The line comes back without its CRLF, which is consumed too. When the stream ends first, the
    // result is whatever was left, possibly "".
    std::string takeLine()
    {
        fillUntil("\r\n", kMaxHead);
        size_t end = _buffered.find("\r\n");
        if (end == std::string::npos) {
            return take(_buffered.size());
        }
        std::string line = take(end);
        take(2);
        return line;
    }

    const std::string& buffered() const { return _buffered; }

private:
    // Blocks until at least one byte arrives. A read may run past the current request; the surplus
    // stays in _buffered for the next one.
    bool fillSome()
    {
        char chunk[16384];
        size_t n = read(chunk, sizeof chunk);
        if (n == 0) {
            return false;
        }
        _buffered.append(chunk, n);
        return true;
    }

    int _fd;
    SSL* _ssl;
    // Bytes read from the connection but not yet taken; they carry over from one request to the
    // next.
    std::string _buffered;
};

// Splits a head into the request's fields; false when the request line lacks its two spaces. For
// "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from 4, the
// path "/a" and the query "b=1".
bool parseHead(const std::string& head, ServerRequest& request)
{
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t first = requestLine.find(' ');
    // When there is no first space the search starts at npos and finds nothing, so both checks
    // below fail together.
    size_t second = requestLine.find(' ', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos) {
        return false;
    }
    request.method = requestLine.substr(0, first);
    request.target = requestLine.substr(first + 1, second - first - 1);
    request.version = requestLine.substr(second + 1);
    size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    request.query = question == std::string::npos ? "" : request.target.substr(question + 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos) {
            end = head.size();
        }
        std::string line = head.substr(at, end - at);
        at = end + 2;
        // The head is passed with its closing blank line, which shows up here as an empty line and
        // is no field.
        if (line.empty()) {
            continue;
        }
        request.headerLines.push_back(line);
        size_t colon = line.find(':');
        // A line without a colon is kept in headerLines but adds nothing to headers.
        if (colon != std::string::npos) {
            request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        }
    }
    return true;
}

// Chunked encoding is looked at first, so a Content-Length beside it is ignored. With neither
// field the request has no body, and nothing is read that could belong to the next request.
bool readBody(Stream& stream, ServerRequest& request)
{
    if (sameName(request.header("Transfer-Encoding"), "chunked")) {
        for (;;) {
            std::string sizeLine = stream.takeLine();
            // The size is hexadecimal and parsing stops at the first other character, so "1a;x=1"
            // gives 26 and the chunk extension is dropped.
            size_t size = std::strtoul(sizeLine.c_str(), nullptr, 16);
            if (size == 0) {
                // Trailer fields, up to the empty line.
                while (!stream.takeLine().empty()) {
                }
                return true;
            }
            // The 2 extra bytes are the CRLF that follows the chunk's data; it is taken separately
            // so that it never enters the body.
            if (request.body.size() + size > kMaxBody || !stream.fillTo(size + 2)) {
                return false;
            }
            request.body += stream.take(size);
            stream.take(2);
        }
    }
    std::string length = request.header("Content-Length");
    if (length.empty()) {
        return true;
    }
    size_t size = std::strtoull(length.c_str(), nullptr, 10);
    if (size > kMaxBody || !stream.fillTo(size)) {
        return false;
    }
    request.body = stream.take(size);
    return true;
}

bool hasHeader(const HeaderFields& fields, const std::string& name)
{
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return sameName(f.first, name); });
}

// Builds the whole answer, head and body, as one string. Content-Encoding and Content-Length are
// added only when the handler did not set them, so a test can announce a length that differs from
// the body.
std::string formatResponse(const ServerResponse& response, const std::string& method)
{
    // Compressed before the head is built, because Content-Length must count the bytes that are
    // sent.
    std::string body = response.gzip ? compress(response.body, Compression::Gzip) : response.body;
    // These answers end at the blank line; body bytes after it would be read as the start of the
    // next answer. HEAD still gets the Content-Length that a GET would have.
    bool bodiless = method == "HEAD" || response.status < 200 || response.status == 204 || response.status == 304;
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      (response.reason.empty() ? standardReason(response.status) : response.reason) + "\r\n";
    for (const auto& field : response.headers) {
        out += field.first + ": " + field.second + "\r\n";
    }
    if (response.gzip && !hasHeader(response.headers, "Content-Encoding")) {
        out += "Content-Encoding: gzip\r\n";
    }
    if (response.chunked) {
        out += "Transfer-Encoding: chunked\r\n";
    } else if (!hasHeader(response.headers, "Content-Length") && response.status >= 200 && response.status != 204 &&
               response.status != 304) {
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (response.close) {
        out += "Connection: close\r\n";
    }
    out += "\r\n";
    if (bodiless) {
        return out;
    }
    if (response.chunked) {
        // Two chunks when there is enough to split, so readers meet a boundary.
        size_t half = body.size() / 2;
        for (const std::string& part : {body.substr(0, half), body.substr(half)}) {
            // A chunk of size 0 would end the body early. For a body of 1 byte half is 0, so the
            // first part is empty and must be skipped; 5 bytes go out as 2 and 3.
            if (!part.empty()) {
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", part.size());
                out += size + part + "\r\n";
            }
        }
        // The zero-size chunk ends the body and the empty line after it ends the trailer, which
        // has no fields.
        out += "0\r\n\r\n";
    } else {
        out += body;
    }
    return out;
}

} // namespace

// Owns the SSL_CTX that all connections share. SSL_CTX_free accepts null, so this can also be
// destroyed before a context was set.
struct LoopbackServer::TlsContext {
    SSL_CTX* context = nullptr;
    ~TlsContext() { SSL_CTX_free(context); }
};

std::string ServerRequest::header(const std::string& name) const
{
    for (const auto& field : headers) {
        if (sameName(field.first, name)) {
            return field.second;
        }
    }
    return "";
}

// Tells a field that is present but empty from an absent one; header() gives "" for both.
bool ServerRequest::hasHeader(const std::string& name) const
{
    // Qualified, because the member of the same name hides the free function.
    return fw::test::hasHeader(headers, name);
}

ServerResponse ServerResponse::text(int status, std::string body, std::string reason)
{
    ServerResponse response;
    response.status = status;
    response.reason = std::move(reason);
    response.body = std::move(body);
    response.headers.emplace_back("Content-Type", "text/plain");
    return response;
}

ServerResponse ServerResponse::redirect(int status, const std::string& location)
{
    ServerResponse response = text(status, "moved to " + location);
    response.headers.emplace_back("Location", location);
    return response;
}

ServerResponse ServerResponse::ranged(const ServerRequest& request, const std::string& content)
{
    std::string range = request.header("Range");
    ServerResponse response;
    response.headers.emplace_back("Accept-Ranges", "bytes");
    if (range.compare(0, 6, "bytes=") != 0 || range.find(',') != std::string::npos) {
        response.body = content;
        return response;
    }
    std::string spec = range.substr(6);
    size_t dash = spec.find('-');
    size_t size = content.size();
    size_t first = 0;
    size_t last = size == 0 ? 0 : size - 1;
    bool valid = dash != std::string::npos;
    if (valid && dash == 0) {
        // "-n": the last n bytes.
        size_t n = std::strtoull(spec.c_str() + 1, nullptr, 10);
        valid = n > 0 && size > 0;
        // A suffix longer than the content means all of it: of 10 bytes, "-3" starts at 7 and
        // "-20" at 0.
        first = n >= size ? 0 : size - n;
    } else if (valid) {
        first = std::strtoull(spec.c_str(), nullptr, 10);
        if (dash + 1 < spec.size()) {
            last = std::min<size_t>(last, std::strtoull(spec.c_str() + dash + 1, nullptr, 10));
        }
        // Also false for empty content, since no first position is below size 0.
        valid = first < size && first <= last;
    }
    if (!valid) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return response;
    }
    response.status = 206;
    response.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                       std::to_string(size));
    response.body = content.substr(first, last - first + 1);
    return response;
}

std::string compress(const std::string& bytes, Compression format)
{
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 makes deflate write a gzip header and trailer instead
    // of the zlib ones.
    int windowBits = format == Compression::Gzip ? 15 + 16 : 15;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete the stream. The surplus is cut off afterwards.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

const char* standardReason(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Wakes all waiters; the flag stays set, so later waits return at once.
void Gate::open()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _open = true;
    _changed.notify_all();
}

bool Gate::wait(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // The predicate is checked before sleeping and after each wakeup, so an earlier open() is not
    // missed and a spurious wakeup does not count as one.
    return _changed.wait_for(lock, limit, [this] { return _open; });
}

LoopbackServer::LoopbackServer()
{
    start();
}

LoopbackServer::LoopbackServer(const TlsIdentity& identity, uint16_t port) : _tls(new TlsContext)
{
    // Set before start(), because a client may connect as soon as the accept thread runs.
    _tls->context = newServerTlsContext(identity);
    start(port);
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

// Once it returns, clients can connect and _port holds the real port. SIGPIPE is ignored for the
// whole process, which also covers TLS writes, where MSG_NOSIGNAL cannot be passed.
void LoopbackServer::start(uint16_t port)
{
    // A client that hangs up mid-answer must not end the test process.
    signal(SIGPIPE, SIG_IGN);
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    // Lets a fixed port be bound again while closed connections of an earlier server still linger
    // on it.
    setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listenFd, 128) != 0 ||
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(_wakePipe, O_CLOEXEC) != 0) {
        // Kept before close, which may change errno.
        const std::string why = std::strerror(errno);
        ::close(_listenFd);
        _listenFd = -1;
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + " (" + why + ")");
    }
    // With port 0 the system picks a free one, and getsockname has written it into address.
    _port = ntohs(address.sin_port);
    _acceptThread = std::thread([this] { acceptLoop(); });
}

// Only the first call does the work; a later one returns at once. Must not be called from a
// handler, which runs on a worker thread that this function joins.
void LoopbackServer::stop()
{
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            return;
        }
        _stopping = true;
        // shutdown makes blocked reads and writes return but leaves the descriptor open; the
        // worker that serves it closes it.
        for (int fd : _openFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
        _changed.notify_all();
    }
    // The accept thread sleeps in poll without a timeout, and this byte wakes it.
    char wake = 1;
    (void)!::write(_wakePipe[1], &wake, 1);
    if (_acceptThread.joinable()) {
        _acceptThread.join();
    }
    {
        // No worker can be added now that the accept thread has ended. They are joined without the
        // lock, because each one takes _mutex to finish.
        std::lock_guard<std::mutex> lock(_mutex);
        workers.swap(_workers);
    }
    for (auto& worker : workers) {
        worker->thread.join();
    }
    ::close(_listenFd);
    ::close(_wakePipe[0]);
    ::close(_wakePipe[1]);
}

void LoopbackServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the listening socket, so stopping wins over a waiting client.
        if (fds[1].revents) {
            return;
        }
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Called before the lock below is taken, since it locks _mutex itself and the mutex is not
        // recursive.
        joinFinishedWorkers();
        std::lock_guard<std::mutex> lock(_mutex);
        // stop() may already have gone through _openFds, and a connection added now would never be
        // shut down.
        if (_stopping) {
            ::close(fd);
            return;
        }
        _openFds.push_back(fd);
        _peakConnections = std::max(_peakConnections, static_cast<int>(_openFds.size()));
        int serial = ++_accepted;
        auto worker = std::make_unique<Worker>();
        // The worker's address stays valid when the unique_ptr moves into _workers. The thread
        // cannot mark itself finished before this block releases _mutex, so the entry is complete
        // by then.
        Worker* raw = worker.get();
        worker->thread = std::thread([this, fd, serial, raw] { serve(fd, serial, raw); });
        _workers.push_back(std::move(worker));
    }
}

// Keeps ended threads from piling up while the server runs. Finished workers are moved out under
// the lock and joined outside it; they have little left to do but exit.
void LoopbackServer::joinFinishedWorkers()
{
    std::vector<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto split = std::stable_partition(_workers.begin(), _workers.end(),
                                           [](const std::unique_ptr<Worker>& w) { return !w->finished; });
        std::move(split, _workers.end(), std::back_inserter(finished));
        _workers.erase(split, _workers.end());
    }
    for (auto& worker : finished) {
        worker->thread.join();
    }
}

// Runs on the connection's own thread, handshake included, so a slow client does not hold up
// others. It alone closes fd.
void LoopbackServer::serve(int fd, int serial, Worker* worker)
{
    SSL* ssl = nullptr;
    bool ready = true;
    if (_tls) {
        ssl = SSL_new(_tls->context);
        SSL_set_fd(ssl, fd);
        // A client that refuses the certificate ends the handshake; that is
        // what some tests are after, so it is not an error here.
        ready = SSL_accept(ssl) == 1;
        // OpenSSL keeps errors in a queue per thread; this drops what a failed handshake left
        // there.
        ERR_clear_error();
    }
    Stream stream(fd, ssl);
    bool abort = false;
    while (ready) {
        if (!stream.fillUntil("\r\n\r\n", kMaxHead)) {
            break;
        }
        size_t headEnd = stream.buffered().find("\r\n\r\n");
        ServerRequest request;
        request.secure = ssl != nullptr;
        request.connection = serial;
        // The 4 bytes are the blank line's CRLFCRLF; what follows them stays buffered as the body
        // or the next request.
        if (!parseHead(stream.take(headEnd + 4), request)) {
            stream.write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        }
        // Such a client holds its body back until it sees this interim answer, so it must go out
        // before readBody.
        if (sameName(request.header("Expect"), "100-continue")) {
            stream.write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (!readBody(stream, request)) {
            break;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Recorded before the handler runs, so a handler finds its own request in requests()
            // and in the active count.
            _requests.push_back(request);
            ++_active;
            _peakActive = std::max(_peakActive, _active);
            _changed.notify_all();
        }
        ServerResponse response = dispatch(request);
        abort = response.reset;
        // Raw bytes may not show where the answer ends, so the connection cannot be reused after
        // them. A version other than HTTP/1.1 closes as well.
        bool keepOpen = !abort && !response.hangUp && response.raw.empty() && !response.close &&
                        !sameName(request.header("Connection"), "close") && request.version == "HTTP/1.1";
        // The delay comes first, so it also applies to hang-ups and resets. Nothing is written for
        // a hang-up, for a reset without raw bytes, or once the server is stopping.
        if (sleepUnlessStopped(response.delay) && !response.hangUp && !(abort && response.raw.empty())) {
            if (!response.raw.empty()) {
                stream.write(response.raw);
            } else {
                std::string out = formatResponse(response, request.method);
                bool written = false;
                if (response.pauseGate && !response.chunked) {
                    // Counts from the end of the head: with a head of 90 bytes and a pause after
                    // 10, the first 100 bytes go out before the wait. A pause beyond the body is
                    // capped at the whole answer.
                    size_t split = std::min(out.size(), out.find("\r\n\r\n") + 4 + response.pauseAfterBodyBytes);
                    written = stream.write(out.substr(0, split)) && waitUnlessStopped(*response.pauseGate) &&
                              stream.write(out.substr(split));
                } else {
                    written = stream.write(out);
                }
                keepOpen = keepOpen && written;
            }
        } else {
            keepOpen = false;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Reached whether or not the write succeeded, so each increment above is matched.
            --_active;
            _changed.notify_all();
        }
        if (!keepOpen) {
            break;
        }
    }
    if (abort) {
        // Closing with unread data or a zero linger sends RST, not FIN.
        linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else if (ssl) {
        SSL_shutdown(ssl);
    }
    // Does nothing for null. SSL_set_fd did not hand over the descriptor, so it is still open
    // here.
    SSL_free(ssl);
    // Removing and closing fd under one lock keeps stop() from shutting down a number the system
    // has already given to another socket.
    std::lock_guard<std::mutex> lock(_mutex);
    _openFds.erase(std::find(_openFds.begin(), _openFds.end(), fd));
    ::close(fd);
    worker->finished = true;
    _changed.notify_all();
}

// Copies the handler and calls it unlocked, so handlers may block or use the server. An exception
// that leaves a handler ends the process, as nothing on the worker thread catches it.
ServerResponse LoopbackServer::dispatch(const ServerRequest& request)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _routes.find(request.path);
        if (found != _routes.end()) {
            handler = found->second;
        }
    }
    return handler ? handler(request) : ServerResponse::text(404, "no route");
}

// Also false for a zero delay when the server is already stopping.
bool LoopbackServer::sleepUnlessStopped(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (delay.count() > 0) {
        _changed.wait_for(lock, delay, [this] { return _stopping; });
    }
    return !_stopping;
}

bool LoopbackServer::waitUnlessStopped(Gate& gate)
{
    // stop() does not notify the gate's own condition variable, so the wait is cut into 20 ms
    // slices with a look at _stopping between them.
    while (!gate.wait(std::chrono::milliseconds(20))) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            return false;
        }
    }
    return true;
}

// Replaces an existing route and may be called while serving; a request already dispatched keeps
// its copy of the old handler.
void LoopbackServer::route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _routes[path] = std::move(handler);
}

std::string LoopbackServer::url(const std::string& pathAndQuery) const
{
    return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + pathAndQuery;
}

std::vector<ServerRequest> LoopbackServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

size_t LoopbackServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests.size();
}

// A request counts until its answer is written, so a client may hold the full answer shortly
// before this drops.
int LoopbackServer::activeRequests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

int LoopbackServer::peakActiveRequests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _peakActive;
}

// Counts a connection from accept, before any TLS handshake, until its worker has closed it.
int LoopbackServer::openConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_openFds.size());
}

int LoopbackServer::peakConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _peakConnections;
}

int LoopbackServer::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _accepted;
}

// A calling handler's own request counts towards n. stop() ends the wait early, and the second
// test then gives false unless n was reached.
bool LoopbackServer::waitForActiveRequests(int n, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, limit, [&] { return _active >= n || _stopping; }) && _active >= n;
}

} // namespace fw::test
