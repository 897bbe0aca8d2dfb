// The scripts' data encoder: a repeating exclusive or under the script's key,
// wrapped in Base64 with a CR LF after every 76 characters, and its Lua class.
#include <gtest/gtest.h>

#include <string>

#include "CommunicationDataEncodeClass.h"
#include "LuaScriptTest.h"
#include "encode/lua_CommunicationDataEncodeClass.h"

namespace {

// Checks the encoder first from C++ and then through its Lua class, mostly with tables of inputs
// and exact outputs. The two helpers make a new encoder for each call, so no key carries over from
// one case to the next. Data to encrypt goes in with its length and may hold zero bytes, whereas
// keys and text to decrypt are C strings that end at the first one. Many cases use the empty key,
// which leaves the bytes as they are, so that the Base64 rules can be checked on their own.
std::string encrypt(const std::string& key, const std::string& data)
{
    CommunicationDataEncodeClass encoder;
    encoder.SetKey(key.c_str());
    return encoder.EncryptDataAndBase64(data.data(), data.size());
}

// Takes a char pointer, not a string, so that a test can show where the decoder stops in a literal
// with a zero byte inside.
std::string decrypt(const std::string& key, const char* text)
{
    CommunicationDataEncodeClass encoder;
    encoder.SetKey(key.c_str());
    return encoder.DecryptDataWithBase64(text);
}

TEST(DataEncoderTest, EncryptsToBase64OfTheKeyedBytes)
{
    // Worked through: "AB" under "A" is 41^41 = 00 and 42^41 = 03 in hex, which Base64 writes as
    // "AAM=". For "a\0c" under "ab" the bytes become 00, 62 and 02, the last one made with "a"
    // again, giving "AGIC".
    const struct {
        std::string key, data, text;
    } cases[] = {
        {"", "Man", "TWFu"},
        {"", "Ma", "TWE="},
        {"", "M", "TQ=="},
        {"A", "AB", "AAM="},                    // one key byte for every data byte
        {"ab", "abab", "AAAAAA=="},             // the key repeats from its start
        {"ab", std::string("a\0c", 3), "AGIC"}, // zero bytes are data too
        {"k", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encrypt(c.key, c.data), c.text) << c.key << " / " << c.data;
    }
}

TEST(DataEncoderTest, BreaksLinesAfterEveryNineteenWholeGroups)
{
    // 57 bytes make 19 groups of three, so 76 characters and a two-character break, 78 in all. 56
    // bytes also fill 76 characters, but the last group is padded and no break follows. 115 bytes
    // are two full lines of 78 and one padded group of 4, which makes 160.
    const struct {
        size_t bytes;
        std::string end;
        size_t size;
    } cases[] = {
        {57, "\r\n", 78}, // ends on a line: the break still follows
        {56, "=", 76},    // a short last group ends the text unbroken
        {114, "\r\n", 156},
        {115, "==", 160},
    };
    for (const auto& c : cases) {
        const std::string text = encrypt("", std::string(c.bytes, 'x'));
        ASSERT_EQ(text.size(), c.size) << c.bytes;
        EXPECT_EQ(text.substr(text.size() - c.end.size()), c.end) << c.bytes;
        // The first break sits at index 76, right after the first full line, and a text of fewer
        // than 57 bytes has none.
        EXPECT_EQ(text.find('\r'), c.bytes >= 57 ? 76u : std::string::npos) << c.bytes;
    }
}

TEST(DataEncoderTest, DecodingSkipsWhatIsNotBase64)
{
    // "9" and "=" both stand for 61 here, so fill has to be told by the character and not by its
    // value: "QUE9" keeps its third byte, 3D, which is "=". In "T=Fu" the values 19, 61, 5 and 46
    // join into the bytes 4F, D1 and 6E.
    const struct {
        const char* text;
        std::string plain;
    } cases[] = {
        {"TWFu", "Man"},
        {"QUE9", "AA="},       // "9" at the end is data, not fill
        {"TW\r\nF u!", "Man"}, // breaks, spaces and strays are skipped
        {"TWFu==", "Man"},     // an incomplete last group is dropped
        {"TQ==TQ==", "MM"},    // decoding goes on after a padded group
        {"TWE", ""},           // too short for one group
        {"T=Fu", "O\xD1n"},    // "=" inside a group is the value 61
        {"TWFu\0TWFu", "Man"}, // the text ends at its zero byte
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decrypt("", c.text), c.plain) << c.text;
    }
}

TEST(DataEncoderTest, ARoundTripGivesTheTextBack)
{
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // The values run from 1 to 255 and never reach 0, which would cut the decrypted text
        // short. As 37 and 255 share no factor, 300 steps go through all 255 of them.
        text += static_cast<char>(1 + (i * 37) % 255);
    }
    const std::string sealed = encrypt("secret key", text);
    EXPECT_EQ(decrypt("secret key", sealed.c_str()), text);
    EXPECT_NE(decrypt("other key", sealed.c_str()), text);

    // Line breaks do not change what comes out.
    std::string unbroken;
    // 300 bytes fill five whole lines, so there are five breaks to take out here.
    for (char c : sealed) {
        if (c != '\r' && c != '\n') {
            unbroken += c;
        }
    }
    EXPECT_EQ(decrypt("secret key", unbroken.c_str()), text);
}

TEST(DataEncoderTest, APlainZeroByteEndsTheResult)
{
    // All 8 bytes are sealed, the zero among them. Under the key that zero is stored as "k", so it
    // is the decrypted byte that ends the result, not one in the sealed text.
    const std::string sealed = encrypt("k", std::string("hi\0there", 8));
    EXPECT_EQ(decrypt("k", sealed.c_str()), "hi");
}

TEST(DataEncoderTest, WithoutAKeyBothDirectionsGiveNothing)
{
    // An encoder that was never given a key differs from one given an empty key: the first returns
    // nothing, the second decodes the text unchanged. A null text gives an empty result even with
    // a key set.
    CommunicationDataEncodeClass encoder;
    EXPECT_EQ(encoder.EncryptDataAndBase64("data", 4), "");
    EXPECT_EQ(encoder.DecryptDataWithBase64("ZGF0YQ=="), "");
    encoder.SetKey("");
    EXPECT_EQ(encoder.DecryptDataWithBase64("ZGF0YQ=="), "data");
    EXPECT_EQ(encoder.DecryptDataWithBase64(nullptr), "");
}

TEST(DataEncoderTest, ALaterKeyReplacesTheEarlier)
{
    CommunicationDataEncodeClass encoder;
    encoder.SetKey("first");
    encoder.SetKey("A");
    // Only "A" on its own gives this text. Had "first" stayed in front, the first byte would be
    // 41^66 = 27 in hex and not 00.
    EXPECT_EQ(encoder.EncryptDataAndBase64("AB", 2), "AAM=");
}

// Adds the encoder's Lua class to the state the base fixture makes, for the tests that go through
// the bindings.
class DataEncoderScriptTest : public fw::test::LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        // Registering needs the Lua state, which may be missing if the base SetUp failed.
        if (HasFatalFailure()) {
            return;
        }
        lua_register_CommunicationDataEncodeClass(L());
    }
};

TEST_F(DataEncoderScriptTest, ScriptsSealAndOpenWithEveryKindOfObject)
{
    // Makes one object in each of the three ways a script can, and seals and opens with all of
    // them. The collection at the end runs while kept is still a global, so that object is there
    // to be freed below.
    run("kept = CommunicationDataEncodeClass:new()\n"
        "local made = { kept, CommunicationDataEncodeClass:new_local(), CommunicationDataEncodeClass() }\n"
        "results = {}\n"
        "for i, e in ipairs(made) do\n"
        "  e:SetKey('A')\n"
        "  local sealed = e:EncryptDataAndBase64('AB', 2)\n"
        "  results[i] = sealed .. '>' .. e:DecryptDataWithBase64(sealed)\n"
        "end\n"
        "collectgarbage()");
    EXPECT_EQ(value("table.concat(results, ',')"), "AAM=>AB,AAM=>AB,AAM=>AB");

    // "new" leaves the object to its maker, which frees it.
    lua_getglobal(L(), "kept");
    delete static_cast<CommunicationDataEncodeClass*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    // The global still refers to the deleted object, so it is cleared before any script can use
    // it.
    run("kept = nil");
}

TEST_F(DataEncoderScriptTest, ALengthPastTheDataTakesTheWholeData)
{
    // With the empty key the output is plain Base64 of the bytes taken: a length of 100 stops at
    // the 3 there are, 2 takes "ab", and -1 takes none.
    run("e = CommunicationDataEncodeClass()\ne:SetKey('')");
    EXPECT_EQ(value("e:EncryptDataAndBase64('abc', 100)"), "YWJj");
    EXPECT_EQ(value("e:EncryptDataAndBase64('abc', 2)"), "YWI=");
    EXPECT_EQ(value("e:EncryptDataAndBase64('abc', -1)"), "");
}

TEST_F(DataEncoderScriptTest, BadArgumentsNameTheArgument)
{
    run("e = CommunicationDataEncodeClass()");
    // The object before the colon counts as argument 1, so a missing key is reported as #2 and an
    // extra one as #3. The last three cases call with a dot and nil as the object, which gets its
    // own message about 'self' instead of an argument number.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"e:SetKey()", "error in function 'SetKey'.\n     argument #2 is '[no object]'; 'string' expected.\n"},
        {"e:SetKey({})", "error in function 'SetKey'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"e:SetKey('k', 'extra')",
         "error in function 'SetKey'.\n     argument #3 is 'string'; '[no object]' expected.\n"},
        {"e:EncryptDataAndBase64('a')",
         "error in function 'EncryptDataAndBase64'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
        {"e:DecryptDataWithBase64(true)",
         "error in function 'DecryptDataWithBase64'.\n     argument #2 is 'boolean'; 'string' expected.\n"},
        {"CommunicationDataEncodeClass:new(1)",
         "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"CommunicationDataEncodeClass.SetKey(nil, 'k')", "invalid 'self' in function 'SetKey'"},
        {"CommunicationDataEncodeClass.EncryptDataAndBase64(nil, 'a', 1)",
         "invalid 'self' in function 'EncryptDataAndBase64'"},
        {"CommunicationDataEncodeClass.DecryptDataWithBase64(nil, 'a')",
         "invalid 'self' in function 'DecryptDataWithBase64'"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(errorOf(c.code).find(c.error), std::string::npos) << c.code << ": " << errorOf(c.code);
    }
}

} // namespace
