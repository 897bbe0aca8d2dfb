/*
 * Turns the build's key text into a short hexadecimal key and gives it, with the sign, to a Lua
 * stack, wiping the digest and the key string once they are used.
 */
#include "ScriptKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

#include "AppBuildSettings.h"
#include "plat/TextCodec.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

std::string deriveScriptKey(const std::string& literal)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The next step reads 8 bytes, so a failed or shorter digest ends in an empty key.
    if (EVP_Digest(literal.data(), literal.size(), digest, &length, EVP_md5(), nullptr) != 1 || length < 8) {
        return std::string();
    }
    // Two characters a byte: a digest that starts 0x0a, 0xff gives a key that starts "0AFF".
    std::string key = plat::hexText(digest, 8, plat::HexCase::Upper);
    OPENSSL_cleanse(digest, sizeof digest);
    return key;
}

void setXXTEAKeyAndSignForScripts(fw::LuaStack* stack)
{
    if (!stack) {
        return;
    }
    std::string key = deriveScriptKey(AppBuildSettings::scriptKeyLiteral());
    stack->setXXTEAKeyAndSign(key.data(), static_cast<int>(key.size()), kScriptSign,
                              static_cast<int>(std::strlen(kScriptSign)));
    // The stack keeps its own copy; this one goes.
    OPENSSL_cleanse(key.data(), key.size());
}
