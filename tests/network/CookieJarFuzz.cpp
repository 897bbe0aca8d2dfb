// Feeds arbitrary bytes to the cookie jar as a server's Set-Cookie fields
// (one per line) and as a cookie file, then writes what it kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "network/HttpCookieJar.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // One seed for each way the input is read, header fields and then a cookie file, and a third
    // with empty names, an overflowing age and bare tabs.
    const std::string texts[] = {
        "id=7; Domain=.game.test; Path=/x; Secure; Max-Age=60\nlang=en; Expires=Wed, 09 Jun 2100 10:18:14 GMT\n",
        "# Netscape HTTP Cookie "
        "File\n\n.game.test\tTRUE\t/\tFALSE\t0\tn\tv\n#HttpOnly_a.test\tFALSE\t/\tTRUE\t9\ts\tx\r\n",
        "=x; Domain=\nid=1; Max-Age=-5; Max-Age=99999999999999999999\n\t\t\t\t\t\t\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& t : texts) {
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fw::network::HttpCookieJar;
    const std::string text(reinterpret_cast<const char*>(data), size);
    HttpCookieJar jar("");
    size_t start = 0;
    // With <=, an empty input still stores one empty field, and so does the end of a text that
    // closes with a line feed. "a\n" gives "a", then "" at start 2, and start 3 ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // The time is a constant, so expiry comes out the same whenever an input is run again.
        jar.storeSetCookie("https://api.game.test/a/b?c", text.substr(start, end - start), 1700000000);
        start = end + 1;
    }
    // The same bytes are read again as a file, into the jar that already holds the fields'
    // cookies.
    for (const fw::network::CookieRecord& record : HttpCookieJar::parseCookieFile(text)) {
        jar.storeCookie(record, 1700000000);
    }
    std::string header = jar.cookieHeader("https://game.test/a", 1700000000);
    std::string file = HttpCookieJar::cookieFileText(jar.records());
    (void)header;
    (void)file;
    return 0;
}
