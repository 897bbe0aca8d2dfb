// The scripts' XMLHttpRequest: one object owns one HTTP request, sends it
// through the shared HTTP client and, when the answer is in, keeps its status,
// header fields and (inflated) body for the script and calls the script's
// handler with "SUCCESS" or "ERROR" on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/Ref.h"

namespace fw {

namespace network {
class HttpRequest;
class HttpResponse;
} // namespace network

class LuaMinXmlHttpRequest : public Ref {
public:
    enum class ResponseType : uint32_t {
        STRING = 0,
        ARRAY_BUFFER = 1,
        BLOB = 2,
        DOCUMENT = 3,
        JSON = 4,
    };
    // The ready states this object enters: unsent, opened, done.
    static constexpr int UNSENT = 0;
    static constexpr int OPENED = 1;
    static constexpr int DONE = 4;

    LuaMinXmlHttpRequest();
    ~LuaMinXmlHttpRequest() override;

    // Sets the method and URL and returns to the opened state; a URL longer
    // than ".json" that ends with it asks for a JSON response.
    void open(const std::string& method, const std::string& url);
    // Sends with the body (POST and PUT only; null or empty for none).
    void send(const char* data, size_t length);
    // The answer of the request in flight is dropped when it arrives.
    void abort();
    // A field given again gets the values joined by a comma.
    void addRequestHeader(const std::string& field, const std::string& value);
    // Hands the stored fields to the request, one "Field: value" line each.
    void applyRequestHeaders();
    // Submits the request to the shared client, with this object's time-out.
    void _sendRequest();
    // Takes one line of the answer's header text: a field, or the status line.
    void parseResponseHeaderLine(const std::string& line);

    // "Field: value\n" for every stored field, by field name.
    std::string getAllResponseHeaders() const;
    // Null when the answer carried no such field (names as sent).
    const std::string* getResponseHeader(const std::string& field) const;

    const std::string& getUrl() const { return _url; }
    const std::string& getMethod() const { return _meth; }
    const std::string& getResponseData() const { return _responseData; }
    int getReadyState() const { return _readyState; }
    int getStatus() const { return _status; }
    const std::string& getStatusText() const { return _statusText; }
    uint32_t getResponseType() const { return _responseType; }
    void setResponseType(uint32_t type) { _responseType = type; }
    uint32_t getTimeout() const { return _timeout; }
    void setTimeout(uint32_t seconds) { _timeout = seconds; }
    bool getWithCredentials() const { return _withCredentialsValue; }
    void setWithCredentials(bool value) { _withCredentialsValue = value; }
    bool isErrorFlag() const { return _errorFlag; }
    bool isAborted() const { return _isAborted; }
    bool getUnzip() const { return _unzip; }
    void setUnzip(bool unzip) { _unzip = unzip; }
    network::HttpRequest* getHttpRequest() const { return _httpRequest; }

private:
    void handleResponse(network::HttpResponse* response, uint64_t sendNumber);
    // False when the body inflates past the HTTP client's answer bound.
    bool storeBody(const char* bytes, size_t size);
    void callHandler(const char* eventName);
    // The request, made anew when the one held is still out with the client:
    // that transfer reads it on its own thread.
    network::HttpRequest* writableRequest();

    std::string _url;
    std::string _meth;
    std::string _responseData;
    int32_t _readyState = UNSENT;
    int32_t _status = 0;
    std::string _statusText;
    uint32_t _responseType = 0;
    uint32_t _timeout = 0;
    network::HttpRequest* _httpRequest = nullptr;
    bool _withCredentialsValue = true;
    std::map<std::string, std::string> _httpHeader;
    std::map<std::string, std::string> _requestHeader;
    bool _errorFlag = false;
    bool _isAborted = false;
    bool _unzip = true;
    // Numbers each send; an answer whose number is not the current one (an
    // earlier send, or one aborted since) is dropped.
    uint64_t _sendNumber = 0;
};

} // namespace fw
