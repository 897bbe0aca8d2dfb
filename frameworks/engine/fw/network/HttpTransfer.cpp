// One transfer of the HTTP client, run on the request's own thread with a
// libcurl easy handle.
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "network/HttpAnswer.h"
#include "network/HttpClient.h"
#include "network/HttpCookieJar.h"
#include "network/HttpErrorText.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace fw::network {

namespace {

constexpr long kMaxRedirects = 16;

struct Transfer {
    HttpAnswer answer;
    // 0: no bound. Header bytes count over every answer of the transfer
    // (redirects included), body bytes over the latest.
    size_t maxAnswerSize = 0;
    size_t headerBytes = 0;
    bool tooLarge = false;
    // The DER bytes of the only trust anchor; checked when the TLS session is set up.
    std::vector<unsigned char> anchor;
};

// Whether length more bytes keep the answer within the transfer's bound; when
// not, the transfer is marked and the caller refuses the bytes, which ends it.
bool fits(Transfer& transfer, size_t length)
{
    size_t held = transfer.headerBytes + transfer.answer.getBody().size();
    if (transfer.maxAnswerSize != 0 && (held > transfer.maxAnswerSize || length > transfer.maxAnswerSize - held)) {
        transfer.tooLarge = true;
        return false;
    }
    return true;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (!fits(transfer, size * count)) {
        return 0;
    }
    transfer.headerBytes += size * count;
    transfer.answer.addHeaderLine(data, size * count);
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (!fits(transfer, size * count)) {
        return 0;
    }
    transfer.answer.addBody(data, size * count);
    return size * count;
}

// Replaces the system's trust store with the one certificate; peer and host
// checks stay on.
CURLcode installAnchor(CURL*, void* sslContext, void* user)
{
    const auto& der = static_cast<Transfer*>(user)->anchor;
    const unsigned char* bytes = der.data();
    X509* certificate = der.empty() ? nullptr : d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
    if (!certificate) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    X509_STORE* store = X509_STORE_new();
    bool added = store && X509_STORE_add_cert(store, certificate) == 1;
    X509_free(certificate);
    if (!added) {
        X509_STORE_free(store);
        return CURLE_SSL_CACERT_BADFILE;
    }
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);
    return CURLE_OK;
}

// "Field:value" goes out as the field and everything after the first colon,
// a leading blank included; a line without a colon is both field and value.
curl_slist* makeHeaderList(const std::vector<std::string>& lines, const std::string& cookies)
{
    curl_slist* list = nullptr;
    bool hasExpect = false;
    bool hasCookie = false;
    for (const std::string& line : lines) {
        size_t colon = line.find(':');
        std::string field = colon == std::string::npos ? line : line.substr(0, colon);
        std::string value = colon == std::string::npos ? line : line.substr(colon + 1);
        if (field.empty()) {
            continue;
        }
        hasExpect = hasExpect || strcasecmp(field.c_str(), "Expect") == 0;
        hasCookie = hasCookie || strcasecmp(field.c_str(), "Cookie") == 0;
        // An empty value is written "Field;": "Field:" would remove the field.
        std::string header = value.empty() ? field + ";" : field + ":" + value;
        list = curl_slist_append(list, header.c_str());
    }
    // A Cookie field the request sets itself wins over the jar's.
    if (!cookies.empty() && !hasCookie) {
        list = curl_slist_append(list, ("Cookie: " + cookies).c_str());
    }
    if (!hasExpect) {
        // The body goes out with the request, without waiting for the server
        // to ask for it.
        list = curl_slist_append(list, "Expect:");
    }
    return list;
}

} // namespace

void HttpClient::performTransfer(HttpClient* client, HttpResponse* response, char* errorBuffer)
{
    HttpRequest* request = response->getHttpRequest();
    Transfer transfer;
    transfer.maxAnswerSize = client->getMaxAnswerSize();
    int32_t timeout = client->getConnectTimeout();
    int32_t totalTimeout = client->getTotalTimeout();
    bool ownAnchor = false;
    {
        std::lock_guard<std::mutex> lock(client->_sslCaFileMutex);
        ownAnchor = !client->_sslCaFilename.empty();
        transfer.anchor = client->_sslCaCertificate;
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        copyErrorText(errorBuffer, kErrorBufferSize, "could not create a transfer");
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer(errorBuffer);
        return;
    }
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request->getUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Compressed answers are asked for and arrive decoded.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (ownAnchor) {
        curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, installAnchor);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &transfer);
    }
    // Gives up when connecting, or receiving anything at all, takes longer;
    // without a time-out of its own a transfer still cannot hang for good.
    long idle = static_cast<long>(timeout > 0 ? timeout : kDefaultIdleTimeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idle);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
    if (totalTimeout > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(totalTimeout));
    }
    if (transfer.maxAnswerSize != 0) {
        // A declared length past the bound is refused before its body comes.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxAnswerSize));
    }

    const std::vector<char>& data = request->getRequestData();
    switch (request->getRequestType()) {
    case HttpRequest::Type::GET:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case HttpRequest::Type::POST:
    case HttpRequest::Type::PUT:
        // An empty body still goes out as "Content-Length: 0".
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data.empty() ? "" : data.data());
        if (request->getRequestType() == HttpRequest::Type::PUT) {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        }
        break;
    case HttpRequest::Type::DELETE:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    case HttpRequest::Type::UNKNOWN:
        break;
    }
    // The jar's cookies go as a header field, which libcurl leaves out when a
    // redirect leads to another host, port or scheme.
    std::shared_ptr<HttpCookieJar> jar = client->getCookieJar();
    const std::string cookies = jar ? jar->cookieHeader(request->getUrl(), std::time(nullptr)) : std::string();
    curl_slist* headers = makeHeaderList(request->getHeaders(), cookies);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (jar && result == CURLE_OK && !transfer.answer.getSetCookies().empty()) {
        // The cookies belong to the address that answered, after redirects.
        char* answered = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &answered);
        const std::string url = answered ? answered : request->getUrl();
        const int64_t now = std::time(nullptr);
        bool stored = false;
        for (const std::string& field : transfer.answer.getSetCookies()) {
            stored = jar->storeSetCookie(url, field, now) || stored;
        }
        if (stored) {
            jar->writeCookieFile();
        }
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        std::string text = "the answer is larger than " + std::to_string(transfer.maxAnswerSize) + " bytes";
        copyErrorText(errorBuffer, kErrorBufferSize, text.c_str());
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer(errorBuffer);
        return;
    }
    if (result != CURLE_OK) {
        copyErrorText(errorBuffer, kErrorBufferSize, curlError[0] ? curlError : curl_easy_strerror(result));
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer(errorBuffer);
        return;
    }
    if (code < 200 || code >= 300) {
        // Kept for the caller of the transfer; an answer with any status code
        // is still a success and carries no error text.
        copyErrorText(errorBuffer, kErrorBufferSize, "Bad HTTP Response Code");
    }
    std::string headerText = transfer.answer.headerText(code);
    response->responseHeader().insert(response->responseHeader().end(), headerText.begin(), headerText.end());
    std::vector<char>& body = transfer.answer.getBody();
    if (response->responseData().empty()) {
        response->responseData().swap(body);
    } else {
        response->responseData().insert(response->responseData().end(), body.begin(), body.end());
    }
    response->setResponseCode(code);
    response->setSucceed(true);
}

} // namespace fw::network
