// The key and sign that the game's enciphered scripts are read with. Scripts
// shipped enciphered start with the sign "ZQTB"; the key is derived from a
// text given to the build, so one set of enciphered scripts runs in every
// Lua state the game makes (the main one and the battle worker's).
#pragma once

#include <string>

namespace fw {
class LuaStack;
}

// The sign an enciphered script starts with.
constexpr const char* kScriptSign = "ZQTB";

// The key derived from `literal`: the first 8 bytes of its MD5 digest as 16
// upper-case hexadecimal characters, in digest order.
std::string deriveScriptKey(const std::string& literal);

// Derives the key from the build's literal and hands key and sign to the
// stack, which then deciphers every script that starts with the sign.
// Nothing happens for a null stack.
void setXXTEAKeyAndSignForScripts(fw::LuaStack* stack);
