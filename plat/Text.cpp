/*
 * Walks UTF-8 by its lead and continuation bytes, forwards to check a whole text and backwards to
 * find its last character.
 */
#include "plat/Text.h"

namespace plat {

bool isValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned cp;
        if ((c & 0xe0) == 0xc0) {
            n = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            n = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            n = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n > s.size()) {
            return false;
        }
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3f);
        }
        static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // The value must need all n bytes: c0 af decodes to 2f, which is below 80, and is refused
        // as overlong.
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) {
            return false;
        }
        i += n;
    }
    return true;
}

size_t lastCharacterStart(const std::string& text)
{
    size_t start = text.empty() ? 0 : text.size() - 1;
    // The text is not validated here: for 61 e2 82 ac the start moves from 3 back to 1, and
    // continuation bytes alone give 0.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) {
        --start;
    }
    return start;
}

} // namespace plat
