/*
 * Exclusive-ors data with a repeating key and carries the result as Base64 text. Encrypting
 * scrambles a copy and then encodes it; decrypting decodes and then runs the same scramble, which
 * undoes itself. SetKey has to come first.
 */
#include "CommunicationDataEncodeClass.h"

#include <cstring>

#include "plat/TextCodec.h"

namespace {

// The servers' line length: a CR LF after every 76 characters.
constexpr size_t kLineLength = 76;

} // namespace

CommunicationDataEncodeClass::~CommunicationDataEncodeClass()
{
    delete[] _key;
}

void CommunicationDataEncodeClass::SetKey(const char* key)
{
    const size_t size = key ? std::strlen(key) : 0;
    char* copy = new char[size + 1];
    if (size > 0) {
        std::memcpy(copy, key, size);
    }
    copy[size] = 0;
    // The old key is freed only after the copy is complete, so `key` may even point into it.
    delete[] _key;
    _key = copy;
    _keySet = 1;
}

void CommunicationDataEncodeClass::scramble(unsigned char* bytes, size_t count) const
{
    // Both callers test _keySet first, so _key is not null here.
    const size_t keyLength = std::strlen(_key);
    if (keyLength == 0) {
        return;
    }
    size_t k = 0;
    for (size_t i = 0; i < count; ++i) {
        // With the key "ab", bytes 0, 2 and 4 meet "a" and bytes 1 and 3 meet "b".
        bytes[i] ^= static_cast<unsigned char>(_key[k]);
        if (++k == keyLength) {
            k = 0;
        }
    }
}

std::string CommunicationDataEncodeClass::EncryptDataAndBase64(const char* data, size_t length) const
{
    if (!_keySet || !data || length == 0) {
        return {};
    }
    std::string work(data, length);
    scramble(reinterpret_cast<unsigned char*>(&work[0]), length);
    return plat::base64Encode(work, kLineLength);
}

std::string CommunicationDataEncodeClass::DecryptDataWithBase64(const char* text) const
{
    if (!_keySet || !text || *text == 0) {
        return {};
    }
    // The scripts' reading: "=" counts in its group and never ends the text.
    std::string work;
    plat::base64Decode(text, &work, plat::Base64Reading::Groups);
    scramble(reinterpret_cast<unsigned char*>(work.data()), work.size());
    return work.substr(0, strnlen(work.data(), work.size()));
}
