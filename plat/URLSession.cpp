/*
 * Runs URL requests as tasks of a session and reports their progress to the session's delegate.
 * Resuming a new task checks the address and the cellular rule, then fills a transfer record with
 * bounded settings and gives it to the transfer thread; a request that fails those checks ends
 * through the delegate queue instead. Events come back through the deliver methods, which drop
 * what a cancelled or completed task should no longer report. The task's state gates each step,
 * and the session's list of started tasks decides when an invalidated session releases its
 * delegate. The transport settings are shared by the whole process behind a mutex.
 */
#include "plat/URLSession.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/Reachability.h"
#include "plat/URLError.h"
#include "plat/URLTransferThread.h"

namespace plat {

namespace {

constexpr double kDefaultTimeout = 60.0;

// A function-local static is built on first use, under the language's thread-safe initialisation,
// so the settings can be used even while other globals are being constructed.
std::mutex& transportMutex()
{
    static std::mutex mutex;
    return mutex;
}

TransportConfig& transport()
{
    static TransportConfig config;
    return config;
}

// Whether the file holds at least one PEM certificate.
bool holdsCertificates(const std::string& path, std::string* why)
{
    std::string text;
    if (!readWholeFile(path, &text)) {
        *why = "cannot be read";
        return false;
    }
    // The BIO reads straight from text's buffer without copying, so text must outlive it. Its
    // length is an int, hence the clamp to INT_MAX.
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
    int count = 0;
    // Reading stops at the first block that does not parse or at the end of the data. A BIO that
    // could not be created counts as no certificates.
    while (X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr) {
        X509_free(certificate);
        ++count;
    }
    BIO_free(bio);
    // The read that ends the loop leaves an entry in OpenSSL's per-thread error queue; left there,
    // it could be taken for the failure of a later TLS call.
    ERR_clear_error();
    if (count == 0) {
        *why = "holds no PEM certificate";
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(const std::string& name) const
{
    for (const auto& field : headerFields) {
        // Comparing sizes first rules out prefix matches, such as "Content" against
        // "Content-Type".
        if (field.first.size() == name.size() && strncasecmp(field.first.c_str(), name.c_str(), name.size()) == 0) {
            return field.second;
        }
    }
    return std::nullopt;
}

// The default callbacks do nothing, so a delegate overrides just those it needs.
void URLSessionDelegate::didReceiveResponse(URLSessionTask&, const HTTPURLResponse&)
{
}
void URLSessionDelegate::didReceiveData(URLSessionTask&, const std::string&)
{
}
void URLSessionDelegate::didWriteData(URLSessionTask&, int64_t, int64_t, int64_t)
{
}
void URLSessionDelegate::didFinishDownloadingToURL(URLSessionTask&, const std::string&)
{
}
void URLSessionDelegate::didCompleteWithError(URLSessionTask&, const Error*)
{
}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                 std::shared_ptr<URLSessionDelegate> delegate,
                                                                 DelegateQueue queue)
{
    if (!queue) {
        queue = [](std::function<void()> work) { MainLoop::post(std::move(work)); };
    }
    // The constructor is private, so make_shared cannot reach it. The session must be owned by a
    // shared_ptr, because makeTask calls shared_from_this.
    return std::shared_ptr<URLSession>(new URLSession(configuration, std::move(delegate), std::move(queue)));
}

URLSession::URLSession(const URLSessionConfiguration& configuration, std::shared_ptr<URLSessionDelegate> delegate,
                       DelegateQueue queue)
    : _configuration(configuration), _delegate(std::move(delegate)), _queue(std::move(queue))
{
}

URLSession::~URLSession() = default;

std::shared_ptr<URLSessionTask> URLSession::dataTaskWithRequest(const URLRequest& request)
{
    return makeTask(request, false);
}

std::shared_ptr<URLSessionTask> URLSession::downloadTaskWithRequest(const URLRequest& request)
{
    return makeTask(request, true);
}

// Identifiers start at 1 and are unique within one session, not across sessions. The task holds
// the session strongly, while the session lists its started tasks weakly, so the two form no
// ownership cycle.
std::shared_ptr<URLSessionTask> URLSession::makeTask(const URLRequest& request, bool download)
{
    if (_invalidated) {
        return nullptr;
    }
    return std::shared_ptr<URLSessionTask>(
        new URLSessionTask(shared_from_this(), request, download, _nextIdentifier++));
}

void URLSession::finishTasksAndInvalidate()
{
    _invalidated = true;
    _running.erase(std::remove_if(_running.begin(), _running.end(), [](const auto& task) { return task.expired(); }),
                   _running.end());
    // With tasks still listed the delegate stays, and taskEnded releases it after the last of
    // them.
    if (_running.empty()) {
        _delegate.reset();
    }
}

void URLSession::invalidateAndCancel()
{
    // Works on a copy because a cancel can lead to taskEnded, which erases from _running and would
    // invalidate the loop's iterators. Cancelled tasks stay listed until their end is delivered,
    // so the delegate still hears of it.
    std::vector<std::weak_ptr<URLSessionTask>> running = _running;
    for (const auto& weak : running) {
        if (auto task = weak.lock()) {
            task->cancel();
        }
    }
    finishTasksAndInvalidate();
}

void URLSession::taskEnded(URLSessionTask* ended)
{
    _running.erase(std::remove_if(_running.begin(), _running.end(),
                                  [ended](const auto& weak) {
                                      // Entries whose task is already gone are removed as well;
                                      // otherwise they would keep the list from becoming empty.
                                      auto task = weak.lock();
                                      return !task || task.get() == ended;
                                  }),
                   _running.end());
    if (_invalidated && _running.empty()) {
        _delegate.reset();
    }
}

bool URLSession::setTransportConfig(TransportConfig config)
{
    std::string why;
    // The file is read before the lock is taken, so slow storage does not hold up tasks that are
    // starting.
    const bool usable = config.caFile.empty() || holdsCertificates(config.caFile, &why);
    if (!usable) {
        plat::log("URLSession: the authority file %s %s; secure requests will fail their certificate check",
                  config.caFile.c_str(), why.c_str());
    }
    std::lock_guard<std::mutex> lock(transportMutex());
    transport() = std::move(config);
    return usable;
}

TransportConfig URLSession::transportConfig()
{
    std::lock_guard<std::mutex> lock(transportMutex());
    return transport();
}

bool URLSession::waitForTransfers(double longestSeconds)
{
    // Clamps to between 0 and 3600 seconds, so 7200 becomes 3600. Infinity and NaN become 0, not
    // an endless wait.
    const double bounded = std::isfinite(longestSeconds) ? std::max(0.0, std::min(longestSeconds, 3600.0)) : 0.0;
    return detail::URLTransferThread::waitUntilIdle(
        std::chrono::milliseconds(static_cast<long long>(bounded * 1000.0)));
}

URLSessionTask::URLSessionTask(std::shared_ptr<URLSession> session, const URLRequest& request, bool download,
                               uint64_t identifier)
    : _session(std::move(session)), _request(request), _download(download), _identifier(identifier)
{
}

URLSessionTask::~URLSessionTask() = default;

void URLSessionTask::resume()
{
    if (_state != State::Suspended) {
        return;
    }
    _state = State::Running;
    if (_started) {
        detail::URLTransferThread::instance().setPaused(_transfer, false);
        return;
    }
    _started = true;
    // Listed before the checks below, so that a request failing them also holds the delegate until
    // its end is delivered.
    _session->_running.push_back(weak_from_this());
    const std::string url = _request.URL().value_or(std::string());
    if (!_request.URL()) {
        failBeforeStart(makeURLError(URLErrorUnsupportedURL, url));
        return;
    }
    if (!_session->_configuration.allowsCellularAccess &&
        Reachability::status() == Reachability::Status::ReachableViaWWAN) {
        failBeforeStart(makeURLError(URLErrorDataNotAllowed, url));
        return;
    }
    auto transfer = std::make_shared<detail::Transfer>();
    transfer->task = shared_from_this();
    transfer->queue = _session->_queue;
    transfer->request = _request;
    transfer->download = _download;
    transfer->downloadFolder = DeviceDirectories::getTemporaryDirectory();
    // The transfer gets its own copy, so a later setTransportConfig affects just the tasks started
    // after it.
    transfer->transport = URLSession::transportConfig();
    const double seconds = _request.timeoutInterval();
    transfer->timeout = std::chrono::milliseconds(
        static_cast<int64_t>(1000.0 * (std::isfinite(seconds) && seconds > 0 ? seconds : kDefaultTimeout)));
    // A deadline past the default is a caller's choice; one that is no
    // number, or none at all, is the default (every transfer has one).
    const double deadline = _request.deadlineInterval();
    // Capped at one day: 100000 seconds becomes 86400000 ms, while 0 or NaN gives 300000 ms.
    transfer->deadline = std::chrono::milliseconds(
        static_cast<int64_t>(1000.0 * (std::isfinite(deadline) && deadline > 0 ? std::min(deadline, 86400.0)
                                                                               : URLRequest::kDefaultDeadline)));
    const int64_t most = _request.maximumAnswerBytes();
    transfer->maximumBytes = most > 0 ? most : URLRequest::kDefaultMaximumAnswerBytes;
    // Keeps a share for later pausing and cancelling, since the local pointer is moved away on the
    // next line.
    _transfer = transfer;
    detail::URLTransferThread::instance().start(std::move(transfer));
}

void URLSessionTask::suspend()
{
    if (_state != State::Running) {
        return;
    }
    _state = State::Suspended;
    // There is no transfer when the request failed its checks; its queued end is delivered even
    // while suspended, as deliverCompletion stops for Completed alone.
    if (_transfer) {
        detail::URLTransferThread::instance().setPaused(_transfer, true);
    }
}

void URLSessionTask::cancel()
{
    if (_state == State::Canceling || _state == State::Completed) {
        return;
    }
    const bool running = _started && _transfer;
    // Set before anything else, so that events already waiting in the queue are dropped by the
    // deliver methods.
    _state = State::Canceling;
    const Error cancelled = makeURLError(URLErrorCancelled, _request.URL().value_or(std::string()));
    if (running) {
        detail::URLTransferThread::instance().cancel(_transfer);
    } else if (_started) {
        // Its failure is already on the way; delivered as a cancel.
    } else {
        // A task that was never resumed still reports an end: it is listed as started and its
        // cancel goes through the delegate queue.
        _started = true;
        _session->_running.push_back(weak_from_this());
        failBeforeStart(cancelled);
    }
}

void URLSessionTask::failBeforeStart(Error error)
{
    // The captured pointer keeps the task alive until the queue runs the work, even if the caller
    // drops its own.
    _session->_queue([self = shared_from_this(), error] { self->deliverCompletion(error); });
}

void URLSessionTask::deliverResponse(const HTTPURLResponse& response)
{
    if (_state == State::Canceling || _state == State::Completed) {
        return;
    }
    _response = response;
    // The local copy keeps the delegate alive for the whole call, whatever the callback does to
    // the session.
    if (auto delegate = _session->_delegate) {
        delegate->didReceiveResponse(*this, response);
    }
}

void URLSessionTask::deliverData(const std::string& bytes)
{
    if (_state == State::Canceling || _state == State::Completed) {
        return;
    }
    _received += static_cast<int64_t>(bytes.size());
    if (auto delegate = _session->_delegate) {
        delegate->didReceiveData(*this, bytes);
    }
}

void URLSessionTask::deliverProgress(int64_t written, int64_t total, int64_t expected)
{
    if (_state == State::Canceling || _state == State::Completed) {
        return;
    }
    // The total is cumulative, so it replaces the count, where deliverData adds up pieces.
    _received = total;
    if (auto delegate = _session->_delegate) {
        delegate->didWriteData(*this, written, total, expected);
    }
}

void URLSessionTask::deliverFinished(const std::string& location)
{
    if (_state == State::Canceling || _state == State::Completed) {
        return;
    }
    if (auto delegate = _session->_delegate) {
        delegate->didFinishDownloadingToURL(*this, location);
    }
}

void URLSessionTask::deliverCompletion(const std::optional<Error>& error)
{
    if (_state == State::Completed) {
        return;
    }
    // A task cancelled while its end was already on the way ends as
    // cancelled all the same: whoever cancelled has moved on.
    std::optional<Error> outcome = error;
    // A transfer that succeeded just before the cancel arrives here without an error and is turned
    // into code -999. An error that already has this code is kept with its details.
    if (_state == State::Canceling && (!outcome || outcome->code != URLErrorCancelled)) {
        outcome = makeURLError(URLErrorCancelled, _request.URL().value_or(std::string()));
    }
    _state = State::Completed;
    auto self = shared_from_this();
    // Drops the task's hold on the session, so _session is null from here on, also during the
    // callback. Methods that use it must first return on Completed.
    std::shared_ptr<URLSession> session = std::move(_session);
    std::shared_ptr<URLSessionDelegate> delegate = session->_delegate;
    if (delegate) {
        delegate->didCompleteWithError(*this, outcome ? &*outcome : nullptr);
    }
    // Comes after the callback: the task is still listed while the delegate runs, so invalidating
    // the session from there does not release the delegate early.
    session->taskEnded(this);
}

} // namespace plat
