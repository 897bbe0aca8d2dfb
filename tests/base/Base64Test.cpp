/*
 * Checks fw::base64Decode from the outside, through two local helpers. encode is a small
 * independent encoder, so the round trip does not depend on library code for its input, and decode
 * turns the C-style result, a length and a malloc'd buffer, into a string or a failure mark. The
 * cases cover padding, skipped whitespace, damaged input together with its log output, and null
 * arguments.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../support/LogCapture.h"
#include "base/base64.h"

namespace {

// Answers the decoded text, or "<fail>" when decoding failed.
std::string decode(const std::string& text)
{
    unsigned char* out = nullptr;
    int n = fw::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<unsigned int>(text.size()), &out);
    if (out == nullptr) {
        // A null buffer should come with length 0. A null buffer with another length gets its own
        // mark, so no expectation of "<fail>" can match it by accident.
        return n == 0 ? "<fail>" : "<fail with length>";
    }
    // Built from pointer and length, because decoded bytes may contain zeros that would end a C
    // string early.
    std::string s(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    std::free(out);
    return s;
}

std::string encode(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, since size_t would wrap around for inputs
    // shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form 24 bits, read back as four 6-bit values: "Man" is 0x4D616E, giving 19,
        // 22, 5, 46, or "TWFu".
        unsigned v =
            (unsigned(uint8_t(bytes[i])) << 16) | (unsigned(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k)
            out += alphabet[(v >> (6 * k)) & 63];
    }
    if (bytes.size() - i == 1) {
        // One leftover byte fills two characters: 'M' is 0x4D, giving 19 and 16, so "TQ==".
        unsigned v = unsigned(uint8_t(bytes[i])) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (bytes.size() - i == 2) {
        unsigned v = (unsigned(uint8_t(bytes[i])) << 16) | (unsigned(uint8_t(bytes[i + 1])) << 8);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

} // namespace

TEST(Base64Test, DecodesGroupsAndPadding)
{
    struct Case {
        const char* in;
        std::string out;
    };
    const Case cases[] = {
        {"TWE=", "Ma"},        {"TQ==", "M"},      {"TWFu", "Man"},
        {"TW\nFu\r\n", "Man"}, {"T W F u", "Man"}, {"TWFuTQ", "Man"}, // values left without '=' are dropped
        {"TWE=TWFu", "Ma"},                                           // decoding stops at the first '='
        {"/+8=", "\xFF\xEF"},  {"", ""},           {"====", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.in), c.out) << c.in;
    }
}

TEST(Base64Test, RoundTripsEveryLengthAndByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Runs through lengths 0 to 10, then 47, 84 and so on up to 232. The step of 37 leaves
    // remainder 1 modulo 3, so the longer lengths also alternate between the three padding forms.
    for (size_t n = 0; n <= all.size(); n += (n < 10 ? 1 : 37)) {
        // Taken from the end, so even the shortest inputs hold high bytes such as 0xFF, which
        // would go wrong if treated as signed.
        const std::string bytes = all.substr(all.size() - n);
        EXPECT_EQ(decode(encode(bytes)), bytes) << n;
    }
}

TEST(Base64Test, SingleValueBeforePaddingFails)
{
    std::vector<std::string> lines;
    std::string err;
    {
        fw::test::LogCapture log;
        testing::internal::CaptureStderr();
        EXPECT_EQ(decode("T==="), "<fail>");
        EXPECT_EQ(decode("TWFuT="), "<fail>");
        // Reading the captured text also ends the capture, so it comes before the checks that may
        // leave the test.
        err = testing::internal::GetCapturedStderr();
        lines = log.lines();
    }
    EXPECT_NE(err.find("base64Decode: encoding incomplete: at least 2 bits missing"), std::string::npos);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Base64Utils: error decoding"), std::string::npos);
}

TEST(Base64Test, NullInputAndNullOut)
{
    unsigned char* out = nullptr;
    EXPECT_EQ(fw::base64Decode(nullptr, 8, &out), 0);
    std::free(out);
    EXPECT_EQ(fw::base64Decode(reinterpret_cast<const unsigned char*>("TWFu"), 4, nullptr), 0);
}
