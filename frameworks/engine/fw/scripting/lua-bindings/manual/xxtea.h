// XXTEA (corrected block TEA) over byte strings, as used for enciphered
// script files: the plain bytes are padded to whole little-endian words and
// followed by one word holding their length, then enciphered as one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fw {
namespace xxtea {

// Key material is always 16 bytes: a shorter key is padded with zero bytes,
// a longer one is cut.
constexpr size_t kKeySize = 16;

// Enciphers or deciphers n >= 2 words in place under a 4-word key.
void encryptWords(uint32_t* v, size_t n, const uint32_t key[4]);
void decryptWords(uint32_t* v, size_t n, const uint32_t key[4]);

// The plain bytes with their length word, enciphered. Empty input gives an
// empty result.
std::vector<unsigned char> encrypt(const unsigned char* data, size_t size, const unsigned char* key, size_t keySize);

// Deciphers what encrypt produced. Returns false, leaving out empty, when the
// input holds fewer than two words or its length word does not fit the block;
// nothing is read past data + size.
bool decrypt(const unsigned char* data, size_t size, const unsigned char* key, size_t keySize,
             std::vector<unsigned char>& out);

} // namespace xxtea
} // namespace fw
