// Scrambles data with a key the scripts choose (a repeating exclusive or) and
// wraps it in Base64, and undoes both. Without a key both directions give "".
#pragma once

#include <cstddef>
#include <string>

class CommunicationDataEncodeClass {
public:
    CommunicationDataEncodeClass() = default;
    ~CommunicationDataEncodeClass();
    CommunicationDataEncodeClass(const CommunicationDataEncodeClass&) = delete;
    CommunicationDataEncodeClass& operator=(const CommunicationDataEncodeClass&) = delete;

    // Keeps a copy of the key up to its zero byte; an empty key counts as set
    // and leaves the data as it is.
    void SetKey(const char* key);
    // Base64 of the first `length` bytes of data, scrambled.
    std::string EncryptDataAndBase64(const char* data, size_t length) const;
    // The unscrambled bytes of a Base64 text, up to the first zero byte. A null
    // text gives "".
    std::string DecryptDataWithBase64(const char* text) const;

private:
    void scramble(unsigned char* bytes, size_t count) const;

    int _keySet = 0;
    char* _key = nullptr;
};
