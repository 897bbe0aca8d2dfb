// The HTTP client's cookies, kept in a Netscape cookie file: what answers
// set is stored here and sent back with the requests it belongs to (domain,
// path and secure flag matched as browsers do). One jar is shared by every
// request thread, so each operation takes the jar's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace fw::network {

struct CookieRecord {
    // Lower case, without a leading dot.
    std::string domain;
    // Whether sub-domains of the domain get the cookie too; false for a
    // cookie set without a Domain attribute, which only its host gets.
    bool tailMatch = true;
    std::string path = "/";
    // Sent over https only.
    bool secure = false;
    std::string name;
    std::string value;
    // Whole seconds since 1970 in decimal; "0" for a cookie that lasts as
    // long as the jar.
    std::string expires = "0";
};

// The parts of a URL that cookies are matched against.
struct CookieUrl {
    bool https = false;
    std::string host; // lower case
    std::string path; // "/" at least
};

class HttpCookieJar {
public:
    // A file larger than this is not read (and so not overwritten either).
    static constexpr size_t kMaxFileSize = size_t(8) << 20;

    // An empty jar that belongs to the named file; nothing is read yet.
    explicit HttpCookieJar(std::string cookieFileName);

    const std::string& getCookieFileName() const { return _fileName; }

    // Fills the jar from its file; lines that are not records are skipped. A
    // missing file is an empty jar (true). A file that exists but cannot be
    // read, or is too large, gives false, and the jar then never writes over
    // it.
    bool readCookieFile();
    // Replaces the file's content with the jar's records, header first; the
    // file is readable by its owner only. False when it cannot be written
    // (or must not be, see readCookieFile).
    bool writeCookieFile();

    // Adds the record, or replaces the one with the same domain, path and
    // name. An expired record removes that one instead. A record without a
    // domain or name, or with a control character, ";" in its name or value
    // or "=" in its name, is not stored.
    void storeCookie(const CookieRecord& record, int64_t now);
    // Stores what one Set-Cookie field of an answer from the URL sets; false
    // when the field is refused (malformed, a domain the host is not in, a
    // secure cookie over plain http).
    bool storeSetCookie(const std::string& url, const std::string& field, int64_t now);

    // Every unexpired record the URL gets, in jar order.
    std::vector<CookieRecord> matchCookies(const std::string& url, int64_t now) const;
    // "name=value; name2=value2" for the URL, empty when it gets none.
    std::string cookieHeader(const std::string& url, int64_t now) const;

    std::vector<CookieRecord> records() const;

    // The scheme, host and path of an http or https URL; false for any other.
    static bool parseUrl(const std::string& url, CookieUrl& out);
    // The host is the domain or, for a host name (not an address), one of
    // its sub-domains.
    static bool domainMatches(const std::string& host, const std::string& domain);
    // The request path is the cookie path or lies under it.
    static bool pathMatches(const std::string& requestPath, const std::string& cookiePath);
    // Parses one Set-Cookie field for an answer from the URL into a record.
    static bool parseSetCookie(const CookieUrl& url, const std::string& field, int64_t now, CookieRecord& out);
    // Reads the lines of a cookie file; lines that are not records are
    // skipped.
    static std::vector<CookieRecord> parseCookieFile(const std::string& text);
    static std::string cookieFileText(const std::vector<CookieRecord>& records);

private:
    void storeLocked(const CookieRecord& record, int64_t now);

    const std::string _fileName;
    mutable std::mutex _mutex;
    std::vector<CookieRecord> _records;
    // False after a read that found a file it must not replace.
    bool _writable = true;
};

} // namespace fw::network
