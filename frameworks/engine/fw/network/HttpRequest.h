// One HTTP request for the HTTP client: method, URL, body, header lines and
// whom to tell when the answer is in. The client never reads the tag or the
// user data; they are for the request's owner.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace fw::network {

class HttpClient;
class HttpResponse;

// The old-style answer callback: a member function of the request's target.
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
#define httpresponse_selector(_SELECTOR) static_cast<::fw::network::SEL_HttpResponse>(&_SELECTOR)

using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type : int32_t {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4,
    };

    HttpRequest() = default;
    // Releases the target.
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // Replaces the body with a copy of the given bytes. The body goes out only
    // with POST and PUT.
    void setRequestData(const char* buffer, size_t length);
    const std::vector<char>& getRequestData() const { return _requestData; }
    size_t getRequestDataSize() const { return _requestData.size(); }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // Retains the target (and releases the one held before); the selector is
    // called on it when no callback is set.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    Ref* getTarget() const { return _pTarget; }
    SEL_HttpResponse getSelector() const { return _pSelector; }

    // Takes precedence over target and selector.
    void setResponseCallback(const ccHttpRequestCallback& callback) { _pCallback = callback; }
    const ccHttpRequestCallback& getCallback() const { return _pCallback; }

    void setUserData(void* userData) { _pUserData = userData; }
    void* getUserData() const { return _pUserData; }

    // One entry per header: the field name, a colon and the value.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _pTarget = nullptr;
    SEL_HttpResponse _pSelector = nullptr;
    ccHttpRequestCallback _pCallback;
    void* _pUserData = nullptr;
    std::vector<std::string> _headers;
};

} // namespace fw::network
