// Script file bytes, signed or not, through the decoder and (for source text)
// the Lua parser. Bytecode is only decoded: LuaJIT does not verify bytecode,
// and precompiled scripts come from the game's own signed files.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "scripting/lua-bindings/manual/ScriptChunk.h"
#include "scripting/lua-bindings/manual/xxtea.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {
const unsigned char kKey[] = "0123456789abcdef";
const unsigned char kSign[] = "ZQTB";

std::vector<uint8_t> signedFile(const std::string& plain)
{
    std::vector<uint8_t> file(kSign, kSign + 4);
    std::vector<unsigned char> cipher =
        fw::xxtea::encrypt(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), kKey, 16);
    file.insert(file.end(), cipher.begin(), cipher.end());
    return file;
}
} // namespace

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& plain :
         {std::string("return 1"), std::string("\xEF\xBB\xBFlocal t = {1, 2} return #t"), std::string("x")}) {
        seeds.push_back(signedFile(plain));
        seeds.emplace_back(plain.begin(), plain.end());
        std::vector<uint8_t> toSign(1, 0xFF);
        toSign.insert(toSign.end(), plain.begin(), plain.end());
        seeds.push_back(toSign);
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua_State* L = luaL_newstate();

    fw::ScriptCipher cipher;
    cipher.key = kKey;
    cipher.keyLength = 16;
    cipher.sign = kSign;
    cipher.signLength = 4;

    // A leading 0xFF makes the rest a plain chunk to sign and encipher first,
    // so the deciphering path sees well-formed blocks too; the round trip must
    // give the plain bytes back.
    std::vector<char> input;
    std::string roundTrip;
    bool expectRoundTrip = size > 0 && data[0] == 0xFF;
    if (expectRoundTrip) {
        roundTrip.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
        std::vector<uint8_t> file = signedFile(roundTrip);
        input.assign(file.begin(), file.end());
    } else {
        // An exactly sized copy, so the sanitizer sees any read past the end.
        input.assign(data, data + size);
    }

    fw::ScriptChunk chunk;
    bool ok = fw::decodeScriptChunk(input.data(), input.size(), &cipher, chunk);
    if (expectRoundTrip && !roundTrip.empty()) {
        std::string expected = roundTrip;
        if (expected.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            expected.erase(0, 3);
        }
        if (!ok || std::string(chunk.bytes, chunk.size) != expected) {
            __builtin_trap();
        }
    }
    if (!ok || (chunk.size > 0 && chunk.bytes[0] == LUA_SIGNATURE[0])) {
        return 0;
    }
    luaL_loadbuffer(L, chunk.bytes ? chunk.bytes : "", chunk.size, "fuzz");
    lua_settop(L, 0);
    return 0;
}
