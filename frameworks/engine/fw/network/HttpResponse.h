// The answer to one HttpRequest, filled by the transfer on the request's
// thread and read on the main thread once the callback runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace fw::network {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // Retains the request (when given) for the response's lifetime.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _pHttpRequest; }
    // True when the server was reached and answered, whatever the status code.
    bool isSucceed() const { return _succeed; }
    const std::vector<char>& getResponseData() const { return _responseData; }
    // The status line and the header fields as one text, without a final line
    // feed and without a terminating zero.
    const std::vector<char>& getResponseHeader() const { return _responseHeader; }
    // The HTTP status code; -1 when the transfer failed.
    int64_t getResponseCode() const { return _responseCode; }
    // Why the transfer failed; empty otherwise.
    const std::string& getErrorBuffer() const { return _errorBuffer; }

    // Written by the transfer only.
    void setSucceed(bool succeed) { _succeed = succeed; }
    std::vector<char>& responseData() { return _responseData; }
    std::vector<char>& responseHeader() { return _responseHeader; }
    void setResponseCode(int64_t code) { _responseCode = code; }
    void setErrorBuffer(const char* text) { _errorBuffer = text ? text : ""; }

private:
    HttpRequest* _pHttpRequest = nullptr;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = 0;
    std::string _errorBuffer;
};

} // namespace fw::network
