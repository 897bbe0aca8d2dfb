// Feeds arbitrary header text, split at line feeds as the request splits an
// answer's header text, to the scripts' request object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "scripting/lua-bindings/manual/network/LuaMinXmlHttpRequest.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string texts[] = {
        "HTTP/1.1 200 OK\nContent-Type: text/html\nX-A: 1, 2",
        "HTTP/1.1 404 Not Found",
        "HTTP\nHTTP/1.1\n:\n: value\nname:\n\n x HTTP/2  y",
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
    // Held on the heap because the object is reference counted; the release below gives up the
    // reference that came with new.
    auto* request = new fw::LuaMinXmlHttpRequest();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // With <= the piece after the last line feed is passed too, even when empty: "a" plus a line
    // feed yields "a" and "", and empty input yields one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        request->parseResponseHeaderLine(text.substr(start, end - start));
        start = end + 1;
    }
    // Reads the stored fields back, so the joining code runs on whatever the lines left behind.
    std::string all = request->getAllResponseHeaders();
    (void)all;
    request->release();
    return 0;
}
