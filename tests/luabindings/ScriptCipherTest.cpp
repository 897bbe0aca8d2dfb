// XXTEA and enciphered script files.
#include "LuaTestFixture.h"

#include <cstring>

#include "ScriptCipherKey.h"
#include "scripting/lua-bindings/manual/xxtea.h"

namespace fw::test {
namespace {

// Checks enciphering at two levels: the xxtea functions on raw bytes, then signed script data
// loaded through a Lua stack. The helpers build the inputs: fixed ciphertext from hex, freshly
// enciphered text, and ciphertext with a chosen length word. The stack tests put the sign in front
// of the ciphertext, set key and sign before a load that should succeed, and clean the stack after
// loads that leave a message or chunk on it. This text is a script returning 42, so a run shows
// whether it was deciphered rightly.
const char kPlain[] = "return 40 + 2\n";

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Lengths are passed along instead of looked for, so zero bytes inside bytecode or ciphertext
// survive the trip through std::string.
std::string encipher(const std::string& plain, const std::string& key)
{
    std::vector<unsigned char> out = xxtea::encrypt(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                                    reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return std::string(out.begin(), out.end());
}

// Ciphertext of plain followed by an arbitrary length word, under kKey.
std::string encipherWithLengthWord(const std::string& plain, uint32_t lengthWord)
{
    // Rounds the text up to whole words and adds one for the length: 10 bytes give 3 + 1 = 4
    // words. The words start at zero, so the padding is zero too.
    std::vector<uint32_t> words((plain.size() + 3) / 4 + 1, 0);
    std::memcpy(words.data(), plain.data(), plain.size());
    words.back() = lengthWord;
    uint32_t key[4];
    std::memcpy(key, kKey, 16);
    xxtea::encryptWords(words.data(), words.size(), key);
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

// Computed once with an independent XXTEA implementation that uses the same
// length-in-last-word layout.
struct KnownAnswer {
    const char* key;
    const char* cipherHex;
};
// The first and third keys share their first 16 bytes and so their ciphertext. The 14 bytes of
// text fill 4 words, and the length word makes 5, or 20 bytes.
const KnownAnswer kKnownAnswers[] = {
    {"0123456789abcdef", "ea94491ca8bc20bf5f9c9a4e0ab2ca0c3244f1e6"},
    {"shortkey", "af005300198c86a5095a2930c019adf0cbded9f7"},             // zero-padded to 16 bytes
    {"0123456789abcdefWXYZ", "ea94491ca8bc20bf5f9c9a4e0ab2ca0c3244f1e6"}, // cut to 16 bytes
};

TEST(Xxtea, MatchesKnownAnswers)
{
    for (const KnownAnswer& answer : kKnownAnswers) {
        SCOPED_TRACE(answer.key);
        EXPECT_EQ(encipher(kPlain, answer.key), fromHex(answer.cipherHex));

        std::string cipher = fromHex(answer.cipherHex);
        std::vector<unsigned char> plain;
        // Deciphers the fixed bytes, not the output of encipher, so an error made alike in both
        // directions cannot cancel out.
        ASSERT_TRUE(xxtea::decrypt(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(),
                                   reinterpret_cast<const unsigned char*>(answer.key), std::strlen(answer.key), plain));
        EXPECT_EQ(std::string(plain.begin(), plain.end()), kPlain);
    }
}

TEST(Xxtea, DecryptChecksBlockAndLengthWord)
{
    const std::string body = "0123456789"; // 3 words of room
    struct Case {
        const char* name;
        std::string cipher;
        bool accepted;
        size_t plainSize;
    };
    // With w = 4 words, three hold data, so just the lengths 9 to 12 fit: 8 would need two words
    // and 13 four. A length of 12 passes although the body has 10 bytes, and gives back two bytes
    // of padding as well. Rejected input must leave plain empty.
    const std::vector<Case> cases = {
        {"empty", "", false, 0},
        {"one word", std::string(4, 'x'), false, 0},
        {"under two words", std::string(7, 'x'), false, 0},
        {"length 4w-8", encipherWithLengthWord(body, 8), false, 0},
        {"length 4w-7", encipherWithLengthWord(body, 9), true, 9},
        {"length 4w-4", encipherWithLengthWord(body, 12), true, 12},
        {"length 4w-3", encipherWithLengthWord(body, 13), false, 0},
        {"huge length", encipherWithLengthWord(body, 0xFFFFFFFFu), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An exactly sized heap copy, so any read past the end is caught.
        std::vector<unsigned char> input(c.cipher.begin(), c.cipher.end());
        std::vector<unsigned char> plain;
        bool ok = xxtea::decrypt(input.empty() ? nullptr : input.data(), input.size(),
                                 reinterpret_cast<const unsigned char*>(kKey), 16, plain);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(plain.size(), c.plainSize);
    }
}

using ScriptCipherTest = LuaStackTest;

TEST_F(ScriptCipherTest, SignedFileRunsOnceKeyAndSignAreSet)
{
    for (const KnownAnswer& answer : kKnownAnswers) {
        SCOPED_TRACE(answer.key);
        writeFile("enc.lua", kSign + fromHex(answer.cipherHex));
        stack()->setXXTEAKeyAndSign(answer.key, static_cast<int>(std::strlen(answer.key)), kSign, 4);
        EXPECT_EQ(stack()->executeScriptFile("enc.lua"), 42);
        EXPECT_EQ(lua_gettop(L()), 0);
    }
}

TEST_F(ScriptCipherTest, SignedBytecodeAndByteOrderMark)
{
    stack()->setXXTEAKeyAndSign(kKey, 16, kSign, 4);
    // Written as code.luac but run as code.lua, so the lookup has to find the compiled file under
    // the source name.
    writeFile("code.luac", kSign + encipher(bytecodeOf("return 11"), kKey));
    // The mark is enciphered with the text, so it can be stripped only after deciphering.
    writeFile("bom.lua", kSign + encipher("\xEF\xBB\xBFreturn 12", kKey));
    writeFile("plain.lua", "return 13"); // unsigned data stays accepted as plain
    EXPECT_EQ(stack()->executeScriptFile("code.lua"), 11);
    EXPECT_EQ(stack()->executeScriptFile("bom.lua"), 12);
    EXPECT_EQ(stack()->executeScriptFile("plain.lua"), 13);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptCipherTest, SignedFileWithoutKeyFailsToLoad)
{
    const std::string file = kSign + encipher(kPlain, kKey);
    EXPECT_NE(stack()->luaLoadBuffer(L(), file.data(), static_cast<int>(file.size()), "enc"), 0);
    EXPECT_EQ(lua_gettop(L()), 1);
    stack()->clean();

    writeFile("enc.lua", file);
    EXPECT_EQ(stack()->executeScriptFile("enc.lua"), 0);
}

TEST_F(ScriptCipherTest, KeyCanBeClearedAndReplaced)
{
    const std::string file = kSign + encipher(kPlain, kKey);
    stack()->setXXTEAKeyAndSign(kKey, 16, kSign, 4);
    stack()->cleanupXXTEAKeyAndSign();
    EXPECT_NE(stack()->luaLoadBuffer(L(), file.data(), static_cast<int>(file.size()), "enc"), 0);
    stack()->clean();

    stack()->setXXTEAKeyAndSign("other", 5, kSign, 4);
    stack()->setXXTEAKeyAndSign(kKey, 16, kSign, 4);
    EXPECT_EQ(stack()->luaLoadBuffer(L(), file.data(), static_cast<int>(file.size()), "enc"), 0);
    stack()->clean();

    // An empty key or sign switches deciphering off.
    stack()->setXXTEAKeyAndSign(kKey, 0, kSign, 4);
    // The key set before still worked, so a failure here shows that the zero length replaced it
    // and was not ignored.
    EXPECT_NE(stack()->luaLoadBuffer(L(), file.data(), static_cast<int>(file.size()), "enc"), 0);
    stack()->clean();
}

TEST_F(ScriptCipherTest, MalformedSignedDataIsRejectedWithoutRunning)
{
    stack()->setXXTEAKeyAndSign(kKey, 16, kSign, 4);
    // If any case ran, it would leave the global ran behind, which is looked up after the loop.
    const std::string marker = "ran = true return 1";
    struct Case {
        const char* name;
        std::string data;
    };
    // The 19 bytes of marker need 5 words of data, so lengths 17 to 20 are in range; 3 and 19 + 4
    // = 23 fall outside. "ZQT" is too short to carry the sign and is no valid Lua either.
    const std::vector<Case> cases = {
        {"sign only", kSign},
        {"payload of one word", kSign + std::string("abcd")},
        {"payload under two words", kSign + std::string("abcdefg")},
        {"length word too small", kSign + encipherWithLengthWord(marker, 3)},
        {"length word too large", kSign + encipherWithLengthWord(marker, static_cast<uint32_t>(marker.size() + 4))},
        {"shorter than the sign", "ZQT"},
        {"wrong key", kSign + encipher(marker, "another key 1234")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> input(c.data.begin(), c.data.end());
        int status = stack()->luaLoadBuffer(L(), input.data(), static_cast<int>(input.size()), "bad");
        EXPECT_NE(status, 0);
        ASSERT_EQ(lua_gettop(L()), 1);
        EXPECT_TRUE(lua_isstring(L(), -1));
        stack()->clean();

        writeFile("bad.lua", c.data);
        EXPECT_EQ(stack()->executeScriptFile("bad.lua"), 0);
        stack()->clean();
    }
    lua_getglobal(L(), "ran");
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 1);
}

TEST_F(ScriptCipherTest, KeyNeverReachesTheLog)
{
    stack()->setXXTEAKeyAndSign(kKey, 16, kSign, 4);
    // Eight bytes make two words, enough to be deciphered, so the key is in use when the load
    // fails.
    const std::string bad = kSign + std::string("abcdefgh");
    stack()->luaLoadBuffer(L(), bad.data(), static_cast<int>(bad.size()), "bad");
    // Copied before clean, as Lua's pointer is sure to be valid only while the string is still on
    // the stack.
    std::string message = lua_tostring(L(), -1);
    stack()->clean();
    EXPECT_EQ(message.find(kKey), std::string::npos);
    EXPECT_TRUE(endsWith(message, "invalid encrypted chunk")) << message;
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find(kKey), std::string::npos);
    }
}

} // namespace
} // namespace fw::test
