#include "network/HttpErrorText.h"

#include <cstring>

namespace fw::network {

void copyErrorText(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0) {
        return;
    }
    size_t length = text ? std::strlen(text) : 0;
    if (length >= size) {
        length = size - 1;
        // Step back over continuation bytes so a character is never split.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    if (length > 0) {
        std::memcpy(buffer, text, length);
    }
    buffer[length] = '\0';
}

} // namespace fw::network
