#include "plat/URLTransferThread.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/URLError.h"

namespace plat::detail {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long kMaxRedirects = 16;
// The longest the thread sleeps without being woken: a bound, not a tick.
constexpr int kLongestWaitMs = 1000;

std::string trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return std::string();
    }
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The transfers started and not yet ended, for waitUntilIdle.
struct Running {
    std::mutex mutex;
    std::condition_variable changed;
    size_t count = 0;
};

Running& running()
{
    static Running* state = new Running(); // outlives the thread at exit
    return *state;
}

void post(Transfer& transfer, std::function<void()> work)
{
    transfer.queue(std::move(work));
}

CURL* easyOf(const Transfer& transfer)
{
    return static_cast<CURL*>(transfer.easy);
}

// The response as it stands once the body begins (or the transfer ends
// without one): the last header block is the final answer's, earlier ones
// (redirects, "100 Continue") having been cleared by the next status line.
void postResponseOnce(Transfer& transfer)
{
    if (transfer.responsePosted) {
        return;
    }
    transfer.responsePosted = true;
    HTTPURLResponse response;
    CURL* easy = easyOf(transfer);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
    char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    response.URL = url ? url : "";
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    response.expectedContentLength = length;
    response.headerFields = transfer.headerBlock;
    post(transfer, [task = transfer.task, response] { TaskEvents::response(*task, response); });
}

// A server as a log line may name it: scheme, host and port, never a user,
// path or query. Empty when the address cannot be read.
struct Server {
    std::string scheme, host, port;

    bool operator==(const Server& other) const
    {
        return strcasecmp(scheme.c_str(), other.scheme.c_str()) == 0 &&
               strcasecmp(host.c_str(), other.host.c_str()) == 0 && port == other.port;
    }
    std::string text() const { return scheme + "://" + host + ":" + port; }
};

std::string urlPart(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::string();
    }
    std::string out(text);
    curl_free(text);
    return out;
}

struct URLHandleCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The server of the address, or of `relative` read against it as a
// redirect's Location is (an absolute one stands alone). Nothing when
// either cannot be read.
std::optional<Server> serverOf(const std::string& address, const std::string& relative = std::string())
{
    const std::unique_ptr<CURLU, URLHandleCleanup> url(curl_url());
    const unsigned flags = CURLU_URLENCODE | CURLU_ALLOW_SPACE;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), flags) != CURLUE_OK ||
        (!relative.empty() && curl_url_set(url.get(), CURLUPART_URL, relative.c_str(), flags) != CURLUE_OK)) {
        return std::nullopt;
    }
    // Made whole, then returned: an optional filled on one branch and moved
    // out after it misleads GCC's optimised flow analysis into a warning.
    Server server{urlPart(url.get(), CURLUPART_SCHEME), urlPart(url.get(), CURLUPART_HOST),
                  urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    if (server.scheme.empty() || server.host.empty()) {
        return std::nullopt;
    }
    return server;
}

// Whether the transfer may follow a redirect to the Location: always, unless
// its request keeps to its server and the Location leaves it. A refusal is
// logged once, naming both servers.
bool mayFollow(Transfer& transfer, const std::string& location)
{
    if (transfer.request.redirectPolicy() != URLRequest::RedirectPolicy::SameServer) {
        return true;
    }
    char* current = nullptr;
    curl_easy_getinfo(easyOf(transfer), CURLINFO_EFFECTIVE_URL, &current);
    const std::optional<Server> from = serverOf(transfer.request.URL().value_or(std::string()));
    const std::optional<Server> to = serverOf(current ? current : std::string(), location);
    if (from && to && *from == *to) {
        return true;
    }
    plat::log("URLSession: refused a redirect from %s to %s: the request keeps to its server",
              from ? from->text().c_str() : "an unreadable address", to ? to->text().c_str() : "an unreadable address");
    return false;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.lastActivity = SteadyClock::now();
    const std::string line(data, length);
    if (line.compare(0, 5, "HTTP/") == 0) {
        transfer.headerBlock.clear();
        const size_t space = line.find(' ');
        transfer.blockStatus = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
        std::string name = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        // Checked before the transfer library follows it; a short return
        // ends the transfer (its write error).
        if (transfer.blockStatus >= 300 && transfer.blockStatus < 400 && strcasecmp(name.c_str(), "Location") == 0 &&
            !mayFollow(transfer, value)) {
            transfer.redirectRefused = true;
            return 0;
        }
        transfer.headerBlock.emplace_back(std::move(name), std::move(value));
    }
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.lastActivity = SteadyClock::now();
    postResponseOnce(transfer);
    // Bytes past the bound are neither kept nor handed on: the transfer
    // ends here (a short return is the transfer library's write error).
    const int64_t sofar = transfer.download ? transfer.written : transfer.received;
    if (transfer.maximumBytes > 0 && static_cast<int64_t>(length) > transfer.maximumBytes - sofar) {
        transfer.tooLarge = true;
        return 0;
    }
    if (!transfer.download) {
        transfer.received += static_cast<int64_t>(length);
        post(transfer, [task = transfer.task, bytes = std::string(data, length)] { TaskEvents::data(*task, bytes); });
        return length;
    }
    if (std::fwrite(data, 1, length, transfer.file) != length) {
        return 0; // the transfer ends with a write error
    }
    transfer.written += static_cast<int64_t>(length);
    curl_off_t expected = -1;
    curl_easy_getinfo(easyOf(transfer), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    post(transfer, [task = transfer.task, piece = int64_t(length), total = transfer.written, expected] {
        TaskEvents::progress(*task, piece, total, expected);
    });
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (downNow != transfer.lastDown || upNow != transfer.lastUp) {
        transfer.lastDown = downNow;
        transfer.lastUp = upNow;
        transfer.lastActivity = SteadyClock::now();
    }
    return 0;
}

// The TLS handshake moves bytes too: each of its steps counts as activity,
// so a slow handshake is not taken for a silent server.
int handshakeSlot()
{
    static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

void onHandshakeStep(const SSL* ssl, int, int)
{
    if (auto* transfer = static_cast<Transfer*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), handshakeSlot()))) {
        transfer->lastActivity = SteadyClock::now();
    }
}

CURLcode onTlsContext(CURL*, void* context, void* user)
{
    SSL_CTX_set_ex_data(static_cast<SSL_CTX*>(context), handshakeSlot(), user);
    SSL_CTX_set_info_callback(static_cast<SSL_CTX*>(context), onHandshakeStep);
    return CURLE_OK;
}

std::string urlOf(const Transfer& transfer)
{
    return transfer.request.URL().value_or(std::string());
}

} // namespace

struct URLTransferThread::Impl {
    enum class Command { Start, Cancel, Pause, Resume };

    std::mutex mutex;
    std::deque<std::pair<Command, std::shared_ptr<Transfer>>> commands;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread thread;
    // Every transfer on the multi handle, by its own address.
    std::unordered_map<Transfer*, std::shared_ptr<Transfer>> active;

    void send(Command command, std::shared_ptr<Transfer> transfer)
    {
        // The wake-up goes out under the lock, so the multi handle cannot be
        // cleaned up between the check and the call. Once stopped (exit),
        // nothing more is started or cancelled.
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            return;
        }
        commands.emplace_back(command, std::move(transfer));
        curl_multi_wakeup(multi);
    }

    void run();
    bool setUp(Transfer& transfer);
    void begin(const std::shared_ptr<Transfer>& transfer);
    void end(Transfer& transfer, std::optional<Error> error);
    // One running transfer fewer (its end is posted).
    static void ended();
    int nextWaitMs();
};

bool URLTransferThread::Impl::setUp(Transfer& transfer)
{
    CURL* easy = curl_easy_init();
    if (!easy) {
        return false;
    }
    transfer.easy = easy;
    const std::string url = urlOf(transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request never continues in the clear.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     strncasecmp(url.c_str(), "https:", 6) == 0 ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, onTlsContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &transfer);
    if (!transfer.transport.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, transfer.transport.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    }
    // Each task on a connection of its own: a task's outcome never depends
    // on what an earlier one left open.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.timeout.count()));
    if (transfer.maximumBytes > 0) {
        // An announced length over the bound fails before any body byte.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maximumBytes));
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // Bodies go out whole, without waiting for a "100 Continue".
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    transfer.headerList = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    const std::string& method = transfer.request.HTTPMethod();
    const std::string& body = transfer.request.HTTPBody();
    if (method == "GET" && body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (method != "POST") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    }
    return true;
}

void URLTransferThread::Impl::begin(const std::shared_ptr<Transfer>& transfer)
{
    const std::string url = urlOf(*transfer);
    if (transfer->download) {
        std::string pattern = transfer->downloadFolder + "/URLDownload_XXXXXX.tmp";
        const int fd = ::mkstemps(pattern.data(), 4);
        transfer->file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!transfer->file) {
            if (fd >= 0) {
                ::close(fd);
                ::unlink(pattern.c_str());
            }
            end(*transfer, makeURLError(URLErrorCannotCreateFile, url));
            return;
        }
        transfer->filePath = pattern;
    }
    if (!setUp(*transfer)) {
        end(*transfer, makeURLError(URLErrorUnknown, url));
        return;
    }
    transfer->lastActivity = SteadyClock::now();
    transfer->started = transfer->lastActivity;
    if (curl_multi_add_handle(multi, easyOf(*transfer)) != CURLM_OK) {
        end(*transfer, makeURLError(URLErrorUnknown, url));
        return;
    }
    active.emplace(transfer.get(), transfer);
}

// Takes the transfer off the thread and posts its end: the finished file
// first for a download that succeeded, then the completion.
void URLTransferThread::Impl::end(Transfer& transfer, std::optional<Error> error)
{
    std::shared_ptr<Transfer> keep;
    if (auto found = active.find(&transfer); found != active.end()) {
        keep = found->second;
        active.erase(found);
    }
    if (CURL* easy = easyOf(transfer)) {
        if (!error) {
            postResponseOnce(transfer);
        }
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        transfer.easy = nullptr;
    }
    curl_slist_free_all(static_cast<curl_slist*>(transfer.headerList));
    transfer.headerList = nullptr;
    if (transfer.file) {
        if (std::fclose(transfer.file) != 0 && !error) {
            error = makeURLError(URLErrorCannotWriteToFile, urlOf(transfer));
        }
        transfer.file = nullptr;
    }
    std::shared_ptr<URLSessionTask> task = std::move(transfer.task);
    if (!error && transfer.download) {
        post(transfer, [task, path = transfer.filePath] {
            TaskEvents::finished(*task, path);
            ::unlink(path.c_str());
            TaskEvents::completion(*task, std::nullopt);
        });
        ended();
        return;
    }
    if (!transfer.filePath.empty()) {
        ::unlink(transfer.filePath.c_str());
    }
    post(transfer, [task, error] { TaskEvents::completion(*task, error); });
    ended();
}

void URLTransferThread::Impl::ended()
{
    Running& state = running();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.count > 0) {
        --state.count;
    }
    state.changed.notify_all();
}

int URLTransferThread::Impl::nextWaitMs()
{
    long wait = kLongestWaitMs;
    long curlWait = -1;
    curl_multi_timeout(multi, &curlWait);
    if (curlWait >= 0) {
        wait = std::min(wait, curlWait);
    }
    const auto now = SteadyClock::now();
    for (const auto& entry : active) {
        const Transfer& transfer = *entry.second;
        if (transfer.paused) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(transfer.lastActivity + transfer.timeout, transfer.started + transfer.deadline) - now);
        wait = std::min<long>(wait, std::max<long>(0, left.count() + 1));
    }
    return static_cast<int>(wait);
}

void URLTransferThread::Impl::run()
{
    for (;;) {
        std::deque<std::pair<Command, std::shared_ptr<Transfer>>> batch;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                return;
            }
            batch.swap(commands);
        }
        for (auto& [command, transfer] : batch) {
            const bool running = active.count(transfer.get()) != 0;
            switch (command) {
            case Command::Start:
                begin(transfer);
                break;
            case Command::Cancel:
                if (running) {
                    end(*transfer, makeURLError(URLErrorCancelled, urlOf(*transfer)));
                }
                break;
            case Command::Pause:
            case Command::Resume:
                if (running && transfer->paused != (command == Command::Pause)) {
                    transfer->paused = command == Command::Pause;
                    curl_easy_pause(easyOf(*transfer), transfer->paused ? CURLPAUSE_ALL : CURLPAUSE_CONT);
                    const auto now = SteadyClock::now();
                    if (transfer->paused) {
                        transfer->pausedAt = now;
                    } else {
                        transfer->started += now - transfer->pausedAt;
                    }
                    transfer->lastActivity = now;
                }
                break;
            }
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            const CURLcode result = message->data.result;
            if (result == CURLE_OK) {
                end(*transfer, std::nullopt);
            } else {
                long osErrno = 0;
                curl_easy_getinfo(message->easy_handle, CURLINFO_OS_ERRNO, &osErrno);
                long certificateCheck = 0;
                curl_easy_getinfo(message->easy_handle, CURLINFO_SSL_VERIFYRESULT, &certificateCheck);
                const std::string detail = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(result);
                int64_t code = urlErrorCodeForTransferResult(result, static_cast<int>(osErrno), certificateCheck);
                std::string why = detail;
                if (transfer->tooLarge) {
                    code = URLErrorDataLengthExceedsMaximum;
                } else if (transfer->redirectRefused) {
                    // As a redirect into the clear ends.
                    code = URLErrorUnsupportedURL;
                    why = "a redirect to another server was refused";
                }
                end(*transfer, makeURLError(code, urlOf(*transfer), why));
            }
        }

        // Requests wait at most their time-out with nothing moving, from the
        // connection on, and never past their deadline however slowly the
        // bytes come (a suspended download's deadline waits with it).
        const auto now = SteadyClock::now();
        std::vector<Transfer*> idle;
        for (const auto& entry : active) {
            const Transfer& transfer = *entry.second;
            if (!transfer.paused &&
                (now - transfer.lastActivity > transfer.timeout || now - transfer.started > transfer.deadline)) {
                idle.push_back(entry.first);
            }
        }
        for (Transfer* transfer : idle) {
            end(*transfer, makeURLError(URLErrorTimedOut, urlOf(*transfer)));
        }

        curl_multi_poll(multi, nullptr, 0, nextWaitMs(), nullptr);
    }
}

URLTransferThread& URLTransferThread::instance()
{
    static URLTransferThread thread;
    return thread;
}

URLTransferThread::URLTransferThread() : _impl(new Impl())
{
    // The main loop outlives this thread at exit: it was made first.
    MainLoop::pendingCount();
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _impl->multi = curl_multi_init();
    _impl->thread = std::thread([impl = _impl] { impl->run(); });
}

URLTransferThread::~URLTransferThread()
{
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->stopping = true;
        curl_multi_wakeup(_impl->multi);
    }
    _impl->thread.join();
    // The transfers' tasks stay held: letting them go here would run their
    // delegates' destructors in the middle of the exit handlers.
    for (auto& entry : _impl->active) {
        Transfer& transfer = *entry.second;
        curl_multi_remove_handle(_impl->multi, easyOf(transfer));
        curl_easy_cleanup(easyOf(transfer));
        transfer.easy = nullptr;
        curl_slist_free_all(static_cast<curl_slist*>(transfer.headerList));
        transfer.headerList = nullptr;
        if (transfer.file) {
            std::fclose(transfer.file);
            transfer.file = nullptr;
            ::unlink(transfer.filePath.c_str());
        }
    }
    std::lock_guard<std::mutex> lock(_impl->mutex);
    curl_multi_cleanup(_impl->multi);
    _impl->multi = nullptr;
}

void URLTransferThread::start(std::shared_ptr<Transfer> transfer)
{
    {
        Running& state = running();
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.count;
    }
    _impl->send(Impl::Command::Start, std::move(transfer));
}

bool URLTransferThread::waitUntilIdle(std::chrono::milliseconds longest)
{
    Running& state = running();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.changed.wait_for(lock, longest, [&state] { return state.count == 0; });
}

void URLTransferThread::cancel(std::shared_ptr<Transfer> transfer)
{
    _impl->send(Impl::Command::Cancel, std::move(transfer));
}

void URLTransferThread::setPaused(std::shared_ptr<Transfer> transfer, bool paused)
{
    _impl->send(paused ? Impl::Command::Pause : Impl::Command::Resume, std::move(transfer));
}

} // namespace plat::detail
