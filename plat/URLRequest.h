// A URL load request as the system's URL loading takes it: the address, the
// method, the body, how long to wait for data and whether a local cache may
// answer. A plain value; the URL session stand-in sends copies of it.
//
// Every answer is bounded: by size (the most body bytes, after inflating,
// that the caller can need) and by an overall deadline from the start,
// besides the wait for data. Past either the load fails like a network
// failure, and nothing past the bound is kept.
//
// Redirects are followed (never from https into the clear); a request that
// carries a player's secrets may keep them on its server: then a redirect
// to another scheme, host or port fails the load instead, with one log
// line naming both servers.
#pragma once

#include <cstdint>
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

    // Seconds from the start before the load fails, however the data
    // trickles in. Not a positive finite number: the default.
    static constexpr double kDefaultDeadline = 300.0;
    double deadlineInterval() const { return _deadline; }
    void setDeadlineInterval(double seconds) { _deadline = seconds; }

    // The most body bytes the answer may have (a download's file
    // included); a larger one fails with URLErrorDataLengthExceedsMaximum.
    // 0: the default.
    static constexpr int64_t kDefaultMaximumAnswerBytes = int64_t(64) << 20;
    int64_t maximumAnswerBytes() const { return _maximumAnswerBytes; }
    void setMaximumAnswerBytes(int64_t bytes) { _maximumAnswerBytes = bytes; }

    CachePolicy cachePolicy() const { return _cachePolicy; }
    void setCachePolicy(CachePolicy policy) { _cachePolicy = policy; }

    enum class RedirectPolicy {
        AnyServer = 0,  // followed wherever they lead
        SameServer = 1, // followed on the request's scheme, host and port only
    };
    RedirectPolicy redirectPolicy() const { return _redirectPolicy; }
    void setRedirectPolicy(RedirectPolicy policy) { _redirectPolicy = policy; }

private:
    std::optional<std::string> _url;
    std::string _method = "GET";
    std::string _body;
    double _timeout = 60.0;
    double _deadline = kDefaultDeadline;
    int64_t _maximumAnswerBytes = kDefaultMaximumAnswerBytes;
    CachePolicy _cachePolicy = CachePolicy::UseProtocolCachePolicy;
    RedirectPolicy _redirectPolicy = RedirectPolicy::AnyServer;
};

} // namespace plat
