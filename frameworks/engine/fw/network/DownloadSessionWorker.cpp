// The download session's worker thread: every started transfer runs on one
// curl multi handle. A download's body goes straight to its file; a data
// task's body goes to the main thread in the chunks curl hands over.
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "network/DownloadSessionTask.h"

namespace fw::network {

namespace {

constexpr long kMaxRedirects = 16;
constexpr long kDownloadBufferSize = 64 * 1024;

// Servers are checked against the system's trust store as OpenSSL knows it
// (which a process may point elsewhere with SSL_CERT_FILE or SSL_CERT_DIR),
// as the WebSocket client's are. Verification itself is never switched off.
CURLcode trustSystemStore(CURL*, void* sslContext, void*)
{
    SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(sslContext));
    ERR_clear_error();
    return CURLE_OK;
}

// The value of a header field of the last answer; "" when absent.
std::string headerOf(CURL* easy, const char* name)
{
    curl_header* header = nullptr;
    if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header || !header->value) {
        return "";
    }
    return header->value;
}

// "bytes <first>-<last>/<total>" with first == offset.
bool rangeStartsAt(const std::string& contentRange, int64_t offset)
{
    if (strncasecmp(contentRange.c_str(), "bytes ", 6) != 0) {
        return false;
    }
    const char* start = contentRange.c_str() + 6;
    char* end = nullptr;
    errno = 0;
    long long first = std::strtoll(start, &end, 10);
    return errno == 0 && end != start && *end == '-' && first == offset;
}

// What the server calls this version of the resource: a strong entity tag,
// else the modification date. A weak tag cannot guard a range.
std::string validatorOf(CURL* easy)
{
    std::string etag = headerOf(easy, "ETag");
    if (!etag.empty() && etag.compare(0, 2, "W/") != 0) {
        return etag;
    }
    return headerOf(easy, "Last-Modified");
}

// Updates a task's mailbox under its lock; true when the main thread has to
// be told (no delivery of the task is queued yet).
template <class F>
bool updateMailbox(DownloadSessionTask& task, F&& change)
{
    std::lock_guard<std::mutex> lock(task.mutex);
    change(task.box);
    bool tell = !task.box.deliveryQueued;
    task.box.deliveryQueued = true;
    return tell;
}

// When the answer's body begins, or the transfer ended without one: the
// status and expected size go to the main thread, and a download that asked
// to continue saved bytes learns whether the server did. Answers that cannot
// continue them start the file over (200: the whole resource follows) or ask
// for the transfer to be made again from the start (a range other than the
// one asked for, or none that fits). False when the body must not be taken.
bool beginBody(DownloadSessionTask& task)
{
    DownloadSessionTask::Transfer& transfer = task.transfer;
    transfer.bodyBegun = true;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);

    bool continues = false;
    if (transfer.offset > 0) {
        if (status == 206 && rangeStartsAt(headerOf(transfer.easy, "Content-Range"), transfer.offset)) {
            continues = true;
        } else if (status == 206 || status == 416) {
            transfer.restartFromZero = true;
            return false;
        } else {
            // Whatever follows replaces the saved bytes.
            std::fflush(transfer.out);
            if (::ftruncate(::fileno(transfer.out), 0) != 0) {
                transfer.writeFailed = true;
                return false;
            }
            transfer.offset = 0;
        }
    }
    int64_t expected = length < 0 ? -1 : static_cast<int64_t>(length) + (continues ? transfer.offset : 0);
    if (task.download && task.request.maxBytes >= 0 && expected > task.request.maxBytes) {
        // Declared larger than the file may be: not one byte is taken.
        transfer.tooLarge = true;
        return false;
    }
    if (!task.download) {
        std::string encoding = headerOf(transfer.easy, "Content-Encoding");
        if (!encoding.empty() && strcasecmp(encoding.c_str(), "identity") != 0) {
            // The body arrives decoded: the length on the wire says nothing
            // about what the task will receive.
            expected = -1;
        }
    }
    std::string validator = validatorOf(transfer.easy);
    bool tell = updateMailbox(task, [&](DownloadSessionTask::Mailbox& box) {
        box.statusCode = status;
        box.expectedBytes = expected;
        if (!task.download) {
            return;
        }
        box.bytesWritten = transfer.offset;
        box.resumable = status == 200 || continues;
        if (continues) {
            box.resumedAt = transfer.offset;
            if (!validator.empty()) {
                box.validator = validator;
            }
        } else {
            box.validator = validator;
        }
    });
    if (tell) {
        transfer.worker->notifyOf(task);
    }
    return true;
}

void failTask(DownloadSessionTask& task, int code, const std::string& description)
{
    bool tell = updateMailbox(task, [&](DownloadSessionTask::Mailbox& box) {
        box.done = true;
        box.failed = true;
        box.error.code = code;
        box.error.description = description;
    });
    if (tell) {
        task.transfer.worker->notifyOf(task);
    }
}

} // namespace

DownloadWorker::DownloadWorker(Notify notify) : _notify(std::move(notify)), _multi(curl_multi_init())
{
}

DownloadWorker::~DownloadWorker()
{
    stop();
    if (_multi) {
        curl_multi_cleanup(_multi);
    }
}

void DownloadWorker::start(const std::shared_ptr<DownloadSessionTask>& task)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            return;
        }
        _incoming.push_back(task);
    }
    if (!_thread.joinable()) {
        _thread = std::thread(&DownloadWorker::run, this);
    } else {
        curl_multi_wakeup(_multi);
    }
}

void DownloadWorker::stop()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    if (_thread.joinable()) {
        curl_multi_wakeup(_multi);
        _thread.join();
    }
}

void DownloadWorker::notifyOf(DownloadSessionTask& task)
{
    _notify(task.shared_from_this());
}

void DownloadWorker::run()
{
    while (true) {
        std::vector<std::shared_ptr<DownloadSessionTask>> incoming;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) {
                break;
            }
            incoming.swap(_incoming);
        }
        for (const auto& task : incoming) {
            begin(task);
        }
        int running = 0;
        curl_multi_perform(_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // The message goes away with its handle: read it first.
            CURLcode result = message->data.result;
            char* task = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &task);
            finish(reinterpret_cast<DownloadSessionTask*>(task), result);
        }
        curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
    // Stopped: transfers end where they are, their files closed.
    for (auto& entry : _running) {
        DownloadSessionTask& task = *entry.second;
        if (task.transfer.out) {
            std::fclose(task.transfer.out);
            task.transfer.out = nullptr;
        }
        end(task);
    }
    _running.clear();
}

void DownloadWorker::begin(const std::shared_ptr<DownloadSessionTask>& task)
{
    DownloadSessionTask::Transfer& transfer = task->transfer;
    transfer.worker = this;
    if (task->download) {
        if (!task->resumeFrom.file.empty()) {
            std::error_code error;
            std::filesystem::copy_file(task->resumeFrom.file, task->file,
                                       std::filesystem::copy_options::overwrite_existing, error);
            uintmax_t size = error ? 0 : std::filesystem::file_size(task->file, error);
            transfer.offset = error ? 0 : static_cast<int64_t>(size);
        }
        transfer.out = task->file.empty() ? nullptr : std::fopen(task->file.c_str(), transfer.offset > 0 ? "ab" : "wb");
        if (!transfer.out) {
            failTask(*task, CURLE_WRITE_ERROR,
                     "cannot write the download's file: " + std::string(std::strerror(errno)));
            return;
        }
        if (transfer.offset > 0) {
            std::lock_guard<std::mutex> lock(task->mutex);
            task->box.resumable = true;
            task->box.validator = task->resumeFrom.validator;
        }
    }
    if (!configure(*task)) {
        if (transfer.out) {
            std::fclose(transfer.out);
            transfer.out = nullptr;
        }
        failTask(*task, CURLE_FAILED_INIT, "could not create a transfer");
        return;
    }
    _running[task.get()] = task;
    curl_multi_add_handle(_multi, transfer.easy);
}

bool DownloadWorker::configure(DownloadSessionTask& task)
{
    DownloadSessionTask::Transfer& transfer = task.transfer;
    CURL* easy = curl_easy_init();
    if (!easy) {
        return false;
    }
    transfer.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, task.request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &task);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request is never led on to plain http by a redirect.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     strncasecmp(task.request.url.c_str(), "https:", 6) == 0 ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, trustSystemStore);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadWorker::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &task);
    if (task.request.timeoutInSeconds > 0) {
        // Gives up when connecting, or receiving anything at all, takes longer.
        long seconds = static_cast<long>(task.request.timeoutInSeconds);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    }
    if (task.download) {
        // Ranges count the bytes as stored, so a download is never asked
        // for in a compressed form.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kDownloadBufferSize);
    } else {
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    }
    if (transfer.offset > 0) {
        std::string range = std::to_string(transfer.offset) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        if (!task.resumeFrom.validator.empty()) {
            // The rest is sent only while the resource is the one the saved
            // bytes came from; otherwise the server sends all of it.
            transfer.headers = curl_slist_append(nullptr, ("If-Range: " + task.resumeFrom.validator).c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
        }
    }
    return true;
}

size_t DownloadWorker::onBody(char* data, size_t size, size_t count, void* user)
{
    auto& task = *static_cast<DownloadSessionTask*>(user);
    DownloadSessionTask::Transfer& transfer = task.transfer;
    size_t length = size * count;
    if (!transfer.bodyBegun && !beginBody(task)) {
        return 0;
    }
    bool tell = false;
    if (task.download) {
        const int64_t most = task.request.maxBytes;
        if (most >= 0 && transfer.offset + transfer.written + static_cast<int64_t>(length) > most) {
            transfer.tooLarge = true;
            return 0;
        }
        transfer.written += static_cast<int64_t>(length);
        if (std::fwrite(data, 1, length, transfer.out) != length) {
            transfer.writeFailed = true;
            return 0;
        }
        tell = updateMailbox(
            task, [&](DownloadSessionTask::Mailbox& box) { box.bytesWritten += static_cast<int64_t>(length); });
    } else {
        tell = updateMailbox(task,
                             [&](DownloadSessionTask::Mailbox& box) { box.chunks.emplace_back(data, data + length); });
    }
    if (tell) {
        transfer.worker->notifyOf(task);
    }
    return length;
}

void DownloadWorker::finish(DownloadSessionTask* task, CURLcode result)
{
    DownloadSessionTask::Transfer& transfer = task->transfer;
    if (result == CURLE_OK && !transfer.bodyBegun) {
        beginBody(*task);
    }
    if (transfer.restartFromZero && !transfer.restarted) {
        // Once more without the range, into an emptied file.
        transfer.restartFromZero = false;
        transfer.restarted = true;
        transfer.bodyBegun = false;
        transfer.offset = 0;
        transfer.written = 0;
        curl_multi_remove_handle(_multi, transfer.easy);
        std::fflush(transfer.out);
        if (::ftruncate(::fileno(transfer.out), 0) == 0) {
            curl_easy_setopt(transfer.easy, CURLOPT_RANGE, nullptr);
            curl_easy_setopt(transfer.easy, CURLOPT_HTTPHEADER, nullptr);
            {
                std::lock_guard<std::mutex> lock(task->mutex);
                task->box.resumable = false;
            }
            curl_multi_add_handle(_multi, transfer.easy);
            return;
        }
        transfer.writeFailed = true;
        result = CURLE_WRITE_ERROR;
    }
    if (transfer.out) {
        if (std::fclose(transfer.out) != 0) {
            transfer.writeFailed = true;
            result = CURLE_WRITE_ERROR;
        }
        transfer.out = nullptr;
    }
    std::string description;
    if (result != CURLE_OK) {
        if (transfer.tooLarge) {
            result = CURLE_FILESIZE_EXCEEDED;
            description = "the answer is larger than the expected " + std::to_string(task->request.maxBytes) + " bytes";
        } else if (transfer.writeFailed) {
            description = "cannot write the download's file";
        } else {
            description = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(result);
        }
    }
    bool tell = updateMailbox(*task, [&](DownloadSessionTask::Mailbox& box) {
        box.done = true;
        if (result != CURLE_OK) {
            box.failed = true;
            box.error.code = static_cast<int>(result);
            box.error.description = description;
        }
    });
    std::shared_ptr<DownloadSessionTask> keep = task->shared_from_this();
    end(*task);
    _running.erase(task);
    if (tell) {
        _notify(keep);
    }
}

void DownloadWorker::end(DownloadSessionTask& task)
{
    DownloadSessionTask::Transfer& transfer = task.transfer;
    if (transfer.easy) {
        curl_multi_remove_handle(_multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        transfer.easy = nullptr;
    }
    if (transfer.headers) {
        curl_slist_free_all(transfer.headers);
        transfer.headers = nullptr;
    }
}

} // namespace fw::network
