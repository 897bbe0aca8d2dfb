#include "CommunicationDataEncodeClass.h"

#include <cstring>
#include <memory>

#include "Base64Codec.h"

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
    delete[] _key;
    _key = copy;
    _keySet = 1;
}

void CommunicationDataEncodeClass::scramble(unsigned char* bytes, size_t count) const
{
    const size_t keyLength = std::strlen(_key);
    if (keyLength == 0) {
        return;
    }
    size_t k = 0;
    for (size_t i = 0; i < count; ++i) {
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
    std::unique_ptr<unsigned char[]> work(new unsigned char[length]);
    std::memcpy(work.get(), data, length);
    scramble(work.get(), length);
    std::unique_ptr<char[]> text(new char[Base64Codec::encodedLength(length)]);
    Base64Codec::encode(work.get(), length, text.get());
    return std::string(text.get());
}

std::string CommunicationDataEncodeClass::DecryptDataWithBase64(const char* text) const
{
    if (!_keySet || !text || *text == 0) {
        return {};
    }
    // Three bytes at most per four characters.
    const size_t capacity = std::strlen(text) / 4 * 3 + 3;
    std::unique_ptr<unsigned char[]> work(new unsigned char[capacity]);
    const size_t count = Base64Codec::decode(text, work.get());
    scramble(work.get(), count);
    const auto* bytes = reinterpret_cast<const char*>(work.get());
    return std::string(bytes, strnlen(bytes, count));
}
