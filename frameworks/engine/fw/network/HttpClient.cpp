#include "network/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "base/EngineLoop.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "network/HttpCookieJar.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/FileUtils.h"

namespace fw::network {

namespace {

HttpClient* s_client = nullptr;

// Gives back what send took once the answer has been handled (or dropped
// unhandled, when the scheduler holding it goes away): the response, then
// the request.
void releaseAnswer(HttpResponse* response)
{
    HttpRequest* request = response->getHttpRequest();
    response->release();
    request->release();
}

void callBack(HttpClient* client, HttpResponse* response)
{
    HttpRequest* request = response->getHttpRequest();
    if (request->getCallback()) {
        request->getCallback()(client, response);
    } else if (request->getTarget() && request->getSelector()) {
        (request->getTarget()->*request->getSelector())(client, response);
    }
}

std::string withDerEnding(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.find_last_of('.');
    std::string stem =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? name.substr(0, dot) : name;
    return stem + ".der";
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (!s_client) {
        s_client = new (std::nothrow) HttpClient();
    }
    return s_client;
}

HttpClient::HttpClient()
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (Scheduler* scheduler = EngineLoop::mainScheduler()) {
        setScheduler(scheduler);
    }
}

HttpClient::~HttpClient()
{
    setCookieFilename("");
    setScheduler(nullptr);
}

void HttpClient::setCookieFilename(const std::string& filename)
{
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    if (filename == _cookieFilename) {
        return;
    }
    if (_cookieJar) {
        _cookieJar->writeCookieFile();
        _cookieJar.reset();
    }
    _cookieFilename = filename;
    if (!filename.empty()) {
        _cookieJar = std::make_shared<HttpCookieJar>(filename);
        if (!_cookieJar->readCookieFile()) {
            fw::log("HttpClient: the cookie file %s could not be read; it is left as it is", filename.c_str());
        }
    }
}

std::string HttpClient::getCookieFilename()
{
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    return _cookieFilename;
}

std::shared_ptr<HttpCookieJar> HttpClient::getCookieJar()
{
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    return _cookieJar;
}

void HttpClient::setScheduler(Scheduler* scheduler)
{
    Scheduler* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        if (scheduler == _scheduler) {
            return;
        }
        if (scheduler) {
            scheduler->retain();
        }
        previous = _scheduler;
        _scheduler = scheduler;
    }
    // Outside the lock: a scheduler that goes away drops the answers it still
    // holds, and giving those back may run arbitrary destructors.
    if (previous) {
        previous->release();
    }
}

void HttpClient::send(HttpRequest* request)
{
    if (!request) {
        return;
    }
    if (Scheduler* scheduler = EngineLoop::mainScheduler()) {
        setScheduler(scheduler);
    }
    request->retain();
    auto* response = new HttpResponse(request);
    adjustThreadCount(+1);
    try {
        std::thread([this, request, response] { networkThreadAlone(request, response); }).detach();
    } catch (const std::system_error& e) {
        // No thread to run it on: the answer is a failed transfer, delivered
        // like any other.
        response->setResponseCode(-1);
        response->setErrorBuffer("could not start a thread for the request");
        queueDelivery(response);
        adjustThreadCount(-1);
    }
}

void HttpClient::networkThreadAlone(HttpRequest* request, HttpResponse* response)
{
    char errorBuffer[kErrorBufferSize] = {};
    performTransfer(this, response, errorBuffer);
    queueDelivery(response);
    adjustThreadCount(-1);
}

void HttpClient::queueDelivery(HttpResponse* response)
{
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (!_scheduler) {
        // Nowhere to deliver; the objects may still be in use on the main
        // thread, so they are left alone rather than released here.
        fw::log("HttpClient: no scheduler, the answer for %s is dropped", response->getHttpRequest()->getUrl().c_str());
        return;
    }
    // The only hold on the answer moves into the queued function, so the last
    // release (reference counts are not atomic) always happens on the engine
    // thread, never here after the main thread has already run the function.
    std::shared_ptr<HttpResponse> answer(response, releaseAnswer);
    _scheduler->performFunctionInEngineThread([this, answer = std::move(answer)]() mutable {
        callBack(this, answer.get());
        answer.reset();
    });
}

void HttpClient::setSSLCAFileName(const std::string& caFile)
{
    std::vector<unsigned char> certificate;
    if (!caFile.empty()) {
        FileUtils* files = FileUtils::getInstance();
        std::string path = files->fullPathForFilename(withDerEnding(caFile));
        Data data = path.empty() ? Data() : files->getDataFromFile(path);
        if (data.isNull()) {
            fw::log("HttpClient: the CA certificate %s could not be read; HTTPS requests will fail",
                    withDerEnding(caFile).c_str());
        } else {
            certificate.assign(data.getBytes(), data.getBytes() + data.getSize());
        }
    }
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    _sslCaFilename = caFile;
    _sslCaCertificate = std::move(certificate);
}

std::string HttpClient::getSSLCAFileName()
{
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    return _sslCaFilename;
}

} // namespace fw::network
