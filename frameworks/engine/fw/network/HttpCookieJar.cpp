/*
 * Parses Set-Cookie fields and cookie files into records, keeps them in one vector and picks the
 * ones a URL gets. Both ways in, a field from an answer and a line from the file, end in
 * storeLocked, which decides whether a record is added, replaces another or removes it. The way
 * out runs from matchCookies to cookieHeader, or through cookieFileText to the disk. The parsing
 * functions are static and touch no shared state, while the vector and the write permission are
 * used under the mutex. Reading the file before the first write matters, because a write replaces
 * the whole file with what the jar holds.
 */
#include "network/HttpCookieJar.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace fw::network {

namespace {

// Browsers refuse larger cookies; a field past it is most likely abuse.
constexpr size_t kMaxNameAndValue = 4096;
constexpr size_t kMaxAttributeValue = 1024;

// Changes ASCII letters only, whatever the locale, and leaves the bytes of UTF-8 text as they are.
std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Only the first word is lowered, so the second must be given in lower case.
bool sameWord(const std::string& a, const char* b)
{
    return lowered(a) == b;
}

std::string trimmedCookieText(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Control characters (a TAB or line feed included) would break the file's
// lines and fields, and no cookie needs them.
bool hasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool isAddress(const std::string& host)
{
    if (host.find(':') != std::string::npos || host.find('[') != std::string::npos) {
        return true;
    }
    return !host.empty() &&
           std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool allDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0" (no expiry) or a time; anything else reads as already expired.
int64_t expiryOf(const std::string& expires)
{
    // Eighteen digits always fit into 64 bits, so the conversion below cannot overflow.
    if (!allDigits(expires) || expires.size() > 18) {
        return 1;
    }
    return std::strtoll(expires.c_str(), nullptr, 10);
}

bool expired(const CookieRecord& record, int64_t now)
{
    const int64_t at = expiryOf(record.expires);
    return at != 0 && at <= now;
}

// The directory part of the request path, "/" when it has none.
std::string defaultPath(const std::string& requestPath)
{
    // "/a/b/c" gives "/a/b", and "/a" gives "/" because its only slash is the first character.
    if (requestPath.empty() || requestPath[0] != '/') {
        return "/";
    }
    const size_t slash = requestPath.rfind('/');
    return slash == 0 ? std::string("/") : requestPath.substr(0, slash);
}

// The tailMatch flag is not part of the key, so a host-only cookie and a domain cookie with equal
// domain, path and name replace each other.
bool sameKey(const CookieRecord& a, const CookieRecord& b)
{
    return a.domain == b.domain && a.path == b.path && a.name == b.name;
}

// Keeps empty pieces and gives at least one, so "a;;b" becomes "a", "", "b" and an empty text
// becomes one empty piece. Callers rely on this when they take the first piece or count the
// fields.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

} // namespace

HttpCookieJar::HttpCookieJar(std::string cookieFileName) : _fileName(std::move(cookieFileName))
{
}

bool HttpCookieJar::parseUrl(const std::string& url, CookieUrl& out)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    // Without flags curl guesses no scheme, so "example.com/a" is refused.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    auto part = [&](CURLUPart which, std::string& into) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, 0) != CURLUE_OK || !text) {
            return false;
        }
        // The text belongs to curl and has to be copied before it is freed.
        into = text;
        curl_free(text);
        return true;
    };
    std::string scheme;
    if (!part(CURLUPART_SCHEME, scheme) || !part(CURLUPART_HOST, out.host)) {
        return false;
    }
    scheme = lowered(scheme);
    // On this return the host has already been written, so callers must not use the result after
    // false.
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    out.https = scheme == "https";
    out.host = lowered(out.host);
    if (!part(CURLUPART_PATH, out.path) || out.path.empty()) {
        out.path = "/";
    }
    return true;
}

bool HttpCookieJar::domainMatches(const std::string& host, const std::string& domain)
{
    if (domain.empty()) {
        return false;
    }
    if (host == domain) {
        return true;
    }
    // The size test comes first because it keeps the subtractions from wrapping. The dot test
    // stops a mere common ending: for "example.com", "a.example.com" has a dot at index 1 and
    // matches, while "badexample.com" has a "d" at index 2 and does not.
    return !isAddress(host) && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool HttpCookieJar::pathMatches(const std::string& requestPath, const std::string& cookiePath)
{
    if (requestPath == cookiePath) {
        return true;
    }
    if (cookiePath.empty() || requestPath.compare(0, cookiePath.size(), cookiePath) != 0) {
        return false;
    }
    // The request path is longer than the cookie path here, so the index is valid. For the cookie
    // path "/docs", "/docs/x" has a slash at index 5 and matches, while "/docs2" does not.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

bool HttpCookieJar::parseSetCookie(const CookieUrl& url, const std::string& field, int64_t now, CookieRecord& out)
{
    std::vector<std::string> parts = split(field, ';');
    const std::string pair = parts[0];
    // Only the first equals sign separates, so "a=b=c" sets a to "b=c".
    const size_t equals = pair.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    CookieRecord record;
    record.name = trimmedCookieText(pair.substr(0, equals));
    record.value = trimmedCookieText(pair.substr(equals + 1));
    if (record.name.empty() || hasControl(record.name) || hasControl(record.value) ||
        record.name.size() + record.value.size() > kMaxNameAndValue) {
        return false;
    }
    std::string domainAttribute;
    std::string pathAttribute;
    bool hasMaxAge = false;
    int64_t maxAgeExpiry = 0;
    bool hasExpires = false;
    int64_t expiresAt = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        const size_t eq = parts[i].find('=');
        // Without an equals sign the whole piece is the key, which is how a bare "Secure" is
        // recognised.
        const std::string key = trimmedCookieText(parts[i].substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : trimmedCookieText(parts[i].substr(eq + 1));
        // An overlong attribute is passed over as if absent; the cookie itself is still taken.
        if (value.size() > kMaxAttributeValue) {
            continue;
        }
        if (sameWord(key, "domain")) {
            std::string domain = lowered(value);
            if (!domain.empty() && domain[0] == '.') {
                domain.erase(0, 1);
            }
            if (!domain.empty()) {
                domainAttribute = domain;
            }
        } else if (sameWord(key, "path")) {
            // The last Path wins, even an empty one, which then leads to the default path below.
            pathAttribute = value;
        } else if (sameWord(key, "secure")) {
            record.secure = true;
        } else if (sameWord(key, "max-age")) {
            const bool negative = !value.empty() && value[0] == '-';
            const std::string digits = negative ? value.substr(1) : value;
            // A malformed number leaves an earlier valid Max-Age in force. A lone "-" ends up here
            // too, as no digits remain.
            if (!allDigits(digits)) {
                continue;
            }
            hasMaxAge = true;
            if (negative || std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; })) {
                maxAgeExpiry = 1; // the earliest time: the cookie goes
            } else {
                // The cap is 214748364700 seconds. More than twelve digits take it without being
                // converted, and twelve digits at most convert without overflow, so adding the
                // result to the current time stays in range.
                const int64_t cap = std::numeric_limits<int32_t>::max() * int64_t(100);
                const int64_t delta = digits.size() > 12 ? cap : std::strtoll(digits.c_str(), nullptr, 10);
                maxAgeExpiry = now + std::min(delta, cap);
            }
        } else if (sameWord(key, "expires")) {
            const time_t at = curl_getdate(value.c_str(), nullptr);
            // An unreadable date is ignored. A time at or before 1970 becomes 1, because 0 would
            // turn a cookie meant to be gone into one without expiry.
            if (at != static_cast<time_t>(-1)) {
                hasExpires = true;
                expiresAt = at > 0 ? static_cast<int64_t>(at) : 1;
            }
        }
    }
    if (hasControl(domainAttribute) || hasControl(pathAttribute)) {
        return false;
    }
    if (domainAttribute.empty()) {
        record.domain = url.host;
        record.tailMatch = false;
    } else {
        // A site may set cookies for itself and the domains above it, never
        // for another site.
        if (!domainMatches(url.host, domainAttribute)) {
            return false;
        }
        record.domain = domainAttribute;
        // An address has no sub-domains.
        record.tailMatch = !isAddress(url.host);
    }
    // A Path that does not start with a slash counts as missing. For a page at "/shop/cart" the
    // cookie then gets "/shop".
    record.path = !pathAttribute.empty() && pathAttribute[0] == '/' ? pathAttribute : defaultPath(url.path);
    // Only a secure page may set a cookie that only secure pages get.
    if (record.secure && !url.https) {
        return false;
    }
    // Max-Age beats Expires whichever came first in the field; with neither the cookie gets 0, no
    // expiry.
    const int64_t at = hasMaxAge ? maxAgeExpiry : (hasExpires ? expiresAt : 0);
    record.expires = std::to_string(at);
    // Written only here, so a refused field leaves the caller's record untouched.
    out = std::move(record);
    return true;
}

// The caller must hold the mutex, which is not recursive; that is why readCookieFile comes here
// and not through storeCookie.
void HttpCookieJar::storeLocked(const CookieRecord& record, int64_t now)
{
    // Such a record could not be written as one line of the file, nor sent
    // as one header field.
    if (record.domain.empty() || record.name.empty() || hasControl(record.domain) || hasControl(record.path) ||
        hasControl(record.name) || hasControl(record.value) || record.name.find_first_of(";=") != std::string::npos ||
        record.value.find(';') != std::string::npos) {
        return;
    }
    auto it =
        std::find_if(_records.begin(), _records.end(), [&](const CookieRecord& held) { return sameKey(held, record); });
    // This is how an answer deletes a cookie: "Max-Age=0" arrives with expiry 1, which is past for
    // any real time. With nothing to remove, the record is just dropped.
    if (expired(record, now)) {
        if (it != _records.end()) {
            _records.erase(it);
        }
        return;
    }
    // Replacing in place keeps the cookie's position, and with it the order in which equally long
    // paths are sent.
    if (it != _records.end()) {
        *it = record;
    } else {
        _records.push_back(record);
    }
}

void HttpCookieJar::storeCookie(const CookieRecord& record, int64_t now)
{
    std::lock_guard<std::mutex> lock(_mutex);
    storeLocked(record, now);
}

bool HttpCookieJar::storeSetCookie(const std::string& url, const std::string& field, int64_t now)
{
    CookieUrl where;
    CookieRecord record;
    // Parsing needs no lock, so other threads wait only for the store itself. A field that deletes
    // a cookie also gives true.
    if (!parseUrl(url, where) || !parseSetCookie(where, field, now, record)) {
        return false;
    }
    storeCookie(record, now);
    return true;
}

std::vector<CookieRecord> HttpCookieJar::matchCookies(const std::string& url, int64_t now) const
{
    std::vector<CookieRecord> matched;
    CookieUrl where;
    if (!parseUrl(url, where)) {
        return matched;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // Expired records are passed over but stay in the vector, since this method is const; a later
    // store with the same key replaces or removes them.
    for (const CookieRecord& record : _records) {
        const bool domainOk = record.tailMatch ? domainMatches(where.host, record.domain) : where.host == record.domain;
        if (domainOk && pathMatches(where.path, record.path) && (!record.secure || where.https) &&
            !expired(record, now)) {
            matched.push_back(record);
        }
    }
    return matched;
}

std::string HttpCookieJar::cookieHeader(const std::string& url, int64_t now) const
{
    // Works on copies, so sorting happens outside the lock. The sort is stable, so cookies with
    // equally long paths stay in jar order.
    std::vector<CookieRecord> matched = matchCookies(url, now);
    // The more specific path first, as browsers send them.
    std::stable_sort(matched.begin(), matched.end(),
                     [](const CookieRecord& a, const CookieRecord& b) { return a.path.size() > b.path.size(); });
    std::string header;
    for (const CookieRecord& record : matched) {
        if (!header.empty()) {
            header += "; ";
        }
        header += record.name + "=" + record.value;
    }
    return header;
}

std::vector<CookieRecord> HttpCookieJar::records() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _records;
}

std::vector<CookieRecord> HttpCookieJar::parseCookieFile(const std::string& text)
{
    static const std::string kHttpOnly = "#HttpOnly_";
    std::vector<CookieRecord> records;
    for (std::string line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // These lines start like comments but hold records, so they must be tested before comments
        // are skipped.
        if (line.compare(0, kHttpOnly.size(), kHttpOnly) == 0) {
            line.erase(0, kHttpOnly.size());
        } else if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields = split(line, '\t');
        // A cookie with an empty value still has seven fields, because split keeps the empty piece
        // after the last TAB.
        if (fields.size() != 7) {
            continue;
        }
        auto flag = [](const std::string& word, bool& into) {
            into = word == "TRUE";
            return word == "TRUE" || word == "FALSE";
        };
        CookieRecord record;
        record.domain = lowered(fields[0]);
        // The dot carries no meaning here; the second field alone decides whether sub-domains get
        // the cookie.
        if (!record.domain.empty() && record.domain[0] == '.') {
            record.domain.erase(0, 1);
        }
        if (record.domain.empty() || !flag(fields[1], record.tailMatch) || !flag(fields[3], record.secure) ||
            !allDigits(fields[4]) || fields[4].size() > 18 || fields[5].empty()) {
            continue;
        }
        record.path = fields[2];
        // Converting there and back drops leading zeros, so "000" becomes the plain "0".
        record.expires = std::to_string(std::strtoll(fields[4].c_str(), nullptr, 10));
        record.name = fields[5];
        record.value = fields[6];
        records.push_back(std::move(record));
    }
    return records;
}

// The field order must stay the one parseCookieFile reads: domain, sub-domain flag, path, secure
// flag, expiry, name, value. A sub-domain cookie starts ".example.com", TRUE, "/".
std::string HttpCookieJar::cookieFileText(const std::vector<CookieRecord>& records)
{
    std::string text = "# Netscape HTTP Cookie File\n"
                       "# https://curl.se/docs/http-cookies.html\n"
                       "# This file was generated by the fw engine! Edit at your own risk.\n"
                       "# Test engine cookie write.\n"
                       "\n";
    for (const CookieRecord& record : records) {
        // A domain cookie is written with the leading dot other readers of
        // the format expect.
        text += (record.tailMatch ? "." : "") + record.domain;
        text += record.tailMatch ? "\tTRUE\t" : "\tFALSE\t";
        text += record.path;
        text += record.secure ? "\tTRUE\t" : "\tFALSE\t";
        text += record.expires + "\t" + record.name + "\t" + record.value + "\n";
    }
    return text;
}

bool HttpCookieJar::readCookieFile()
{
    std::lock_guard<std::mutex> lock(_mutex);
    const int fd = ::open(_fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // With no file there is nothing to lose, so the jar stays writable and the first write
        // creates it.
        if (errno == ENOENT) {
            return true;
        }
        _writable = false;
        return false;
    }
    struct stat info {};
    std::string text;
    // Opening a directory for reading can succeed, hence the test for a regular file; the size is
    // checked before memory is taken for it.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) <= kMaxFileSize;
    if (ok) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, &text[done], text.size() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // Zero before the expected end means the file shrank meanwhile; the short count then
            // fails the read.
            if (got <= 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        ok = done == text.size();
    }
    ::close(fd);
    if (!ok) {
        _writable = false;
        return false;
    }
    // With 0 as the current time no positive expiry counts as past, so old records are loaded too
    // and matchCookies filters them later. Of two lines with the same key the later one wins.
    for (const CookieRecord& record : parseCookieFile(text)) {
        storeLocked(record, 0);
    }
    return true;
}

bool HttpCookieJar::writeCookieFile()
{
    // Held until the file is in place, so writes through this jar cannot overtake each other and
    // leave an older state behind.
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_writable || _fileName.empty()) {
        return false;
    }
    const std::string text = cookieFileText(_records);
    // Written aside and moved into place, so a failed write never leaves
    // half a jar; mkstemp makes the file readable by its owner only.
    std::string temporary = _fileName + ".XXXXXX";
    // mkstemp replaces the six X in the string itself, so it needs a writable copy. The name lies
    // beside the target because rename cannot cross file systems.
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        done += static_cast<size_t>(put);
    }
    const bool written = done == text.size() && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // Some write errors show only on closing, so its result counts before the old file is
    // replaced.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), _fileName.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace fw::network
