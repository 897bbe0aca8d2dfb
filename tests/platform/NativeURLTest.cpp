// The URL texts native views are loaded with: which texts read as URLs, their
// schemes, and file URLs made from paths.
#include <gtest/gtest.h>

#include <string>

#include "platform/ios/NativeViews-ios.h"

namespace {

using namespace fw::nativeurl;

TEST(NativeURL, TextsReadAsURLsOnlyWithURLCharacters)
{
    const struct {
        const char* text;
        bool valid;
        const char* scheme;
    } cases[] = {
        {"https://game.test/a?b=1&c=%2F#top", true, "https"},
        {"fwcall://buy?item=7", true, "fwcall"},
        {"x-app+v1.2:rest", true, "x-app+v1.2"},
        {"/tmp/a/", true, ""},
        {"1abc://x", true, ""}, // a scheme begins with a letter
        {"ab_c://x", true, ""}, // and holds no '_'
        {":nothing", true, ""},
        {"has space", false, ""},
        {"bad%2", false, ""},
        {"bad%zz", false, ""},
        {"quote\"d", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValid(c.text), c.valid) << c.text;
        EXPECT_EQ(scheme(c.text), c.scheme) << c.text;
    }
}

TEST(NativeURL, FileURLsEscapeWhatAPathMayNotHoldInAURL)
{
    EXPECT_EQ(fileURL("/games/my movie #1.mp4"), "file:///games/my%20movie%20%231.mp4");
    EXPECT_EQ(fileURL("/d/\xC3\xA9t\xC3\xA9%.mp4"), "file:///d/%C3%A9t%C3%A9%25.mp4");
    EXPECT_TRUE(isValid(fileURL("/any \"odd\" <path>?")));
}

} // namespace
