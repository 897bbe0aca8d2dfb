// Feeds arbitrary header lines, split after each line feed, to the answer
// collector, as a transfer does with what a server sends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "network/HttpAnswer.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // Starting points for the odd paths: an interim answer before the final one, a field repeated
    // in another case, a folded line, an empty name and a line without a colon.
    const std::string texts[] = {
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\n",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nX-A: 1\r\nx-a: 2\r\n\r\n",
        "HTTP/2 301 \r\nLocation: /x\r\n\tfolded\r\n: empty name\r\nnocolon\r\n\r\n",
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
    fw::network::HttpAnswer answer;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '\n') {
            // The length includes the line feed. For "A\nB" this passes two bytes, and the
            // remaining "B" goes in after the loop.
            answer.addHeaderLine(text + start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < size) {
        answer.addHeaderLine(text + start, size - start);
    }
    // Builds the text as well, so that joining the fields is exercised with the same input; the
    // result does not matter.
    std::string header = answer.headerText(answer.getStatusCode());
    (void)header;
    return 0;
}
