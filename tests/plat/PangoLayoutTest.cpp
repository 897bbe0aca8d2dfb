// Texts broken into lines with the fonts (Pango): no line wider than the
// width it was broken at, the white space a line ends in neither counted nor
// drawn, each line as wide as it is drawn on its own, and the lines Pango's
// own wrapping makes of the whole text.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DrawnWidth.h"
#include "TextWork.h"
#include "plat/ui/PangoFonts.h"
#include "plat/ui/PangoTextMetrics.h"

namespace {

using plat::ui::Font;
using plat::ui::PangoTextMetrics;
using plat::ui::TextLayout;
using plat::ui::TextLine;
using uitest::drawnWidth;

// The faces plat names for a text without Hangul, the first that covers a
// character drawing it: its Latin face (the one that draws a Latin letter),
// then the others.
std::string families(const Font& font)
{
    const std::vector<std::string> latin = PangoTextMetrics::shared().familiesDrawing("a", font);
    return (latin.empty() ? std::string() : latin.front()) + ",WenQuanYi Micro Hei,NanumGothic,Loma";
}

// Where Pango starts each line of the text laid out in one layout, wrapped
// at the width, a word wider than the line broken between characters
// without a hyphen (none is drawn), in plat's faces and with its outlines.
std::vector<size_t> pangoLineStarts(const std::string& text, const Font& font, double width)
{
    PangoContext* context = pango_font_map_create_context(plat::ui::detail::fontMap());
    plat::ui::detail::unhinted(context);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* d = pango_font_description_from_string(families(font).c_str());
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(d, font.pointSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    std::vector<size_t> starts;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
        starts.push_back(static_cast<size_t>(static_cast<PangoLayoutLine*>(l->data)->start_index));
    }
    g_object_unref(layout);
    g_object_unref(context);
    return starts;
}

std::vector<size_t> lineStarts(const TextLayout& layout)
{
    std::vector<size_t> starts;
    for (const TextLine& line : layout.lines) {
        starts.push_back(line.start);
    }
    return starts;
}

// White space, and the characters that end lines and paragraphs.
bool blank(const std::string& text)
{
    for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
        if (!g_unichar_isspace(g_utf8_get_char(p))) {
            return false;
        }
    }
    return true;
}

// Checks the text's lines at the width: none wider, each as wide as its
// text measured alone and as it is drawn, and between one line's end and
// the next one's start only white space and line ends. Only the text's
// last line may end in white space.
void expectLinesKeepToTheirWidth(const std::string& text, const TextLayout& layout, const std::string& what)
{
    const auto& metrics = PangoTextMetrics::shared();
    ASSERT_FALSE(layout.lines.empty()) << what;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        const std::string shown = text.substr(line.start, line.length);
        EXPECT_LE(line.width, layout.maxWidth) << what << ": line " << i << " \"" << shown << "\"";
        EXPECT_NEAR(line.width, metrics.measure(shown, layout.font).width, 0.01)
            << what << ": line " << i << " \"" << shown << "\"";
        EXPECT_NEAR(line.width, drawnWidth(layout, line), 0.01) << what << ": line " << i << " \"" << shown << "\"";
        const size_t next = i + 1 < layout.lines.size() ? layout.lines[i + 1].start : text.size();
        ASSERT_LE(line.start + line.length, next) << what << ": line " << i;
        const std::string gap = text.substr(line.start + line.length, next - line.start - line.length);
        EXPECT_TRUE(blank(gap)) << what << ": line " << i << " \"" << shown << "\" leaves \"" << gap << "\"";
        if (!shown.empty() && line.start + line.length < text.size()) {
            EXPECT_FALSE(blank(shown.substr(shown.size() - 1)))
                << what << ": line " << i << " \"" << shown << "\" ends in white space";
        }
    }
}

std::string what(const char* name, const Font& font, double width)
{
    return std::string(name) + " at " + std::to_string(font.pointSize) + (font.bold ? " bold" : "") + ", " +
           std::to_string(static_cast<int>(width)) + " wide";
}

TEST(PangoLayoutTest, ShortParagraphsBreakAsPangoWrapsThemWithinTheirWidth)
{
    const auto& metrics = PangoTextMetrics::shared();
    const struct {
        const char* name;
        std::string text;
        bool joining = false; // a script whose letters join
    } cases[] = {
        {"a space before a line feed",
         "jumps wizards over quietly jovial lazy over kings jovial brown jovial jovial quietly dogs \nnext line\n"},
        {"spaces before paragraph ends", "Please check   \nyour network  \r\nand try again.      \rThanks  "},
        {"tabs", "Name:\tAlice\tLevel\t12\tGuild:\tNorthern\twatch\tkeepers\tof\tthe\tlong\troad\t\tand\tvale"},
        {"line and paragraph separators", "one two three\u2028four five six seven\u2029eight nine   \u2029ten eleven"},
        {"a long word among words", "Name: " + std::string(60, 'w') + " (guest)"},
        {"Thai", "ภาษาไทยเป็นภาษาที่มีวรรณยุกต์ กรุณาตรวจสอบการเชื่อมต่อเครือข่ายของคุณแล้วลองอีกครั้ง"},
        {"Chinese and Japanese", "当前登录邮箱已经绑定，请检查您的网络连接后重试。ログインしてください。"},
        {"Arabic", "يرجى التحقق من اتصال الشبكة ثم المحاولة مرة أخرى، شكرا لصبرك", true},
        {"Hebrew with a number", "אנא בדוק את החיבור לרשת ונסה שוב בעוד 15 דקות, תודה על הסבלנות"},
    };
    for (const auto& c : cases) {
        for (const Font& font : {Font::system(13), Font::boldSystem(17)}) {
            for (double width : {40.0, 56.0, 90.0, 120.0, 200.0}) {
                const std::string name = what(c.name, font, width);
                const auto layout = metrics.layOut(c.text, font, width);
                expectLinesKeepToTheirWidth(c.text, *layout, name);
                // Pango shapes the parts of a word it cut between characters
                // with the rest of the word around them: a part of an Arabic
                // word keeps the forms that join it to the rest, and drawn
                // alone may be wider than the width. Such a line ends a
                // character sooner; Pango's lines before it are kept.
                std::vector<size_t> expected = pangoLineStarts(c.text, font, width);
                std::vector<size_t> starts = lineStarts(*layout);
                for (size_t i = 0; i < expected.size(); ++i) {
                    const size_t end = i + 1 < expected.size() ? expected[i + 1] : c.text.size();
                    std::string line = c.text.substr(expected[i], end - expected[i]);
                    while (!line.empty() && blank(line.substr(line.size() - 1))) {
                        line.pop_back();
                    }
                    if (metrics.measure(line, font).width > width) {
                        EXPECT_TRUE(c.joining) << name << ": Pango's line \"" << line << "\"";
                        expected.resize(i + 1);
                        starts.resize(std::min(starts.size(), i + 1));
                        break;
                    }
                }
                EXPECT_EQ(starts, expected) << name;
            }
        }
    }
}

// The report's own case: the trailing space of "dogs " does not keep "dogs"
// on a line it does not fit (the line "jovial quietly" just fits), and no
// line comes back wider than its width.
TEST(PangoLayoutTest, ASpaceBeforeALineFeedDoesNotWidenItsLine)
{
    const auto& metrics = PangoTextMetrics::shared();
    const Font font = Font::system(13);
    const double width = std::ceil(metrics.measure("jovial quietly", font).width);
    ASSERT_GT(metrics.measure("jovial quietly dogs", font).width, width);
    const auto lines = metrics.wrap("jovial quietly dogs \nnext line\n", font, width);
    EXPECT_EQ(lines, (std::vector<std::string>{"jovial quietly", "dogs", "next line", ""}));
}

// Pango keeps a word after an ideographic space on a line it does not fit
// ("פה\u3000a" at 37 points comes back one line 49 points wide): such a
// line is broken again, where it fits. Only a line of one character may be
// wider than its width.
TEST(PangoLayoutTest, ALineOfMoreThanOneCharacterIsNeverWiderThanItsWidth)
{
    const auto& metrics = PangoTextMetrics::shared();
    const std::string texts[] = {
        "פה\u3000a",
        "אנא\u3000בדוק\u3000את\u3000החיבור\u3000OK\u3000ונסה",
        "abc\u3000def ghi\u3000\u3000jkl",
        "日本語\u3000テキスト\u3000です",
    };
    for (const std::string& text : texts) {
        for (const Font& font : {Font::system(13), Font::system(17), Font::boldSystem(17)}) {
            for (double width = 24; width <= 60; width += 1) {
                const auto layout = metrics.layOut(text, font, width);
                expectLinesKeepToTheirWidth(text, *layout, what(text.c_str(), font, width));
            }
        }
    }
    // Short paragraphs of such lines: each line broken again costs the
    // rest of its paragraph, not the rest of the paragraphs laid out with
    // it.
    auto work = [&](size_t bytes) {
        std::string text = std::to_string(bytes);
        while (text.size() < bytes) {
            text += "\nפה\u3000a";
        }
        const size_t before = textwork::characters();
        metrics.layOut(text, Font::system(17), 37);
        return textwork::characters() - before;
    };
    const size_t small = work(1024);
    EXPECT_LE(work(16 * 1024), 2 * 16 * small);
    const auto wide = metrics.layOut("W", Font::system(17), 4);
    ASSERT_EQ(wide->lines.size(), 1u);
    EXPECT_EQ(wide->lines[0].length, 1u);
    EXPECT_GT(wide->lines[0].width, 4.0);
}

// A line keeps its paragraph's direction and the faces its paragraph gave
// it: one that starts with right-to-left text in a left-to-right paragraph
// (or with white space, punctuation or a direction mark, whose script and
// face Pango takes from the text around them) is drawn as wide as it was
// measured, and no line of more than one character is drawn wider than its
// width. The cases found first, then mixed texts made from a seed.
TEST(PangoLayoutTest, EveryLineIsDrawnAsWideAsItWasMeasured)
{
    const auto& metrics = PangoTextMetrics::shared();
    const double kHalfUnit = 0.5 / PANGO_SCALE; // a width is rounded to Pango's units
    auto check = [&](const std::string& text, const Font& font, double width, const std::string& name) {
        const auto layout = metrics.layOut(text, font, width);
        for (const TextLine& line : layout->lines) {
            if (line.length == 0) {
                continue;
            }
            const std::string shown = text.substr(line.start, line.length);
            const double drawn = drawnWidth(*layout, line);
            EXPECT_NEAR(line.width, drawn, 0.01) << name << ": \"" << shown << "\"";
            const long characters = g_utf8_strlen(shown.data(), static_cast<gssize>(shown.size()));
            std::vector<PangoLogAttr> attrs(static_cast<size_t>(characters) + 1);
            pango_get_log_attrs(shown.data(), static_cast<int>(shown.size()), -1, nullptr, attrs.data(),
                                static_cast<int>(attrs.size()));
            const auto clusters = std::count_if(attrs.begin(), attrs.end() - 1,
                                                [](const PangoLogAttr& a) { return a.is_cursor_position; });
            if (clusters > 1) {
                EXPECT_LE(drawn, width + kHalfUnit) << name << ": \"" << shown << "\"";
            }
        }
        return layout;
    };
    const struct {
        std::string text;
        double width;
        std::string line; // one of its lines
    } found[] = {
        {"le عليكم  ยเป็นภาที", 61.5, "عليكم  ย"},
        {"您。今天天气很好لغة   the", 61.5, "لغة   the"},
    };
    for (const auto& c : found) {
        const auto layout = check(c.text, Font::system(17), c.width, c.text);
        std::vector<std::string> lines;
        for (const TextLine& line : layout->lines) {
            lines.push_back(layout->text.substr(line.start, line.length));
        }
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.text;
    }
    const char* const pieces[] = {
        "le",   "the",     "quick", "wizards", "عليكم",        "السلام", "لغة", "كتاب", "שלום", "בדוק",
        "עולם", "ภาษาไทย", "ย",     "您",      "今天天气很好", "。",     "123", "4.5",  "(",    ")",
        "!",    "?",       ",",     "\u3000",  "\u200f",       "\u200e", "\"",  "'",    "؟",    "،",
    };
    const char* const blanks[] = {"", " ", " ", "  ", "   "};
    uint32_t seed = 20240607;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const Font fonts[] = {Font::system(13), Font::system(17), Font::boldSystem(15), Font::system(20)};
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        for (uint32_t n = 2 + next(12); n > 0; --n) {
            text += pieces[next(sizeof pieces / sizeof pieces[0])];
            text += blanks[next(sizeof blanks / sizeof blanks[0])];
        }
        const Font& font = fonts[next(4)];
        const double width = 20 + next(4600) / 10.0;
        check(text, font, width, what(text.c_str(), font, width));
    }
}

// Texts longer than a piece: a paragraph laid out in parts breaks where the
// whole paragraph would, at every width and in either direction (Thai
// words, found over a whole run, are not cut where parts meet; a carriage
// return and its line feed end one line), and a long word fills its lines
// within the width.
TEST(PangoLayoutTest, LongTextsBreakAsTheirWholeParagraphsWould)
{
    const auto& metrics = PangoTextMetrics::shared();
    auto repeated = [](const std::vector<std::string>& words, const char* between, size_t bytes, bool tabs = true) {
        std::string text;
        for (size_t i = 0; text.size() < bytes; ++i) {
            text += words[(i * 7 + i / 3) % words.size()];
            text += tabs && i % 5 == 4 ? "\t" : between;
        }
        return text;
    };
    const std::vector<std::string> latin{"jumps", "wizards", "over", "quietly", "jovial", "lazy", "kings", "dogs"};
    const std::vector<std::string> hebrew{"אנא", "בדוק", "את", "החיבור", "לרשת", "OK", "ונסה", "שוב", "2024"};
    const std::vector<std::string> thai{"ภาษาไทยเป็นภาษาที่มีวรรณยุกต์", "กรุณาตรวจสอบการเชื่อมต่อเครือข่ายของคุณแล้วลองอีกครั้ง",
                                        "คุณต้องเข้าสู่ระบบก่อน", "ของขวัญถูกส่งแล้ว"};
    const struct {
        const char* name;
        std::string text;
        Font font;
    } cases[] = {
        {"words and tabs", repeated(latin, " ", 2560), Font::system(13)},
        {"right to left, with Latin words and numbers", repeated(hebrew, " ", 2560), Font::system(13)},
        {"Thai phrases", repeated(thai, " ", 2560), Font::system(13)},
        {"Thai without spaces", repeated(thai, "", 4096, false), Font::system(13)},
        {"paragraphs ended by U+2029", repeated(latin, " ", 2560).replace(700, 1, "\u2029").replace(1900, 1, "\u2029"),
         Font::boldSystem(17)},
        {"a long word and a line ended by CR LF", std::string(1087, 'x') + "\r\nnext", Font::system(13)},
        {"long lines of words ended by CR LF",
         repeated(latin, " ", 1100) + "\r\n" + repeated(latin, " ", 1500, false) + "\r\n\r\n" +
             repeated(latin, " ", 1030),
         Font::boldSystem(17)},
    };
    for (const auto& c : cases) {
        for (double width : {40.0, 90.0, 120.0, 200.0}) {
            const std::string name = what(c.name, c.font, width);
            const auto layout = metrics.layOut(c.text, c.font, width);
            expectLinesKeepToTheirWidth(c.text, *layout, name);
            EXPECT_EQ(lineStarts(*layout), pangoLineStarts(c.text, c.font, width)) << name;
        }
    }
    // A word of 16 KB in a gift name's pill: its lines follow one another,
    // each within the width.
    const std::string word(16 * 1024, 'w');
    const auto layout = metrics.layOut(word, Font::system(12), 56);
    ASSERT_GT(layout->lines.size(), 1000u);
    size_t at = 0;
    for (const TextLine& line : layout->lines) {
        ASSERT_EQ(line.start, at);
        ASSERT_GT(line.length, 0u);
        ASSERT_LE(line.width, 56.0);
        at += line.length;
    }
    EXPECT_EQ(at, word.size());
}

} // namespace
