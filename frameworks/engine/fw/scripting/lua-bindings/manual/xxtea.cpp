/*
 * Enciphers and deciphers byte strings with XXTEA. Both directions pack the bytes into
 * little-endian words, run the word cipher in place over the whole block and unpack the words
 * again. The byte length travels as the last word: it is added before enciphering, and after
 * deciphering it both checks the result and cuts off the padding. The two word routines mirror
 * each other step for step, so a change to the mixing, the round count or the key packing makes
 * data enciphered earlier unreadable.
 */
#include "scripting/lua-bindings/manual/xxtea.h"

#include <cstring>

namespace fw {
namespace xxtea {

namespace {
constexpr uint32_t kDelta = 0x9E3779B9u;

inline uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const uint32_t* k)
{
    // Both p & 3 and e lie in 0 to 3, so their XOR stays inside the four key words: p = 6 with e =
    // 3 picks k[1].
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void keyWords(const unsigned char* key, size_t keySize, uint32_t out[4])
{
    unsigned char bytes[kKeySize] = {};
    if (key) {
        std::memcpy(bytes, key, keySize < kKeySize ? keySize : kKeySize);
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                 uint32_t(bytes[4 * i + 3]) << 24;
    }
}

// Reads size bytes as little-endian words; the last word is zero-filled.
std::vector<uint32_t> toWords(const unsigned char* data, size_t size, size_t extraWords)
{
    std::vector<uint32_t> words((size + 3) / 4 + extraWords, 0);
    for (size_t i = 0; i < size; ++i) {
        words[i >> 2] |= uint32_t(data[i]) << ((i & 3) * 8);
    }
    return words;
}
} // namespace

void encryptWords(uint32_t* v, size_t n, const uint32_t key[4])
{
    if (n < 2) {
        return;
    }
    const size_t last = n - 1;
    // Short blocks get more rounds: 32 for 2 words, 11 for 10 words, and 6 from 53 words on.
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = v[last];
    while (rounds-- > 0) {
        sum += kDelta;
        uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < last; ++p) {
            uint32_t y = v[p + 1];
            z = v[p] += mix(sum, y, z, p, e, key);
        }
        // The block is a ring: the last word's right neighbour is v[0], which this round has
        // already changed. p equals last here and still selects the key word.
        uint32_t y = v[0];
        z = v[last] += mix(sum, y, z, p, e, key);
    }
}

void decryptWords(uint32_t* v, size_t n, const uint32_t key[4])
{
    if (n < 2) {
        return;
    }
    const size_t last = n - 1;
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    // This is the sum at which encryptWords stopped, modulo 2^32. Taking off one kDelta per round
    // brings it to zero after exactly that many rounds, which ends the loop.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    while (sum != 0) {
        uint32_t e = (sum >> 2) & 3;
        size_t p = last;
        // Words are undone from last to first, the reverse of enciphering, so each one meets the
        // same neighbour values that it was mixed with.
        for (; p > 0; --p) {
            uint32_t z = v[p - 1];
            y = v[p] -= mix(sum, y, z, p, e, key);
        }
        uint32_t z = v[last];
        y = v[0] -= mix(sum, y, z, p, e, key);
        sum -= kDelta;
    }
}

std::vector<unsigned char> encrypt(const unsigned char* data, size_t size, const unsigned char* key, size_t keySize)
{
    std::vector<unsigned char> out;
    // The length word is 32 bits; longer input cannot be described.
    if (!data || size == 0 || size > 0xFFFFFFFFu) {
        return out;
    }
    std::vector<uint32_t> words = toWords(data, size, 1);
    // Even one byte of input therefore gives two words, the least the cipher works on. Five bytes
    // give two data words and this one, so 12 bytes come out.
    words.back() = static_cast<uint32_t>(size);
    uint32_t k[4];
    keyWords(key, keySize, k);
    encryptWords(words.data(), words.size(), k);
    out.resize(words.size() * 4);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<unsigned char>(words[i >> 2] >> ((i & 3) * 8));
    }
    return out;
}

bool decrypt(const unsigned char* data, size_t size, const unsigned char* key, size_t keySize,
             std::vector<unsigned char>& out)
{
    out.clear();
    if (!data || size < 8) {
        return false;
    }
    std::vector<uint32_t> words = toWords(data, size, 0);
    uint32_t k[4];
    keyWords(key, keySize, k);
    decryptWords(words.data(), words.size(), k);

    // The plain bytes fill the words before the length word, less at most 3
    // bytes of padding. Anything else is a damaged or foreign file.
    const uint64_t room = uint64_t(words.size() - 1) * 4;
    const uint64_t plain = words.back();
    // Both values are 64 bits wide, so adding 3 cannot wrap. With 12 input bytes room is 8 and
    // lengths 5 to 8 pass; 4 fails because 7 < 8.
    if (plain + 3 < room || plain > room) {
        return false;
    }
    out.resize(static_cast<size_t>(plain));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<unsigned char>(words[i >> 2] >> ((i & 3) * 8));
    }
    return true;
}

} // namespace xxtea
} // namespace fw
