// Any text a server or a stored file hands the scripts' decoder, under a key
// taken from the first bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommunicationDataEncodeClass.h"
#include "FuzzSeeds.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // A key length byte, the key, then the text.
    const std::string seeds[] = {
        std::string("\x01"
                    "kZGF0YQ==",
                    10),
        std::string("\x00TW\r\nFu=T=Fu==", 14),
        std::string("\x03"
                    "abcAAAA\r\nBBB",
                    13),
    };
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& s : seeds) {
        out.emplace_back(s.begin(), s.end());
    }
    return out;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t keyLength = data[0] < size - 1 ? data[0] : size - 1;
    const std::string key(reinterpret_cast<const char*>(data) + 1, keyLength);
    const std::string text(reinterpret_cast<const char*>(data) + 1 + keyLength, size - 1 - keyLength);
    CommunicationDataEncodeClass encoder;
    encoder.SetKey(key.c_str());
    const std::string plain = encoder.DecryptDataWithBase64(text.c_str());
    // What comes out goes back in whole.
    const std::string sealed = encoder.EncryptDataAndBase64(plain.data(), plain.size());
    if (encoder.DecryptDataWithBase64(sealed.c_str()) != plain) {
        __builtin_trap();
    }
    return 0;
}
