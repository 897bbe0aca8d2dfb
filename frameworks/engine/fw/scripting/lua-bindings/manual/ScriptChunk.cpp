#include "scripting/lua-bindings/manual/ScriptChunk.h"

#include "scripting/lua-bindings/manual/xxtea.h"

namespace fw {

namespace {
// The sign comparison of the file format: byte by byte over the sign, ending
// early (as a match) at a zero byte that both hold. Data shorter than what
// must be compared is not signed.
bool startsWithSign(const char* data, size_t size, const unsigned char* sign, size_t signLength)
{
    for (size_t i = 0; i < signLength; ++i) {
        if (i >= size || static_cast<unsigned char>(data[i]) != sign[i]) {
            return false;
        }
        if (sign[i] == 0) {
            return true;
        }
    }
    return true;
}
} // namespace

bool decodeScriptChunk(const char* data, size_t size, const ScriptCipher* cipher, ScriptChunk& out)
{
    out.storage.clear();
    out.bytes = data;
    out.size = data ? size : 0;

    if (data && cipher && cipher->key && cipher->sign && cipher->keyLength > 0 && cipher->signLength > 0 &&
        startsWithSign(data, size, cipher->sign, cipher->signLength)) {
        if (size < cipher->signLength) {
            out.size = 0;
            return false;
        }
        const unsigned char* payload = reinterpret_cast<const unsigned char*>(data) + cipher->signLength;
        if (!xxtea::decrypt(payload, size - cipher->signLength, cipher->key, cipher->keyLength, out.storage)) {
            out.bytes = nullptr;
            out.size = 0;
            return false;
        }
        // The loader expects a terminated buffer, as the file format promises.
        out.storage.push_back(0);
        out.bytes = reinterpret_cast<const char*>(out.storage.data());
        out.size = out.storage.size() - 1;
    }

    if (out.size >= 3 && static_cast<unsigned char>(out.bytes[0]) == 0xEF &&
        static_cast<unsigned char>(out.bytes[1]) == 0xBB && static_cast<unsigned char>(out.bytes[2]) == 0xBF) {
        out.bytes += 3;
        out.size -= 3;
    }
    return true;
}

} // namespace fw
