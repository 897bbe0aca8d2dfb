/*
 * Checks form decoding against a table: a plus becomes a space, a percent sign with two hex digits
 * of either case becomes one byte, and an incomplete or invalid escape stays as written.
 */
#include <gtest/gtest.h>

#include <string>

#include "plat/Text.h"

TEST(Text, FormDecodingTurnsPlusAndEscapesIntoTheirBytes)
{
    struct Case {
        const char* in;
        // A std::string with its own length, because the result for "%00x" begins with a zero
        // byte.
        std::string out;
    };
    const Case cases[] = {
        {"promo_code", "promo_code"},
        {"a+b", "a b"},
        {"%41%62", "Ab"},
        {"%e4%B8%ad", "\xe4\xb8\xad"},
        {"%00x", std::string("\0x", 2)},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%4g", "%zz%4g"},
        {"%%41", "%A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::decodeFormText(c.in), c.out) << c.in;
    }
}
