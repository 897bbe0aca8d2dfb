// Feeds arbitrary text to the WebSocket URL reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "network/WebSocketUrl.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string texts[] = {"ws://host:8080/chat?x=1", "wss://[::1]:443/", "WSS://h", "h/a:b", "ws://[::1"};
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& t : texts) {
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fw::network::WebSocketUrl url;
    bool valid = fw::network::parseWebSocketUrl(std::string(reinterpret_cast<const char*>(data), size), url);
    // What a valid reading promises: a host, a port in range, a path from "/".
    if (valid && (url.host.empty() || url.port < 1 || url.port > 65535 || url.path.empty() || url.path[0] != '/')) {
        std::abort();
    }
    return 0;
}
