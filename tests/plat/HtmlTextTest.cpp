// A page's HTML reduced to the text a page without styles shows: a table
// of pages beside their text, and the bound on the text's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ui/HtmlText.h"

namespace {

using plat::ui::htmlToText;

TEST(HtmlTextTest, PagesReadAsTheirText)
{
    struct Case {
        const char* html;
        const char* text;
    };
    // Paragraphs and headings stand a blank line apart, divs and list items only a line. Each byte
    // that is not UTF-8 gives a U+FFFD of its own, so the three bytes of an encoded surrogate give
    // three, while a character reference to a surrogate, to 0 or past U+10FFFF gives one.
    const std::vector<Case> cases{
        {"plain words", "plain words"},
        {"  runs \n\t of   space  ", "runs of space"},
        {"<p>One</p><p>Two</p>", "One\n\nTwo"},
        {"<div>a</div><div>b</div>", "a\nb"},
        {"a<br>b<br/><br>c", "a\nb\n\nc"},
        {"<ul><li>x</li><li> y </li></ul>", "\xe2\x80\xa2 x\n\xe2\x80\xa2 y"},
        {"<h1>Title</h1>body", "Title\n\nbody"},
        {"<b>bold</b> and <a href=\"/x?a=1&b=2\" title='a > b'>link</a>", "bold and link"},
        {"<head><title>T</title><style>p{}</style></head><body>seen</body>", "seen"},
        {"a<script>document.write('<p>no</p>')</script>b", "ab"},
        {"a<SCRIPT type=x>alert(1)</SCRIPT >b", "ab"},
        {"a<!-- <p>hidden</p> -->b<!DOCTYPE html><?xml x?>c", "abc"},
        {"&lt;b&gt; &amp; &quot;q&quot; &#39;s&#x27; &copy; &hellip;", "<b> & \"q\" 's' \xc2\xa9 \xe2\x80\xa6"},
        {"&#0; &#xD800; &#99999999; &#x110000;", "\xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd"},
        {"&unknown; & &#; &amp", "&unknown; & &#; &amp"},
        {"1 < 2 <3", "1 < 2 <3"},
        {"caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad"},
        {"bad \xff\xc0\xaf byte \xed\xa0\x80",
         "bad \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd byte \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"<script>never closed", ""},
        {"<p unclosed", ""},
        {"ctrl\x01\x7f chars", "ctrl chars"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlToText(c.html, 4096), c.text) << c.html;
    }
}

TEST(HtmlTextTest, TheTextIsCutAtACharactersEndWithinTheBound)
{
    // The page's text is 111 bytes: 100 letters, two line ends and three characters of three
    // bytes, the first of them at bytes 102 to 104.
    const std::string page = "<p>" + std::string(100, 'a') + "</p><p>\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad</p>";
    // With three bytes kept for the ellipsis, 105 leaves room for 102 bytes, just up to the first
    // wide character, while 106 and 107 leave room for one or two bytes of it, which must not be
    // shown.
    for (size_t bound : {0u, 2u, 10u, 104u, 105u, 106u, 107u, 200u}) {
        const std::string text = htmlToText(page, bound);
        EXPECT_LE(text.size(), std::max<size_t>(bound, 0)) << bound;
        // Any bound under 111 cuts the text, which then ends in the ellipsis. At 0 and 2 the
        // ellipsis itself has no room, so a text under three bytes is compared as if it matched.
        if (bound < 111) {
            EXPECT_EQ(text.size() >= 3 ? text.substr(text.size() - 3) : std::string("\xe2\x80\xa6"), "\xe2\x80\xa6")
                << bound;
        }
        // Whole characters only: the text reads back as UTF-8.
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            ASSERT_LE(i + length, text.size()) << bound;
            i += length;
        }
    }
    // 200 is more than the 111 bytes, so the text comes whole and without an ellipsis.
    EXPECT_EQ(htmlToText(page, 200), std::string(100, 'a') + "\n\n\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad");
}

} // namespace
