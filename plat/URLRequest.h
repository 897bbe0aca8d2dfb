// A URL load request as the system's URL loading takes it: the address, the
// method, the body, how long to wait for data and whether a local cache may
// answer. A plain value; the URL session stand-in sends copies of it.
#pragma once

#include <optional>
#include <string>

namespace plat {

class URLRequest {
public:
    enum class CachePolicy {
        UseProtocolCachePolicy = 0,
        ReloadIgnoringLocalCacheData = 1,
    };

    // Nothing when no usable address was given: such a request fails
    // without sending anything.
    const std::optional<std::string>& URL() const { return _url; }
    void setURL(std::optional<std::string> url) { _url = std::move(url); }

    const std::string& HTTPMethod() const { return _method; }
    void setHTTPMethod(std::string method) { _method = std::move(method); }

    // The body's bytes; empty for none.
    const std::string& HTTPBody() const { return _body; }
    void setHTTPBody(std::string body) { _body = std::move(body); }

    // Seconds without data before the load fails.
    double timeoutInterval() const { return _timeout; }
    void setTimeoutInterval(double seconds) { _timeout = seconds; }

    CachePolicy cachePolicy() const { return _cachePolicy; }
    void setCachePolicy(CachePolicy policy) { _cachePolicy = policy; }

private:
    std::optional<std::string> _url;
    std::string _method = "GET";
    std::string _body;
    double _timeout = 60.0;
    CachePolicy _cachePolicy = CachePolicy::UseProtocolCachePolicy;
};

} // namespace plat
