// Labels whose last shown line holds the rest of its paragraph and is cut
// where the label's room ends, at its end or in its middle, and whose lines
// are broken, measured and drawn in the faces their whole text chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "DrawnWidth.h"
#include "UiTest.h"
#include "plat/ui/Image.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/UiDriver.h"
#include "plat/ui/ViewRenderer.h"

namespace {

using plat::Rect;
using plat::Size;
using plat::ui::Color;
using plat::ui::Font;
using plat::ui::Label;
using plat::ui::LineBreakMode;
using plat::ui::ShownLine;
using plat::ui::ShownText;
using plat::ui::TextMetrics;
using plat::ui::TextRun;

const std::string kCutEllipsis = "\xe2\x80\xa6";

const char* modeName(LineBreakMode mode)
{
    return mode == LineBreakMode::TruncatingMiddle ? "middle" : "tail";
}

// With the fixed metric (font 10: each character 5 wide, each line 12
// high), what a cutting label shows in its frame.
TEST(LabelCutTest, TheLastLineHoldsTheRestOfItsParagraphCutWhereItsRoomEnds)
{
    const auto tail = LineBreakMode::TruncatingTail;
    const auto middle = LineBreakMode::TruncatingMiddle;
    const std::string address = "help-sea-oceania-region@games.example.co.th";
    const std::string thai = "\xe0\xb8\x81\xe0\xb8\xb5\xe0\xb9\x88"; // a letter with two marks
    const struct {
        const char* name;
        LineBreakMode mode;
        int lines;
        Size size;
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        // The second line was "aaaa bb" and its ellipsis: the word after it
        // did not fit whole, but its start does.
        {"the rest of the paragraph", tail, 2, {50, 100}, "xxxxxxxx aaaa bb cccccccc", {"xxxxxxxx", "aaaa bb c…"}},
        {"one line", tail, 1, {50, 12}, "aaaa bb cccccccc", {"aaaa bb c…"}},
        {"a long word", tail, 2, {50, 100}, "Oceania:\n" + address, {"Oceania:", "help-sea-…"}},
        {"the next paragraph is left over", tail, 2, {50, 100}, "aaaa\nbbbb\ncccc", {"aaaa", "bbbb…"}},
        {"the room's height", tail, 0, {50, 24}, "xxxxxxxx aaaa bb cccccccc", {"xxxxxxxx", "aaaa bb c…"}},
        {"all fits", tail, 3, {50, 100}, "aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
        // Half the width and half the ellipsis for the start and the
        // ellipsis (27.5), the rest for the end.
        {"the middle", middle, 1, {50, 12}, "abcdefghijklmnopqrst", {"abcd…pqrst"}},
        {"an address", middle, 2, {100, 100}, "Oceania:\n" + address, {"Oceania:", "help-sea-…mple.co.th"}},
        {"spaces around the cut go", middle, 1, {50, 12}, "abcd efghijkl mnopq", {"abcd…mnopq"}},
        {"wrapped lines before", middle, 2, {50, 100}, "aaaa bbbb cccc dddd eeee ffff", {"aaaa bbbb", "cccc…ffff"}},
        {"the room's height, in the middle",
         middle,
         0,
         {50, 24},
         "aaaa bbbb cccc dddd eeee ffff",
         {"aaaa bbbb", "cccc…ffff"}},
        {"fits whole", middle, 2, {100, 100}, "Oceania:\nhelp@x.th", {"Oceania:", "help@x.th"}},
        {"fits, the next paragraph left over", middle, 2, {50, 100}, "aaaa\nbbbb\ncccc", {"aaaa", "bbbb…"}},
        // Each letter and its marks are three characters, 15 wide.
        {"marks stay with their letter",
         middle,
         1,
         {60, 12},
         thai + thai + thai + thai + thai + thai,
         {thai + kCutEllipsis + thai + thai}},
        {"no room but for the ellipsis", middle, 1, {7, 12}, "abcdef", {"…"}},
        // U+0E33 SARA AM ends the character its letter starts; a virama
        // joins the consonants around it into one.
        {"SARA AM stays with its letter",
         tail,
         1,
         {22, 12},
         "\u0e01\u0e19\u0e49\u0e33\u0e01\u0e19\u0e49\u0e33",
         {"\u0e01…"}},
        {"a conjunct stays whole",
         tail,
         1,
         {30, 12},
         "\u0928\u092e\u0938\u094d\u0924\u0947 \u0928\u092e\u0938\u094d\u0924\u0947",
         {"\u0928\u092e…"}},
        {"a conjunct stays whole, in the middle",
         middle,
         1,
         {30, 12},
         "\u0928\u092e\u0938\u094d\u0924\u0947\u0928\u092e\u0938\u094d\u0924\u0947",
         {"\u0928\u092e…"}},
        {"an empty line, no room for its ellipsis", tail, 1, {3, 12}, "\nabc", {"…"}},
        {"the same, in the middle", middle, 1, {3, 12}, "\nabc", {"…"}},
    };
    for (const auto& c : cases) {
        Label label;
        label.setFont(Font::system(10));
        label.setNumberOfLines(c.lines);
        label.setLineBreakMode(c.mode);
        label.setText(c.text);
        label.setFrame(Rect{{0, 0}, c.size});
        EXPECT_EQ(label.shownLines(), c.shown) << c.name;
        for (const ShownLine& line : label.shownText(c.size).lines) {
            EXPECT_LE(line.width, std::max(c.size.width, 5.0)) << c.name;
        }
    }
}

// The width of the widest character of the text, alone, in the font.
double widestCharacter(const std::string& text, const Font& font)
{
    double widest = 0.0;
    for (size_t at = 0; at < text.size();) {
        size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80) {
            ++next;
        }
        widest = std::max(widest, TextMetrics::current().measure(text.substr(at, next - at), font).width);
        at = next;
    }
    return widest;
}

// With the fonts, two- and three-line labels of a long word and of words,
// at every width: the last line fills the label to within a character (and
// the space dropped before the ellipsis), never past its edge. Cut at its
// end, it is a start of the rest of its paragraph; cut in its middle, a
// start and an end of it, about as wide as each other.
TEST(LabelCutTest, TheLastLineEndsWithinACharacterOfTheEdgeAtEveryWidth)
{
    uitest::InstalledMetrics installed(plat::ui::PangoTextMetrics::shared());
    const TextMetrics& metrics = TextMetrics::current();
    const Font font = Font::system(15);
    std::string word;
    for (int i = 0; i < 6; ++i) {
        word += "abcdefghijklmnopqrstuvwxyz";
    }
    std::string words;
    while (words.size() < 300) {
        words += "Customer service answers every question within a day. ";
    }
    words.pop_back();
    const double space = metrics.measure("a a", font).width - metrics.measure("aa", font).width;
    for (const auto& [kind, text] : {std::pair{"a long word", word}, std::pair{"words", words}}) {
        const double slack = widestCharacter(text, font) + (text.find(' ') != std::string::npos ? space : 0.0);
        for (const LineBreakMode mode : {LineBreakMode::TruncatingTail, LineBreakMode::TruncatingMiddle}) {
            for (const int lines : {2, 3}) {
                for (double width = 80; width <= 300; width += 7) {
                    const std::string what = std::string(kind) + ", " + modeName(mode) + ", " + std::to_string(lines) +
                                             " lines at " + std::to_string(width);
                    Label label;
                    label.setFont(font);
                    label.setNumberOfLines(lines);
                    label.setLineBreakMode(mode);
                    label.setText(text);
                    const ShownText shown = label.shownText(Size{width, 200});
                    ASSERT_EQ(shown.lines.size(), static_cast<size_t>(lines)) << what;
                    for (size_t i = 0; i + 1 < shown.lines.size(); ++i) {
                        EXPECT_FALSE(shown.lines[i].ellipsis) << what;
                    }
                    const ShownLine& last = shown.lines.back();
                    const std::string drawn = shown.textOf(last);
                    ASSERT_TRUE(last.ellipsis) << what;
                    EXPECT_LE(last.width, width + 0.5) << what << ": \"" << drawn << "\"";
                    EXPECT_GE(last.width, width - slack) << what << ": \"" << drawn << "\"";
                    EXPECT_NEAR(last.width, metrics.measure(drawn, font).width, 0.01) << what;
                    const std::string head = text.substr(last.start, last.length);
                    if (mode == LineBreakMode::TruncatingTail) {
                        EXPECT_EQ(drawn, head + kCutEllipsis) << what;
                        continue;
                    }
                    // The end of the text after the ellipsis.
                    ASSERT_GT(last.tailLength, 0u) << what << ": \"" << drawn << "\"";
                    EXPECT_EQ(last.tailStart + last.tailLength, text.size()) << what;
                    const std::string end = text.substr(last.tailStart, last.tailLength);
                    EXPECT_EQ(drawn, head + kCutEllipsis + end) << what;
                    const double headWidth = metrics.measure(head, font).width;
                    const double endWidth = metrics.measure(end, font).width;
                    EXPECT_LE(std::abs(headWidth - endWidth), 2 * slack) << what << ": \"" << drawn << "\"";
                }
            }
        }
    }
}

// Texts of characters made of several code points, each listed as the
// characters a reader sees.
struct Clusters {
    const char* name;
    std::vector<std::string> characters;
};

const Clusters kClusterTexts[] = {
    // U+0E33 SARA AM is a vowel that ends its letter's character.
    {"Thai marks", {"\u0e01\u0e35\u0e48", "\u0e19\u0e49\u0e33", "\u0e1b\u0e39\u0e48", "\u0e17\u0e33"}},
    {"combining accents", {"e\u0301", "a\u0308\u0323", "o"}},
    {"flags", {"\U0001f1ef\U0001f1f5", "\U0001f1f0\U0001f1f7", "\U0001f1f9\U0001f1ed"}},
    // A virama joins the consonants around it: one character.
    {"Devanagari", {"\u0928", "\u092e", "\u0938\u094d\u0924\u0947", "\u0915\u094d\u0937\u093f"}},
    {"Bengali", {"\u0995\u09cd\u09b7", "\u09a8"}},
    // A family joined by U+200D, a thumb and its skin tone, a keycap, a
    // flag of an emoji, a joiner and another.
    {"emoji sequences",
     {"\U0001f468\u200d\U0001f469\u200d\U0001f467", "\U0001f44d\U0001f3fd", "1\ufe0f\u20e3",
      "\U0001f3f3\ufe0f\u200d\U0001f308"}},
    // Syllables spelt in conjoining jamo: leading, vowel and trailing.
    {"Hangul jamo", {"\u1100\u1161\u11a8", "\u1100\u1161", "\u1103\u1175\u11bc"}},
};

// At every width, with the fixed metric and with the fonts, a line cut at
// its end or in its middle, or a field's text cut at its end, keeps whole
// characters on both sides of its ellipsis.
TEST(LabelCutTest, ACutKeepsWholeCharacters)
{
    const plat::ui::FixedTextMetrics fixed;
    for (const TextMetrics* metrics : {static_cast<const TextMetrics*>(&fixed),
                                       static_cast<const TextMetrics*>(&plat::ui::PangoTextMetrics::shared())}) {
        uitest::InstalledMetrics installed(*metrics);
        const std::string which = metrics == &fixed ? "fixed metric, " : "fonts, ";
        for (const Clusters& c : kClusterTexts) {
            std::string text;
            std::vector<size_t> bounds{0};
            for (int i = 0; i < 4; ++i) {
                for (const std::string& character : c.characters) {
                    text += character;
                    bounds.push_back(text.size());
                }
            }
            auto whole = [&](size_t at) { return std::binary_search(bounds.begin(), bounds.end(), at); };
            const Font font = Font::system(12);
            const double wholeWidth = metrics->measure(text, font).width;
            for (const char* cutter : {"tail", "middle", "field"}) {
                int kept = 0; // widths where some of the text is kept beside the ellipsis
                for (double width = 10; width <= wholeWidth + 2; width += 1.0) {
                    ShownText shown;
                    if (std::string(cutter) == "field") {
                        shown = plat::ui::tailCutText(text, font, width);
                    } else {
                        Label label;
                        label.setFont(font);
                        label.setLineBreakMode(std::string(cutter) == "tail" ? LineBreakMode::TruncatingTail
                                                                             : LineBreakMode::TruncatingMiddle);
                        label.setText(text);
                        shown = label.shownText(Size{width, 20});
                    }
                    ASSERT_EQ(shown.lines.size(), 1u) << which << c.name << ", " << cutter;
                    const ShownLine& line = shown.lines.front();
                    const std::string what = which + c.name + ", " + cutter + " at " + std::to_string(width) + ": \"" +
                                             shown.textOf(line) + "\"";
                    if (!line.ellipsis) {
                        EXPECT_EQ(line.length, text.size()) << what;
                        continue;
                    }
                    EXPECT_TRUE(whole(line.start + line.length)) << what;
                    if (line.tailLength > 0) {
                        EXPECT_TRUE(whole(line.tailStart)) << what;
                        EXPECT_EQ(line.tailStart + line.tailLength, text.size()) << what;
                    }
                    kept += line.length > 0 && (std::string(cutter) != "middle" || line.tailLength > 0) ? 1 : 0;
                }
                EXPECT_GT(kept, 0) << which << c.name << ", " << cutter;
            }
        }
    }
}

// Part of a text in another colour, or in a larger font, underlined or not.
struct StyledPart {
    size_t location = 0;
    size_t length = 0;
    std::optional<Color> color;
    bool underline = false;
};

std::vector<TextRun> textRuns(const std::vector<StyledPart>& runs, const Font& larger)
{
    std::vector<TextRun> out;
    for (const StyledPart& run : runs) {
        TextRun text;
        text.location = run.location;
        text.length = run.length;
        text.color = run.color;
        text.underline = run.underline;
        if (!run.color) {
            text.font = larger;
        }
        out.push_back(text);
    }
    return out;
}

// The part of [location, location + length) of a text that falls in bytes
// [from, from + count) of it, moved to start at `at`.
std::optional<std::pair<size_t, size_t>> within(size_t location, size_t length, size_t from, size_t count, size_t at)
{
    const size_t start = std::max(location, from);
    const size_t end = std::min(location + length, from + count);
    if (start >= end) {
        return std::nullopt;
    }
    return std::pair{at + start - from, end - start};
}

// A one-line label whose runs colour its start and its end and set a
// larger font, underlined, over its middle, cut at its end or in its
// middle, is the picture of a label holding the text it shows with the
// runs over the same characters: the runs move with their text, and the
// ellipsis is in the font of the character before it, in the label's own
// colour, not underlined.
TEST(LabelCutTest, RunsMoveWithTheCutText)
{
    uitest::InstalledMetrics installed(plat::ui::PangoTextMetrics::shared());
    const std::string text = "support.desk.oceania.region@games.example.co.th";
    const Font font = Font::system(13);
    const Font larger = Font::boldSystem(15);
    const Color red{0.8, 0.1, 0.1, 1.0};
    const Color blue{0.1, 0.2, 0.8, 1.0};
    // Red over the start, the larger font over the middle (where either
    // cut falls), blue over the end.
    const std::vector<StyledPart> runs{{0, 12, red, false}, {8, 30, std::nullopt, true}, {30, 17, blue, false}};
    const Size size{180, 24};
    auto draw = [&](const std::string& shown, const std::vector<StyledPart>& shownRuns, LineBreakMode mode) {
        auto root = std::make_shared<plat::ui::View>();
        root->setFrame(Rect{{0, 0}, size});
        root->setBackgroundColor(Color::white());
        auto label = std::make_shared<Label>();
        label->setFont(font);
        label->setTextColor(Color::black());
        label->setLineBreakMode(mode);
        label->setAttributedText(shown, textRuns(shownRuns, larger));
        label->setFrame(Rect{{0, 0}, size});
        root->addSubview(label);
        return std::make_pair(plat::ui::ViewRenderer::renderView(*root, 2.0).value_or(plat::ui::Image()),
                              label->shownText(size));
    };
    for (const LineBreakMode mode : {LineBreakMode::TruncatingTail, LineBreakMode::TruncatingMiddle}) {
        const auto [picture, shown] = draw(text, runs, mode);
        ASSERT_EQ(shown.lines.size(), 1u) << modeName(mode);
        const ShownLine& line = shown.lines.front();
        ASSERT_TRUE(line.ellipsis) << modeName(mode);
        ASSERT_EQ(line.tailLength > 0, mode == LineBreakMode::TruncatingMiddle) << modeName(mode);
        std::vector<StyledPart> moved;
        for (const StyledPart& run : runs) {
            for (const auto& part : {within(run.location, run.length, line.start, line.length, 0),
                                     within(run.location, run.length, line.tailStart, line.tailLength,
                                            line.length + kCutEllipsis.size())}) {
                if (part) {
                    moved.push_back(StyledPart{part->first, part->second, run.color, run.underline});
                }
            }
            if (!run.color && within(run.location, run.length, line.start + line.length - 1, 1, 0)) {
                moved.push_back(StyledPart{line.length, kCutEllipsis.size(), std::nullopt, false});
            }
        }
        const std::string drawn = shown.textOf(line);
        const auto expected = draw(drawn, moved, LineBreakMode::Clip);
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(picture.pixels() == expected.first.pixels()) << modeName(mode) << ": \"" << drawn << "\"";
        EXPECT_NEAR(line.width, expected.second.lines.front().width, 0.01) << modeName(mode);
    }
}

// A run given over a label's text colours its own characters, though the
// text is laid out with a joiner it had not (after the 30th of 40 marks on
// one letter): the red last word ends the line in red.
TEST(LabelCutTest, RunsColourTheirOwnCharactersAfterJoinedMarks)
{
    uitest::InstalledMetrics installed(plat::ui::PangoTextMetrics::shared());
    std::string text = "a";
    for (int i = 0; i < 40; ++i) {
        text += "\xcc\x81"; // U+0301
    }
    text += " word";
    const Color red{1.0, 0.0, 0.0, 1.0};
    auto root = std::make_shared<plat::ui::View>();
    root->setFrame(Rect{{0, 0}, {200, 40}});
    root->setBackgroundColor(Color::white());
    auto label = std::make_shared<Label>();
    label->setFont(Font::system(15));
    label->setTextColor(Color::black());
    label->setAttributedText(text, textRuns({{text.size() - 4, 4, red, false}}, Font::system(15)));
    label->setFrame(Rect{{0, 0}, {200, 40}});
    root->addSubview(label);
    const plat::ui::Image picture = plat::ui::ViewRenderer::renderView(*root, 2.0).value_or(plat::ui::Image());
    ASSERT_FALSE(picture.empty());
    // The rightmost column with ink, and whether what is inked there is red.
    int right = -1;
    for (int x = picture.pixelWidth() - 1; x >= 0 && right < 0; --x) {
        for (int y = 0; y < picture.pixelHeight(); ++y) {
            if (picture.pixelAt(x, y) != 0xffffffffu) {
                right = x;
            }
        }
    }
    ASSERT_GE(right, 0);
    int inked = 0;
    int reddish = 0;
    for (int x = std::max(0, right - 3); x <= right; ++x) {
        for (int y = 0; y < picture.pixelHeight(); ++y) {
            const uint32_t p = picture.pixelAt(x, y);
            const int r = static_cast<int>(p >> 24);
            const int g = static_cast<int>((p >> 16) & 0xff);
            if (g < 200) {
                ++inked;
                reddish += r > g + 60 ? 1 : 0;
            }
        }
    }
    ASSERT_GT(inked, 0);
    EXPECT_EQ(reddish, inked);
}

// A label whose text is drawn in a rectangle narrower than itself: what a
// line draws past the width it was measured at is not clipped away.
class RoomyLabel : public Label {
public:
    static constexpr double kRoom = 60;

protected:
    Rect textRect(const Rect& bounds) const override
    {
        return Rect{bounds.origin, {bounds.size.width - kRoom, bounds.size.height}};
    }
};

// Whether the pixel (0xRRGGBBAA) is dark: part of a glyph drawn in black.
bool inked(uint32_t pixel)
{
    return ((pixel >> 24) & 0xff) < 160 || ((pixel >> 16) & 0xff) < 160 || ((pixel >> 8) & 0xff) < 160;
}

// Texts whose faces are chosen from the whole (Hangul anywhere asks for
// the Korean faces first, which draw Chinese too; Thai anywhere makes every
// line as high as the Latin face's), wrapped over all their lines and cut
// after two, at the end and in the middle: every line drawn stays within
// the width it was measured at, ellipsis included, and one cut at its end
// reaches it.
TEST(LabelCutTest, EachLineIsDrawnInTheFacesItWasMeasuredIn)
{
    uitest::InstalledMetrics installed(plat::ui::PangoTextMetrics::shared());
    const struct {
        const char* name;
        std::string text;
    } texts[] = {
        {"Chinese, then Korean",
         "\u5ba2\u670d\u4e2d\u5fc3\u5c06\u5728\u4e8c\u5341\u56db\u5c0f\u65f6\u5185\u56de\u590d\u60a8\u7684\u95ee\u9898"
         "\uff0c\u8bf7\u8010\u5fc3\u7b49\u5f85\uff0c\u8c22\u8c22\u60a8\u7684\u652f\u6301\u3002"
         "\u5ba2\u670d\u4e2d\u5fc3\u5c06\u5728\u4e8c\u5341\u56db\u5c0f\u65f6\u5185\u56de\u590d\u60a8\u7684\u95ee\u9898"
         "\uace0\uac1d\uc13c\ud130\ub294 \uc774\uc2ed\uc0ac \uc2dc\uac04 \uc774\ub0b4\uc5d0 "
         "\ub2f5\ubcc0\ub4dc\ub9bd\ub2c8\ub2e4."},
        {"Thai, then Latin",
         "\u0e28\u0e39\u0e19\u0e22\u0e4c\u0e1a\u0e23\u0e34\u0e01\u0e32\u0e23\u0e25\u0e39\u0e01\u0e04\u0e49\u0e32\u0e08"
         "\u0e30\u0e15\u0e2d\u0e1a\u0e01\u0e25\u0e31\u0e1a\u0e20\u0e32\u0e22\u0e43\u0e19\u0e22\u0e35\u0e48\u0e2a\u0e34"
         "\u0e1a\u0e2a\u0e35\u0e48\u0e0a\u0e31\u0e48\u0e27\u0e42\u0e21\u0e07 "
         "Customer service answers within a day, every day of the week."},
    };
    const struct {
        int lines;
        LineBreakMode mode;
    } layouts[] = {
        {0, LineBreakMode::TruncatingTail}, {2, LineBreakMode::TruncatingTail}, {2, LineBreakMode::TruncatingMiddle}};
    constexpr double kScale = 2.0;
    for (const auto& t : texts) {
        for (const auto& l : layouts) {
            for (double width = 150; width <= 260; width += 27.5) {
                const std::string what = std::string(t.name) + ", " + std::to_string(l.lines) + " lines, " +
                                         modeName(l.mode) + " at " + std::to_string(width);
                auto root = std::make_shared<plat::ui::View>();
                root->setFrame(Rect{{0, 0}, {width + RoomyLabel::kRoom, 200}});
                root->setBackgroundColor(Color::white());
                auto label = std::make_shared<RoomyLabel>();
                label->setFont(Font::system(15));
                label->setTextColor(Color::black());
                label->setNumberOfLines(l.lines);
                label->setLineBreakMode(l.mode);
                label->setText(t.text);
                label->setFrame(Rect{{0, 0}, {width + RoomyLabel::kRoom, 200}});
                root->addSubview(label);
                const plat::ui::Image picture =
                    plat::ui::ViewRenderer::renderView(*root, kScale).value_or(plat::ui::Image());
                ASSERT_FALSE(picture.empty()) << what;
                const ShownText shown = label->shownText(label->drawnTextRect().size);
                ASSERT_GT(shown.lines.size(), 1u) << what;
                // The rightmost inked column (in points) in the rows from
                // top to bottom (in points), -1 for none.
                auto rightmostInk = [&](double top, double bottom) {
                    int right = -1;
                    for (auto y = static_cast<int>(top * kScale); y < static_cast<int>(bottom * kScale); ++y) {
                        for (int x = 0; x < picture.pixelWidth(); ++x) {
                            if (inked(picture.pixelAt(x, y))) {
                                right = std::max(right, x);
                            }
                        }
                    }
                    return right / kScale;
                };
                for (const ShownLine& line : shown.lines) {
                    const std::string drawn = shown.textOf(line);
                    // The middle half of the line's band: marks reaching
                    // past a line do not count for the next.
                    const double right = rightmostInk(line.top + line.height / 4, line.top + 3 * line.height / 4);
                    ASSERT_GE(right, 0) << what << ": \"" << drawn << "\" draws nothing";
                    EXPECT_LE(right, line.width + 1.0) << what << ": \"" << drawn << "\" measured " << line.width;
                    // A line that ends in the ellipsis (whose dots sit low
                    // in the band) ends where it was measured to, but for
                    // the ellipsis's own margin.
                    if (line.ellipsis && line.tailLength == 0) {
                        EXPECT_GE(rightmostInk(line.top, line.top + line.height), line.width - 3.5)
                            << what << ": \"" << drawn << "\" measured " << line.width;
                    }
                    EXPECT_LE(line.width, width + 0.5) << what;
                }
            }
        }
    }
}

// The last line of a two-line label, starting with text of the other
// direction than its paragraph's (Arabic or Hebrew in a paragraph that
// starts in Latin, Latin in one that starts in Arabic) and cut at its end
// or in its middle, is measured and drawn in its paragraph's direction, as
// it would be uncut: drawn as wide as it was measured, within the label,
// and the picture of a label that shows the same text as a paragraph of
// its own, told its direction by a mark (U+200E, U+200F).
TEST(LabelCutTest, ACutLineKeepsItsParagraphsDirection)
{
    using plat::ui::TextDirection;
    uitest::InstalledMetrics installed(plat::ui::PangoTextMetrics::shared());
    const Font font = Font::system(17);
    const struct {
        const char* name;
        std::string first; // the paragraph's first line
        std::string rest;  // the start of its second line, and more
        TextDirection direction;
        std::string mark;
    } texts[] = {
        {"Arabic in a paragraph left to right", "Congratulations",
         "\u0639\u0644\u064a\u0643\u0645 \u0627\u0644\u0633\u0644\u0627\u0645 player one, your gift is waiting",
         TextDirection::LeftToRight, "\u200e"},
        {"Latin in a paragraph right to left",
         "\u062a\u0647\u0627\u0646\u064a\u0646\u0627 \u0644\u0644\u0641\u0627\u0626\u0632\u064a\u0646",
         "player one \u0639\u0644\u064a\u0643\u0645 \u0627\u0644\u0633\u0644\u0627\u0645 "
         "\u0648\u0631\u062d\u0645\u0629 \u0627\u0644\u0644\u0647",
         TextDirection::RightToLeft, "\u200f"},
        {"Hebrew in a paragraph left to right", "Congratulations",
         "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd player one, your gift is waiting",
         TextDirection::LeftToRight, "\u200e"},
    };
    constexpr double kScale = 2.0;
    // The label drawn alone on white, its text's rectangle `width` wide
    // and what it draws past it not clipped.
    auto picture = [&](const std::shared_ptr<Label>& label, double width) {
        auto root = std::make_shared<plat::ui::View>();
        root->setFrame(Rect{{0, 0}, {width + RoomyLabel::kRoom, 80}});
        root->setBackgroundColor(Color::white());
        label->setFont(font);
        label->setTextColor(Color::black());
        label->setNumberOfLines(2);
        label->setFrame(root->frame());
        root->addSubview(label);
        return plat::ui::ViewRenderer::renderView(*root, kScale).value_or(plat::ui::Image());
    };
    for (const auto& t : texts) {
        // The first line holds the first words alone.
        const double width = std::ceil(TextMetrics::current().measure(t.first, font).width) + 8;
        for (const LineBreakMode mode : {LineBreakMode::TruncatingTail, LineBreakMode::TruncatingMiddle}) {
            const std::string what = std::string(t.name) + ", " + modeName(mode);
            auto label = std::make_shared<RoomyLabel>();
            label->setLineBreakMode(mode);
            label->setText(t.first + " " + t.rest);
            const plat::ui::Image cut = picture(label, width);
            ASSERT_FALSE(cut.empty()) << what;
            const ShownText shown = label->shownText(label->drawnTextRect().size);
            ASSERT_EQ(shown.lines.size(), 2u) << what;
            ASSERT_EQ(shown.textOf(shown.lines[0]), t.first) << what;
            const ShownLine& last = shown.lines[1];
            const std::string drawn = shown.textOf(last);
            ASSERT_TRUE(last.ellipsis) << what;
            ASSERT_EQ(drawn.substr(0, 2), t.rest.substr(0, 2)) << what << ": \"" << drawn << "\"";
            EXPECT_EQ(shown.lines[0].direction, t.direction) << what;
            EXPECT_EQ(last.direction, t.direction) << what;
            const auto line = shown.cutLine(last);
            const double drawnWidth =
                uitest::drawnWidth(*line, plat::ui::TextLine{0, line->text.size(), 0.0, 0.0, last.direction});
            EXPECT_NEAR(drawnWidth, last.width, 0.01) << what << ": \"" << drawn << "\"";
            EXPECT_LE(drawnWidth, width + 0.5) << what << ": \"" << drawn << "\"";
            auto marked = std::make_shared<Label>();
            marked->setText(t.first + "\n" + t.mark + drawn);
            const plat::ui::Image whole = picture(marked, width);
            ASSERT_EQ(marked->shownLines(), (std::vector<std::string>{t.first, t.mark + drawn})) << what;
            EXPECT_TRUE(whole.pixels() == cut.pixels()) << what << ": \"" << drawn << "\"";
        }
    }
}

// The fixed metric, counting what it measures: each cut a label tries is
// measured, so a label that cuts its text again measures again.
class CountingMetrics : public plat::ui::FixedTextMetrics {
public:
    mutable int measures = 0;
    mutable size_t longest = 0; // bytes of the longest text measured

protected:
    Size measureChosen(const std::string& text, const Font& font, const std::vector<plat::ui::FontSpan>& spans,
                       const plat::ui::FaceChoice& faces) const override
    {
        ++measures;
        longest = std::max(longest, text.size());
        return FixedTextMetrics::measureChosen(text, font, spans, faces);
    }
};

// A line of one character far wider than the label (a chain of emoji
// joined by U+200D) is cut to its ellipsis alone, without measuring the
// character again.
TEST(LabelCutTest, ALineOfOneTooWideCharacterIsCutWithoutMeasuringIt)
{
    CountingMetrics counting;
    uitest::InstalledMetrics installed(counting);
    std::string chain = "\U0001f468";
    for (int i = 0; i < 200; ++i) {
        chain += "\u200d\U0001f468";
    }
    for (const LineBreakMode mode : {LineBreakMode::TruncatingTail, LineBreakMode::TruncatingMiddle}) {
        for (const std::string& text : {chain, "Gift: " + chain}) {
            Label label;
            label.setFont(Font::system(10));
            label.setNumberOfLines(2);
            label.setLineBreakMode(mode);
            label.setText(text);
            label.setFrame(Rect{{0, 0}, {50, 100}});
            counting.longest = 0;
            const std::vector<std::string> shown = label.shownLines();
            ASSERT_FALSE(shown.empty()) << modeName(mode);
            EXPECT_EQ(shown.back(), kCutEllipsis) << modeName(mode);
            EXPECT_LE(counting.longest, kCutEllipsis.size()) << modeName(mode);
        }
    }
}

// What a label shows, line by line: its text as drawn, where it stands and
// how large it is.
std::vector<std::string> describe(const ShownText& shown)
{
    std::vector<std::string> lines;
    for (const ShownLine& line : shown.lines) {
        lines.push_back(shown.textOf(line) + " at " + std::to_string(line.top) + ", " + std::to_string(line.width) +
                        " by " + std::to_string(line.height));
    }
    return lines;
}

// A label keeps what it cut while nothing it was cut for changes: asked
// again, it measures nothing. A change to its text, runs, font, size, line
// count, line spacing or mode, to the installed metrics (even for others
// at the same address) or to the text bound has it cut again, as a new
// label would; a colour or an alignment does not.
TEST(LabelCutTest, ALabelKeepsItsCutUntilWhatItWasCutForChanges)
{
    CountingMetrics counting;
    CountingMetrics other;
    uitest::InstalledMetrics installed(counting);
    const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn";
    auto cutLabel = [&] {
        auto label = std::make_shared<Label>();
        label->setFont(Font::system(10));
        label->setNumberOfLines(2);
        label->setText(text);
        label->setFrame(Rect{{0, 0}, {50, 100}});
        return label;
    };
    TextRun larger;
    larger.location = 5;
    larger.length = 4;
    larger.font = Font::system(14);
    const struct {
        const char* name;
        std::function<void(Label&)> change;
        bool cutsAgain;
        std::function<void()> undo;
    } changes[] = {
        {"nothing", [](Label&) {}, false, nullptr},
        {"the colour",
         [](Label& l) {
             l.setTextColor(Color{1, 0, 0, 1});
         },
         false, nullptr},
        {"the alignment", [](Label& l) { l.setTextAlignment(plat::ui::TextAlignment::Right); }, false, nullptr},
        {"the text", [&](Label& l) { l.setText(text + " oooo"); }, true, nullptr},
        {"the runs", [&](Label& l) { l.setAttributedText(text, {larger}); }, true, nullptr},
        {"the font", [](Label& l) { l.setFont(Font::system(8)); }, true, nullptr},
        {"the size",
         [](Label& l) {
             l.setFrame(Rect{{0, 0}, {60, 100}});
         },
         true, nullptr},
        {"the line count", [](Label& l) { l.setNumberOfLines(3); }, true, nullptr},
        {"the line spacing",
         [](Label& l) {
             l.setNumberOfLines(0);
             l.setFrame(Rect{{0, 0}, {50, 40}});
             l.shownText(l.drawnTextRect().size);
             l.setLineSpacing(20);
         },
         true, nullptr},
        {"the mode", [](Label& l) { l.setLineBreakMode(LineBreakMode::TruncatingMiddle); }, true, nullptr},
        {"the metrics", [&](Label&) { TextMetrics::install(&other); }, true, [&] { TextMetrics::install(&counting); }},
        // Metrics in the place of the installed ones are others all the same.
        {"other metrics at the same address",
         [&](Label&) {
             counting.~CountingMetrics();
             new (&counting) CountingMetrics();
             TextMetrics::install(&counting);
         },
         true, nullptr},
        {"the text bound", [](Label&) { TextMetrics::setMaxTextBytes(64); }, true,
         [] { TextMetrics::setMaxTextBytes(TextMetrics::kDefaultMaxTextBytes); }},
    };
    for (const auto& c : changes) {
        const auto label = cutLabel();
        const std::vector<std::string> first = describe(label->shownText(label->drawnTextRect().size));
        ASSERT_FALSE(first.empty()) << c.name;
        counting.measures = 0;
        EXPECT_EQ(describe(label->shownText(label->drawnTextRect().size)), first) << c.name;
        EXPECT_EQ(counting.measures, 0) << c.name << ": asked again";
        c.change(*label);
        counting.measures = 0;
        other.measures = 0;
        const std::vector<std::string> changed = describe(label->shownText(label->drawnTextRect().size));
        EXPECT_EQ(counting.measures + other.measures > 0, c.cutsAgain) << c.name;
        const auto fresh = cutLabel();
        c.change(*fresh);
        EXPECT_EQ(changed, describe(fresh->shownText(fresh->drawnTextRect().size))) << c.name;
        if (c.undo) {
            c.undo();
        }
    }
}

// A cut label drawn again, because a view beside it changed, is not cut
// again, and its drawing allocates nothing of the program's own.
TEST(LabelCutTest, ALabelDrawnAgainIsNotCutAgainNorAllocates)
{
    uitest::PhoneScreen screen;
    CountingMetrics counting;
    uitest::InstalledMetrics installed(counting);
    plat::ui::UiDriver driver;
    auto label = std::make_shared<Label>();
    label->setFont(Font::system(15));
    label->setNumberOfLines(2);
    label->setFrame(Rect{{40, 300}, {260, 40}});
    std::string text;
    while (text.size() < 2000) {
        text += "Customer service answers every question within a day. ";
    }
    label->setText(text);
    driver.rootView().addSubview(label);
    auto beside = std::make_shared<plat::ui::View>();
    beside->setFrame(Rect{{10, 10}, {8, 8}});
    driver.rootView().addSubview(beside);
    plat::ui::ViewRenderer renderer;
    for (const LineBreakMode mode : {LineBreakMode::TruncatingTail, LineBreakMode::TruncatingMiddle}) {
        label->setLineBreakMode(mode);
        ASSERT_EQ(renderer.update(&driver.window(), 2.0), plat::ui::ViewRenderer::Outcome::Drawn) << modeName(mode);
        ASSERT_TRUE(label->shownText(label->drawnTextRect().size).lines.back().ellipsis) << modeName(mode);
        for (const Color& colour : {Color::black(), Color::white()}) {
            beside->setBackgroundColor(colour);
            counting.measures = 0;
            fw::test::startCountingAllocations();
            const auto outcome = renderer.update(&driver.window(), 2.0);
            const long allocations = fw::test::stopCountingAllocations();
            ASSERT_EQ(outcome, plat::ui::ViewRenderer::Outcome::Drawn) << modeName(mode);
            EXPECT_EQ(counting.measures, 0) << modeName(mode);
            EXPECT_EQ(allocations, 0) << modeName(mode);
        }
    }
}

} // namespace
