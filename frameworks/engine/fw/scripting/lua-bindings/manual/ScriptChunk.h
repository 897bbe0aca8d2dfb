// Turns a script file's bytes into what the Lua loader reads: a signed file is
// deciphered, and a UTF-8 byte-order mark is skipped.
#pragma once

#include <cstddef>
#include <vector>

namespace fw {

struct ScriptCipher {
    const unsigned char* key = nullptr;
    size_t keyLength = 0;
    const unsigned char* sign = nullptr;
    size_t signLength = 0;
};

struct ScriptChunk {
    const char* bytes = nullptr;
    size_t size = 0;
    // Holds the deciphered bytes when the file was signed.
    std::vector<unsigned char> storage;
};

// With cipher null, every file is plain. Returns false when a signed file
// does not decipher to a valid chunk; out then holds nothing. Never reads
// outside data[0, size).
bool decodeScriptChunk(const char* data, size_t size, const ScriptCipher* cipher, ScriptChunk& out);

} // namespace fw
