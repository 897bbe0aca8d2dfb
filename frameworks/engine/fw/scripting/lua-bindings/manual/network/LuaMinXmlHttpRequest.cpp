/*
 * Takes a script's request from open to the handler call: open and send fill an HttpRequest,
 * _sendRequest submits it with a numbered callback, and handleResponse stores the answer before
 * callHandler tells the script. The client may still hold the HttpRequest, so changes to it go
 * through writableRequest. Each submission takes one reference on this object, which
 * handleResponse gives back. An answer counts only while _isAborted is unset and its number equals
 * _sendNumber, so an open must come between an abort and the next send.
 */
#include "scripting/lua-bindings/manual/network/LuaMinXmlHttpRequest.h"

#include <cstdlib>
#include <sstream>

#include "base/ScriptSupport.h"
#include "base/ZipUtils.h"
#include "base/fwLog.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

namespace fw {

namespace {

using network::HttpRequest;

// Only the all-lower and all-upper spellings match: "post" and "POST" give POST, "Post" gives
// UNKNOWN. send tests the same spellings to decide whether a body goes along.
HttpRequest::Type typeForMethod(const std::string& method)
{
    if (method == "post" || method == "POST") {
        return HttpRequest::Type::POST;
    }
    if (method == "get" || method == "GET") {
        return HttpRequest::Type::GET;
    }
    if (method == "put" || method == "PUT") {
        return HttpRequest::Type::PUT;
    }
    if (method == "delete" || method == "DELETE") {
        return HttpRequest::Type::DELETE;
    }
    return HttpRequest::Type::UNKNOWN;
}

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// A zlib stream starts with a deflate method byte whose pair with the flags
// byte is a multiple of 31, and asks for no preset dictionary.
bool isZlibStream(const unsigned char* bytes, size_t size)
{
    // The bytes 78 9C (hex) pass: 8 is the low nibble of 78 and 7 the high one, 9C has bit 0x20
    // clear, and 0x789C is 30876, or 31 * 996. The size test must stay first, since the rest reads
    // two bytes.
    return size >= 2 && (bytes[0] & 0x0F) == 8 && (bytes[0] >> 4) <= 7 && (bytes[1] & 0x20) == 0 &&
           ((bytes[0] << 8) | bytes[1]) % 31 == 0;
}

} // namespace

LuaMinXmlHttpRequest::LuaMinXmlHttpRequest() : _httpRequest(new HttpRequest())
{
}

LuaMinXmlHttpRequest::~LuaMinXmlHttpRequest()
{
    _httpHeader.clear();
    _requestHeader.clear();
    if (_httpRequest) {
        _httpRequest->release();
    }
}

// A count above 1 means the client still holds the request, so a copy takes its place here. The
// callback is not copied; _sendRequest sets a new one. Ask again before each round of changes,
// since a pointer from an earlier call may have been released.
HttpRequest* LuaMinXmlHttpRequest::writableRequest()
{
    if (_httpRequest->getReferenceCount() > 1) {
        auto* fresh = new HttpRequest();
        fresh->setRequestType(_httpRequest->getRequestType());
        fresh->setUrl(_httpRequest->getUrl());
        fresh->setHeaders(_httpRequest->getHeaders());
        const std::vector<char>& body = _httpRequest->getRequestData();
        fresh->setRequestData(body.data(), body.size());
        // Let go only after the copying, because body may refer into this request.
        _httpRequest->release();
        _httpRequest = fresh;
    }
    return _httpRequest;
}

void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url)
{
    _url = url;
    _meth = method;
    _readyState = OPENED;
    // "a.json" with 6 characters qualifies, ".json" with 5 does not. Any other URL leaves the
    // response type as it was.
    if (url.size() > 5 && endsWith(url, ".json")) {
        _responseType = static_cast<uint32_t>(ResponseType::JSON);
    }
    HttpRequest* request = writableRequest();
    request->setRequestType(typeForMethod(method));
    request->setUrl(url);
    _status = 0;
    _isAborted = false;
}

void LuaMinXmlHttpRequest::send(const char* data, size_t length)
{
    _httpHeader.clear();
    _errorFlag = false;
    HttpRequest* request = writableRequest();
    bool carriesBody = _meth == "post" || _meth == "POST" || _meth == "put" || _meth == "PUT";
    // A send without data sends no body, not the one of an earlier send.
    request->setRequestData(carriesBody && data ? data : nullptr, carriesBody && data ? length : 0);
    applyRequestHeaders();
    _sendRequest();
}

// The client is not told. Raising the number keeps the answer out even after a later open has
// cleared _isAborted: sent as 1, it finds 2 and is dropped.
void LuaMinXmlHttpRequest::abort()
{
    _isAborted = true;
    _readyState = UNSENT;
    ++_sendNumber;
}

void LuaMinXmlHttpRequest::addRequestHeader(const std::string& field, const std::string& value)
{
    // Names are compared with their case, so "Accept" and "accept" stay two fields. Giving "a" and
    // then "b" for one name stores "a,b".
    auto found = _requestHeader.find(field);
    if (found != _requestHeader.end()) {
        found->second += "," + value;
    } else {
        _requestHeader[field] = value;
    }
}

void LuaMinXmlHttpRequest::applyRequestHeaders()
{
    if (_requestHeader.empty()) {
        return;
    }
    std::vector<std::string> lines;
    for (const auto& field : _requestHeader) {
        lines.push_back(field.first + ": " + field.second);
    }
    writableRequest()->setHeaders(lines);
}

void LuaMinXmlHttpRequest::_sendRequest()
{
    HttpRequest* request = writableRequest();
    const uint64_t number = ++_sendNumber;
    request->setResponseCallback(
        [this, number](network::HttpClient*, network::HttpResponse* response) { handleResponse(response, number); });
    network::HttpClient* client = network::HttpClient::getInstance();
    // The time-outs belong to the shared client, not to the request, so each send overwrites what
    // the previous one set.
    client->setConnectTimeout(static_cast<int32_t>(_timeout));
    client->setReadTimeout(static_cast<int32_t>(_timeout));
    client->send(request);
    // Kept alive until the answer has been handled, even when the script
    // lets go of it first.
    retain();
}

// Every path must release exactly once, to match the retain in _sendRequest. The release comes
// after callHandler and after the last use of a member, because it may delete the object.
void LuaMinXmlHttpRequest::handleResponse(network::HttpResponse* response, uint64_t sendNumber)
{
    if (_isAborted || sendNumber != _sendNumber) {
        release();
        return;
    }
    if (response->isSucceed()) {
        const std::vector<char>& header = response->getResponseHeader();
        std::string text(header.begin(), header.end());
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            parseResponseHeaderLine(line);
        }
        const std::vector<char>& body = response->getResponseData();
        if (body.empty()) {
            fw::log("network response data is null");
            _status = 0;
        } else if (!storeBody(body.data(), body.size())) {
            // Inflated past the client's bound: failed like an answer too
            // large to take in.
            _responseData.clear();
            _status = -1;
            callHandler("ERROR");
            release();
            return;
        } else {
            // DONE is entered nowhere else: it takes code 200 and a body that storeBody accepted.
            // The script's response property gives arrays and JSON only in that state.
            if (response->getResponseCode() == 200) {
                _readyState = DONE;
                _status = 200;
            } else {
                _status = 0;
            }
        }
        callHandler("SUCCESS");
    } else {
        _status = static_cast<int32_t>(response->getResponseCode());
        // Without a response code the error flag is set and the status text of an earlier answer
        // is dropped; otherwise the code itself stays as the status.
        if (response->getResponseCode() == 0) {
            _errorFlag = true;
            _status = 0;
            _statusText.clear();
        }
        callHandler("ERROR");
    }
    release();
}

bool LuaMinXmlHttpRequest::storeBody(const char* bytes, size_t size)
{
    if (!_unzip) {
        _responseData.assign(bytes, size);
        return true;
    }
    // With unzip on, the body is a zlib or gzip stream: one that is neither,
    // or does not inflate, leaves the response empty (a script that takes
    // plain answers turns unzip off).
    _responseData.clear();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    if (!ZipUtils::isGZipBuffer(data, static_cast<ssize_t>(size)) && !isZlibStream(data, size)) {
        return true;
    }
    // Inflated within the bound the client puts on an answer.
    size_t bound = network::HttpClient::getInstance()->getMaxAnswerSize();
    const size_t most = static_cast<size_t>(ZipUtils::kMaxInflatedLength) - 1;
    // A bound of 0, or one above most, becomes most; a smaller one is used as it is. The limit
    // thus stays below kMaxInflatedLength.
    ssize_t limit = static_cast<ssize_t>(bound == 0 || bound > most ? most : bound);
    unsigned char* inflated = nullptr;
    ssize_t length = ZipUtils::inflateMemoryWithLimit(data, static_cast<ssize_t>(size), &inflated, limit);
    if (length < 0) {
        fw::log("XMLHttpRequest: the answer from %s inflates past %zd bytes", _url.c_str(), limit);
        return false;
    }
    // The buffer is this method's to free once its bytes are copied; a null one leaves the
    // response empty.
    if (inflated) {
        _responseData.assign(reinterpret_cast<const char*>(inflated), static_cast<size_t>(length));
        std::free(inflated);
    }
    return true;
}

void LuaMinXmlHttpRequest::parseResponseHeaderLine(const std::string& line)
{
    // The split is at the first colon, so later colons stay in the value. A field that occurs
    // again replaces the earlier value.
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        _httpHeader[line.substr(0, colon)] = value;
        return;
    }
    // The status line: the text after the "HTTP/1.1" token is the code and
    // the reason.
    std::istringstream tokens(line);
    // "HTTP/1.1 404 Not Found" gives the code "404" and the rest " Not Found", stored as "404 Not
    // Found". With no reason after it, the code stands alone.
    for (std::string token; tokens >> token;) {
        if (token.find("HTTP") == std::string::npos) {
            continue;
        }
        std::string code;
        if (!(tokens >> code)) {
            break;
        }
        std::string rest;
        std::getline(tokens, rest);
        size_t start = rest.find_first_not_of(' ');
        _statusText = start == std::string::npos ? code : code + " " + rest.substr(start);
        break;
    }
}

std::string LuaMinXmlHttpRequest::getAllResponseHeaders() const
{
    std::string text;
    for (const auto& field : _httpHeader) {
        text += field.first + ": " + field.second + "\n";
    }
    return text;
}

// The pointer leads into _httpHeader and must not be kept: the next send clears that map.
const std::string* LuaMinXmlHttpRequest::getResponseHeader(const std::string& field) const
{
    auto found = _httpHeader.find(field);
    return found == _httpHeader.end() ? nullptr : &found->second;
}

void LuaMinXmlHttpRequest::callHandler(const char* eventName)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::NET_REQUEST);
    if (!engine || handler == 0) {
        return;
    }
    CommonScriptData data(handler, eventName);
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(&event);
}

} // namespace fw
