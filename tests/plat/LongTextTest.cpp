// Texts of any length (a server's messages and names): cut to a bound,
// broken into lines once per change, and drawn only inside their views.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "TextWork.h"
#include "UiTest.h"
#include "plat/Log.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoFonts.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/ViewRenderer.h"

namespace {

using plat::Rect;
using plat::Size;
using plat::ui::Font;
using plat::ui::TextLine;
using plat::ui::TextMetrics;
using plat::ui::ViewRenderer;

// Metrics that count what they are asked: whole-text measures, line
// breakings, and the characters measured.
template <class Base>
class CountingMetrics : public Base {
public:
    mutable int measures = 0;
    mutable int layouts = 0;
    mutable size_t measured = 0;

protected:
    Size measureText(const std::string& text, const Font& font) const override
    {
        count(text);
        return Base::measureText(text, font);
    }
    Size measureSpanned(const std::string& text, const Font& font,
                        const std::vector<plat::ui::FontSpan>& spans) const override
    {
        count(text);
        return Base::measureSpanned(text, font, spans);
    }
    // A measure in faces chosen for another text (a cut line's) may be
    // answered through the two above: it counts once.
    Size measureChosen(const std::string& text, const Font& font, const std::vector<plat::ui::FontSpan>& spans,
                       const plat::ui::FaceChoice& faces) const override
    {
        count(text);
        ++_chosen;
        const Size size = Base::measureChosen(text, font, spans, faces);
        --_chosen;
        return size;
    }
    double advance(const std::string& text, size_t start, size_t length, const Font& font) const override
    {
        measured += length;
        return Base::advance(text, start, length, font);
    }
    std::vector<TextLine> breakLines(const std::string& text, const Font& font, double maxWidth) const override
    {
        ++layouts;
        return Base::breakLines(text, font, maxWidth);
    }
    std::vector<TextLine> breakSpannedLines(const std::string& text, const Font& font,
                                            const std::vector<plat::ui::FontSpan>& spans,
                                            double maxWidth) const override
    {
        ++layouts;
        return Base::breakSpannedLines(text, font, spans, maxWidth);
    }

private:
    void count(const std::string& text) const
    {
        if (_chosen == 0) {
            ++measures;
            measured += text.size();
        }
    }

    mutable int _chosen = 0;
};

struct LogLines {
    LogLines()
    {
        plat::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { plat::setLogSink(nullptr); }
    int containing(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : lines) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> lines;
};

std::string repeated(const std::string& piece, size_t bytes)
{
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) {
        out += piece;
    }
    return out;
}

const std::string& megabyteMessage()
{
    static const std::string text = repeated("a message from the server ", 1 << 20);
    return text;
}

// U+FE0F takes no width: a line of them never fills.
const std::string& zeroWidthText()
{
    static const std::string text = repeated("\xef\xb8\x8f", 60 * 1024);
    return text;
}

// Runs that draw every other stretch of the bytes in a larger bold font.
std::vector<plat::ui::TextRun> everyOtherStretchLarger(size_t bytes, size_t stretch)
{
    std::vector<plat::ui::TextRun> runs;
    for (size_t at = 0; at < bytes; at += 2 * stretch) {
        plat::ui::TextRun run;
        run.location = at;
        run.length = stretch;
        run.font = Font::boldSystem(15);
        runs.push_back(run);
    }
    return runs;
}

const std::string& longName()
{
    static const std::string text = "Player" + std::string(5000, 'W');
    return text;
}

// The premultiplied picture's pixel at (x, y).
const uint8_t* pixelOf(const ViewRenderer& renderer, int x, int y)
{
    return &renderer.premultipliedPixels()[(static_cast<size_t>(y) * renderer.pixelWidth() + x) * 4];
}

bool inside(const Rect& r, int x, int y)
{
    return x >= r.origin.x && y >= r.origin.y && x < r.origin.x + r.size.width && y < r.origin.y + r.size.height;
}

// The rectangle and the pixels its edges cross.
Rect grown(const Rect& r)
{
    return Rect{{r.origin.x - 1, r.origin.y - 1}, {r.size.width + 2, r.size.height + 2}};
}

TEST(LongText, TextsPastTheBoundAreCutAtACharacterWithAnEllipsis)
{
    TextMetrics::setMaxTextBytes(100);
    LogLines log;
    const std::string ellipsis = "\xe2\x80\xa6";
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"short", "hello", "hello"},
        {"at the bound", std::string(100, 'a'), std::string(100, 'a')},
        {"one past", std::string(101, 'a'), std::string(97, 'a') + ellipsis},
        {"two-byte characters", repeated("\xc3\xa9", 200), repeated("\xc3\xa9", 96) + ellipsis},
        {"three-byte characters", repeated("\xe4\xbd\xa0", 300), repeated("\xe4\xbd\xa0", 96) + ellipsis},
        // The bound holds what is drawn: each byte a U+FFFD of three.
        {"bytes that are not UTF-8", std::string(40, '\xff'), repeated("\xef\xbf\xbd", 96) + ellipsis},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextMetrics::bounded(c.text), c.shown) << c.name;
    }
    EXPECT_EQ(log.containing("is cut"), 4);
    EXPECT_EQ(log.containing("a text of 40 bytes is cut to its first 32 bytes"), 1);
    // The same text again is not named again.
    TextMetrics::bounded(std::string(101, 'a'));
    TextMetrics::bounded(std::string(101, 'a'));
    EXPECT_EQ(log.containing("is cut"), 5);
    // Measured as drawn: no wider than the bound's characters.
    EXPECT_EQ(TextMetrics::current().measure(std::string(5000, 'a'), Font::system(10)).width, 5.0 * 98);
    TextMetrics::setMaxTextBytes(TextMetrics::kDefaultMaxTextBytes);
}

// The characters given, as UTF-8.
std::string utf8(std::initializer_list<unsigned> characters)
{
    std::string out;
    for (unsigned c : characters) {
        char bytes[6];
        out.append(bytes, static_cast<size_t>(g_unichar_to_utf8(c, bytes)));
    }
    return out;
}

std::string times(size_t n, const std::string& piece)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}

// A run of more than 30 non-starters (a non-zero combining class) is laid
// out with U+034F COMBINING GRAPHEME JOINER after every 30th, as the
// stream-safe form of text has it; measured and drawn alike.
TEST(LongText, LongRunsOfMarksGetAJoinerAfterEvery30th)
{
    const std::string acute = utf8({0x301});     // class 230
    const std::string below = utf8({0x316});     // class 220
    const std::string qamats = utf8({0x5b8});    // class 18
    const std::string joiner = utf8({0x34f});    // class 0
    const std::string selector = utf8({0xfe0f}); // a mark of class 0
    const struct {
        const char* name;
        std::string text;
        std::string laid;
    } cases[] = {
        {"30 marks", "a" + times(30, acute), "a" + times(30, acute)},
        {"31 marks", "a" + times(31, acute) + "b", "a" + times(30, acute) + joiner + acute + "b"},
        {"61 marks", "a" + times(61, acute), "a" + times(30, acute) + joiner + times(30, acute) + joiner + acute},
        {"marks of two classes", "a" + times(20, acute + below),
         "a" + times(15, acute + below) + joiner + times(5, acute + below)},
        {"Hebrew points", utf8({0x5d0}) + times(31, qamats), utf8({0x5d0}) + times(30, qamats) + joiner + qamats},
        {"a starter between", "a" + times(30, acute) + "b" + times(30, acute),
         "a" + times(30, acute) + "b" + times(30, acute)},
        {"joiners already there", "a" + times(30, acute) + joiner + times(30, acute),
         "a" + times(30, acute) + joiner + times(30, acute)},
        {"marks of class 0", "a" + times(40, selector), "a" + times(40, selector)},
        {"a byte that is not UTF-8 between", "a" + times(20, acute) + "\xff" + times(20, acute),
         "a" + times(20, acute) + utf8({0xfffd}) + times(20, acute)},
    };
    const auto& fonts = plat::ui::PangoTextMetrics::shared();
    const Font font = Font::system(17);
    for (const auto& c : cases) {
        EXPECT_EQ(TextMetrics::bounded(c.text), c.laid) << c.name;
        EXPECT_EQ(TextMetrics::bounded(c.laid), c.laid) << c.name;
        // Laid out, measured and drawn as the same text.
        const auto layout = fonts.layOut(c.text, font, 0);
        EXPECT_EQ(layout->text, c.laid) << c.name;
        EXPECT_EQ(fonts.measure(c.text, font).width, fonts.measure(c.laid, font).width) << c.name;
        ASSERT_EQ(layout->lines.size(), 1u) << c.name;
        EXPECT_NEAR(layout->lines[0].width, fonts.measure(c.text, font).width, 0.01) << c.name;
    }
    // The bound holds the joiners too: 16 KB of marks is cut, once. The cut
    // logged last is not named again, so another text is cut first: the
    // count holds whatever ran before, this test included.
    TextMetrics::bounded(std::string(TextMetrics::kDefaultMaxTextBytes + 1, 'x'));
    LogLines log;
    const std::string marks = "a" + times((TextMetrics::kDefaultMaxTextBytes - 1) / 2, acute);
    const std::string laid = TextMetrics::bounded(marks);
    EXPECT_LE(laid.size(), TextMetrics::kDefaultMaxTextBytes);
    EXPECT_EQ(laid.substr(laid.size() - 3), "\xe2\x80\xa6");
    EXPECT_EQ(laid.substr(0, 1 + 60 + 2 + 60 + 2), "a" + times(30, acute) + joiner + times(30, acute) + joiner);
    EXPECT_EQ(TextMetrics::bounded(laid), laid);
    EXPECT_EQ(log.containing("is cut"), 1);
}

// Some faces position each mark against every mark before it in the run
// they shape (Hebrew points), so a long run is shaped in stretches of at
// most a joiner's 30 marks (and the one or two characters around them),
// wherever a part of it is laid out; a text laid out after it in the same
// layout is shaped whole again (kerned pairs keep their kerning).
TEST(LongText, LongRunsOfMarksAreShapedBetweenTheirJoiners)
{
    const std::string qamats = utf8({0x5b8});
    const std::string marks = utf8({0x5d0}) + times(700, qamats);
    const std::string laid = TextMetrics::bounded(marks);
    PangoContext* context = pango_font_map_create_context(plat::ui::detail::fontMap());
    plat::ui::detail::unhinted(context);
    PangoLayout* layout = pango_layout_new(context);
    plat::ui::detail::setLayoutFont(layout, Font::system(17), laid.data(), laid.size());
    pango_layout_set_text(layout, laid.data(), static_cast<int>(laid.size()));
    plat::ui::detail::shapeMarkRunsApart(layout);
    int longest = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
            longest = std::max(longest, run->item->num_chars);
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    EXPECT_LE(longest, 32);
    const std::string kerned = times(20, "AVAVAV WAVE Toy ");
    pango_layout_set_text(layout, kerned.data(), static_cast<int>(kerned.size()));
    plat::ui::detail::shapeMarkRunsApart(layout);
    EXPECT_EQ(pango_layout_get_line_count(layout), 1);
    EXPECT_EQ(pango_layout_get_line_readonly(layout, 0)->runs->next, nullptr) << "one run";
    g_object_unref(layout);
    g_object_unref(context);

    // Through the metrics: the kerned paragraph after a long paragraph of
    // marks measures as it does alone.
    const auto& fonts = plat::ui::PangoTextMetrics::shared();
    const auto wrapped = fonts.layOut(marks + "\n" + kerned, Font::system(17), 4000);
    ASSERT_GE(wrapped->lines.size(), 2u);
    EXPECT_NEAR(wrapped->lines.back().width, fonts.measure(kerned, Font::system(17)).width, 0.01);
}

// Spans and runs given over the text keep to their characters when joiners
// go in before them, and so do the fonts they give.
TEST(LongText, SpansKeepToTheirCharactersPastTheJoiners)
{
    const std::string acute = utf8({0x301});
    const std::string joiner = utf8({0x34f});
    const std::string text = "a" + times(40, acute) + " then a bold word " + times(2, "e" + times(31, acute));
    const size_t bold = text.find("bold word");
    const size_t marks = 1 + 2 * 25; // the 26th mark to the 35th
    const std::vector<plat::ui::FontSpan> spans{{marks, 2 * 10, Font::boldSystem(17)}, {bold, 9, Font::boldSystem(20)}};
    const auto& fonts = plat::ui::PangoTextMetrics::shared();
    const Font font = Font::system(17);
    const auto layout = fonts.layOut(text, font, 0, spans);
    ASSERT_EQ(layout->spans.size(), 2u);
    EXPECT_EQ(layout->text.substr(layout->spans[0].location, layout->spans[0].length),
              times(5, acute) + joiner + times(5, acute));
    EXPECT_EQ(layout->text.substr(layout->spans[1].location, layout->spans[1].length), "bold word");
    EXPECT_EQ(layout->text.substr(laidOffset(*layout, bold), 9), "bold word");
    EXPECT_EQ(laidOffset(*layout, text.size()), layout->text.size());
    EXPECT_EQ(layout->changes.size(), 3u);
    // Measured as laid out.
    ASSERT_EQ(layout->lines.size(), 1u);
    EXPECT_NEAR(layout->lines[0].width, fonts.measure(text, font, spans).width, 0.01);
    EXPECT_NEAR(layout->lines[0].width, fonts.measure(layout->text, font, layout->spans).width, 0.01);
}

class LongTextScreen : public uitest::UiTest {};

// How many messages Pango has logged (such as its warning for a text that
// is not UTF-8) in this process; each is still written as it would be.
// Pango logs through GLib's structured log, whose writer a process sets
// once.
int pangoMessages()
{
    static std::atomic<int> count{0};
    static const bool installed = [] {
        g_log_set_writer_func(
            [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
                for (gsize i = 0; i < n; ++i) {
                    if (std::string(fields[i].key) == "GLIB_DOMAIN" && fields[i].length < 0 &&
                        std::string(static_cast<const char*>(fields[i].value)) == "Pango") {
                        ++count;
                    }
                }
                return g_log_writer_default(level, fields, n, nullptr);
            },
            nullptr, nullptr);
        return true;
    }();
    return installed ? count.load() : 0;
}

// Where a text is laid out, each maximal subpart of bytes that are not
// UTF-8 (the longest start of a well-formed sequence, or a byte that starts
// none) gives way to one U+FFFD: no byte after it is taken into it, its
// lines keep to their width, and Pango is handed only UTF-8, measuring and
// drawing alike.
TEST_F(LongTextScreen, EachStretchOfBytesThatAreNotUtf8IsOneReplacementCharacter)
{
    const std::string r = utf8({0xfffd});
    const struct {
        const char* name;
        std::string text;
        std::string laid;
    } cases[] = {
        {"a continuation byte alone",
         "a\x80"
         "b",
         "a" + r + "b"},
        {"two of them", "\x80\xbf", r + r},
        {"a four-byte lead before letters",
         "ab\xf0"
         "cdefgh",
         "ab" + r + "cdefgh"},
        {"each byte that never starts a character", "\xc0\xc1\xf5\xf8\xfe\xff", r + r + r + r + r + r},
        {"a four-byte character cut short",
         "\xf0\x9f\x98"
         "a",
         r + "a"},
        {"three-byte characters cut short, one at the end",
         "\xe4\xbd"
         "b\xe4\xbd",
         r + "b" + r},
        {"a lead and continuations that never follow it", "\xe0\x80\xaf", r + r + r},
        {"an overlong slash", "\xc0\xaf", r + r},
        {"a surrogate", "\xed\xa0\x80", r + r + r},
        {"past U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
        {"two cut short in a row",
         "\xf1\x80\x80\xe1\x80"
         "c",
         r + r + "c"},
        {"among Thai and Arabic", "\xe0\xb8\x81\xff\xd8\xb9\xd9", "\xe0\xb8\x81" + r + "\xd8\xb9" + r},
    };
    const auto& fonts = plat::ui::PangoTextMetrics::shared();
    uitest::InstalledMetrics installed(fonts);
    const Font font = Font::system(17);
    const int messages = pangoMessages();
    for (const auto& c : cases) {
        ASSERT_TRUE(g_utf8_validate(c.laid.data(), static_cast<gssize>(c.laid.size()), nullptr)) << c.name;
        EXPECT_EQ(TextMetrics::bounded(c.text), c.laid) << c.name;
        EXPECT_EQ(TextMetrics::bounded(c.laid), c.laid) << c.name;
        const auto layout = fonts.layOut(c.text, font, 0);
        EXPECT_EQ(layout->text, c.laid) << c.name;
        ASSERT_EQ(layout->lines.size(), 1u) << c.name;
        EXPECT_NEAR(layout->lines[0].width, fonts.measure(c.laid, font).width, 0.01) << c.name;
        EXPECT_EQ(fonts.measure(c.text, font).width, fonts.measure(c.laid, font).width) << c.name;
    }
    // Wrapped narrowly and drawn: every line of more than one character
    // within its width (a four-byte lead took the three letters after it
    // into a line of one "character" 28 points wide).
    const std::string text = "ab\xf0"
                             "cdefgh ij\xe4\xbd kl\xff";
    const auto narrow = fonts.layOut(text, font, 20);
    ASSERT_GT(narrow->lines.size(), 5u);
    for (const TextLine& line : narrow->lines) {
        const std::string shown = narrow->text.substr(line.start, line.length);
        // Characters as UTF-8 starts them, whatever bytes follow.
        const auto characters = std::count_if(shown.begin(), shown.end(), [](char b) { return (b & 0xc0) != 0x80; });
        if (characters > 1) {
            EXPECT_LE(line.width, 20.0) << shown;
        }
    }
    auto label = add<plat::ui::Label>(root());
    label->setFrame(Rect{{20, 100}, {20, 400}});
    label->setNumberOfLines(0);
    label->setText(text);
    ViewRenderer renderer;
    ASSERT_EQ(renderer.update(&driver.window(), 2.0), ViewRenderer::Outcome::Drawn);
    EXPECT_EQ(pangoMessages(), messages);
}

// Spans and runs given over a text move with the bytes a U+FFFD replaced:
// one that starts or ends inside a stretch it stands for takes the
// character after it.
TEST(LongText, SpansKeepToTheirCharactersPastReplacedBytes)
{
    const std::string r = utf8({0xfffd});
    const std::string text = "ab\xff"
                             "cd\xe4\xbd"
                             "ef"; // laid out as ab?cd?ef
    const struct {
        plat::ui::FontSpan span;
        std::string covers;
    } cases[] = {
        {{3, 2, Font::boldSystem(17)}, "cd"},     {{2, 1, Font::boldSystem(17)}, r},
        {{2, 3, Font::boldSystem(17)}, r + "cd"}, {{5, 2, Font::boldSystem(17)}, r},
        {{6, 2, Font::boldSystem(17)}, "e"},      {{4, 2, Font::boldSystem(17)}, "d" + r},
        {{7, 100, Font::boldSystem(17)}, "ef"},
    };
    const auto& fonts = plat::ui::PangoTextMetrics::shared();
    const Font font = Font::system(17);
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.span.location) + "+" + std::to_string(c.span.length);
        const auto layout = fonts.layOut(text, font, 0, {c.span});
        ASSERT_EQ(layout->text, "ab" + r + "cd" + r + "ef");
        ASSERT_EQ(layout->spans.size(), 1u) << what;
        EXPECT_EQ(layout->text.substr(layout->spans[0].location, layout->spans[0].length), c.covers) << what;
        EXPECT_NEAR(layout->lines[0].width, fonts.measure(text, font, {c.span}).width, 0.01) << what;
    }
    const auto layout = fonts.layOut(text, font, 0);
    const size_t expected[] = {0, 1, 2, 5, 6, 7, 10, 10, 11, 12};
    for (size_t at = 0; at <= text.size(); ++at) {
        EXPECT_EQ(laidOffset(*layout, at), expected[at]) << at;
    }
}

TEST(LongText, ATextIsBrokenIntoLinesOncePerTextFontsAndWidth)
{
    CountingMetrics<plat::ui::FixedTextMetrics> metrics;
    const Font font = Font::system(10);
    metrics.measureWrapped(megabyteMessage(), font, 200, 0, 0);
    metrics.wrap(megabyteMessage(), font, 200);
    metrics.layOut(megabyteMessage(), font, 200);
    EXPECT_EQ(metrics.layouts, 1);
    metrics.wrap(megabyteMessage(), font, 300);
    metrics.wrap(megabyteMessage(), Font::boldSystem(10), 200);
    metrics.wrap("short", font, 200);
    EXPECT_EQ(metrics.layouts, 4);
    EXPECT_EQ(metrics.measures, 0);
    // Zero-width characters, each extending the one before into one
    // character a reader sees: one pass, and that character on a line of
    // its own, as wide as its code points, however much wider than the
    // width; the ellipsis the bound put after it on the next.
    const auto layout = metrics.layOut(zeroWidthText(), font, 100);
    EXPECT_EQ(metrics.layouts, 5);
    ASSERT_EQ(layout->lines.size(), 2u);
    EXPECT_EQ(layout->lines[0].length, layout->text.size() - 3);
    EXPECT_EQ(layout->lines[0].width, 5.0 * static_cast<double>(layout->lines[0].length / 3));
    EXPECT_EQ(layout->text.substr(layout->lines[1].start), "\xe2\x80\xa6");
    // Spans in fonts of their own are part of what is kept.
    const std::vector<plat::ui::FontSpan> first{{0, 40, Font::boldSystem(14)}};
    const std::vector<plat::ui::FontSpan> second{{40, 40, Font::boldSystem(14)}};
    const auto plain = metrics.layOut(megabyteMessage(), font, 200);
    const auto spanned = metrics.layOut(megabyteMessage(), font, 200, first);
    metrics.measureWrapped(megabyteMessage(), font, 200, 0, 0, first);
    EXPECT_EQ(metrics.layouts, 6);
    EXPECT_LT(spanned->lines.front().length, plain->lines.front().length);
    metrics.layOut(megabyteMessage(), font, 200, second);
    EXPECT_EQ(metrics.layouts, 7);
}

// A label of each kind of long text, wrapped or on one line, in one font or
// in its runs' fonts, measured with the fixed metric and with the fonts: its
// text is laid out once, drawn inside the label and nowhere else, and later
// frames redraw nothing. A clipped line is measured no more than a text
// that fits; one cut at its end (the last line of a wrapped text too, which
// holds the rest of its paragraph) adds the few measures of the starts it
// tries.
TEST_F(LongTextScreen, ALabelsTextStaysInsideItAndIsLaidOutOnce)
{
    using plat::ui::LineBreakMode;
    CountingMetrics<plat::ui::FixedTextMetrics> fixed;
    CountingMetrics<plat::ui::PangoTextMetrics> fonts;
    const std::string clippedName = "Clipped" + longName(); // another text: laid out afresh
    const std::string middleMessage = "Cut in the middle: " + megabyteMessage();
    const struct {
        const char* name;
        const std::string& text;
        int lines;
        LineBreakMode mode;
        int measures;      // at most
        bool runs = false; // every other stretch in a font of its own
    } cases[] = {
        {"a megabyte wrapped", megabyteMessage(), 0, LineBreakMode::TruncatingTail, 12},
        {"a megabyte wrapped in runs' fonts", megabyteMessage(), 0, LineBreakMode::TruncatingTail, 12, true},
        {"a megabyte wrapped, cut in the middle", middleMessage, 0, LineBreakMode::TruncatingMiddle, 24},
        {"zero-width characters wrapped", zeroWidthText(), 0, LineBreakMode::TruncatingTail, 2},
        {"a long name on one line, clipped", clippedName, 1, LineBreakMode::Clip, 2},
        {"a long name on one line, cut", longName(), 1, LineBreakMode::TruncatingTail, 12},
        {"a long name on one line in runs' fonts, cut", longName(), 1, LineBreakMode::TruncatingTail, 12, true},
    };
    const Rect frame{{50, 100}, {200, 60}};
    for (const TextMetrics* metrics :
         {static_cast<const TextMetrics*>(&fixed), static_cast<const TextMetrics*>(&fonts)}) {
        uitest::InstalledMetrics installed(*metrics);
        for (const auto& c : cases) {
            const std::string what = std::string(c.name) + (metrics == &fixed ? " (fixed metric)" : " (fonts)");
            fixed.layouts = fonts.layouts = fixed.measures = fonts.measures = 0;
            auto label = add<plat::ui::Label>(root());
            label->setFrame(frame);
            label->setNumberOfLines(c.lines);
            label->setLineBreakMode(c.mode);
            label->setTextColor(plat::ui::Color::black());
            auto show = [&] {
                if (c.runs) {
                    label->setAttributedText(c.text, everyOtherStretchLarger(c.text.size(), 100));
                } else {
                    label->setText(c.text);
                }
            };
            show();
            ViewRenderer renderer;
            ASSERT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Drawn) << what;
            int outside = 0;
            for (int y = 0; y < renderer.pixelHeight(); ++y) {
                for (int x = 0; x < renderer.pixelWidth(); ++x) {
                    outside += !inside(frame, x, y) && pixelOf(renderer, x, y)[3] != 0 ? 1 : 0;
                }
            }
            EXPECT_EQ(outside, 0) << what;
            const int layouts = fixed.layouts + fonts.layouts;
            const int measures = fixed.measures + fonts.measures;
            EXPECT_EQ(layouts, 1) << what;
            EXPECT_LE(measures, c.measures) << what;
            // Frames go on: nothing changed, nothing is laid out again; the
            // same text set again is not broken again.
            EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Unchanged) << what;
            show();
            EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Unchanged) << what;
            EXPECT_EQ(fixed.layouts + fonts.layouts, layouts) << what;
            label->removeFromSuperview();
        }
    }
}

// An alert's box stays on the screen whatever its message, and the message
// is drawn only in its place in the box, not over the box's edges, the
// screen or the buttons.
TEST_F(LongTextScreen, AnAlertsLongMessageStaysInItsPlaceInTheBox)
{
    for (const std::string* message : {&megabyteMessage(), &zeroWidthText()}) {
        CountingMetrics<plat::ui::FixedTextMetrics> metrics;
        uitest::InstalledMetrics installed(metrics);
        auto alert =
            std::make_shared<plat::ui::AlertView>("Notice", *message, std::weak_ptr<plat::ui::AlertViewDelegate>(),
                                                  std::nullopt, std::vector<std::string>{"OK"});
        alert->show();
        ViewRenderer renderer;
        ASSERT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Drawn);
        const plat::ui::AlertGeometry g = plat::ui::alertGeometry(*alert, Size{375, 667});
        EXPECT_GE(g.box.origin.y, 0.0);
        EXPECT_LE(g.box.origin.y + g.box.size.height, 667.0);
        ASSERT_EQ(g.buttons.size(), 1u);
        EXPECT_GE(g.buttons[0].origin.y, g.message.origin.y + g.message.size.height);
        // The box's edge pixels are partly box, partly dimming.
        const Rect edge = grown(g.box);
        const uint8_t* dim = pixelOf(renderer, 0, 0);
        const std::vector<uint8_t> dimmed(dim, dim + 4);
        int over = 0;
        for (int y = 0; y < renderer.pixelHeight(); ++y) {
            for (int x = 0; x < renderer.pixelWidth(); ++x) {
                const uint8_t* p = pixelOf(renderer, x, y);
                if (!inside(edge, x, y)) {
                    over += std::vector<uint8_t>(p, p + 4) != dimmed ? 1 : 0;
                } else if (inside(g.box, x, y) && !inside(grown(g.message), x, y) && !inside(grown(g.title), x, y) &&
                           !inside(grown(g.buttons[0]), x, y)) {
                    // Black text's grey shades, where only the box's paper
                    // and its separators may be (its round corners let the
                    // dimming through).
                    over += p[3] == 255 && p[0] == p[1] && p[1] == p[2] && p[0] < 190 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(over, 0) << message->size() << " bytes";
        // Title, message and button title: each laid out once, also when
        // touches ask for the geometry again.
        EXPECT_LE(metrics.layouts, 3);
        const int layouts = metrics.layouts;
        plat::ui::TouchRouter router;
        EXPECT_TRUE(router.began(1, plat::Point{5, 5}));
        EXPECT_TRUE(router.ended(1, plat::Point{5, 5}));
        EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Unchanged);
        EXPECT_EQ(metrics.layouts, layouts);
        plat::ui::AlertView::dismissAll();
    }
}

// A word with no place to break (in a gift name's wrapped label, in a
// two-line label cut in its middle, as a message box's message past the
// bound, cut with an ellipsis, and on one line), a text of one-character
// lines and one of short paragraphs ended by U+2029 (wrapped, and
// measured): laying it out and drawing it costs work in proportion to its
// length, with the fixed metric and with the fonts. The work is every
// character the metrics measure and the fonts' layouts shape or count over,
// each time: a word is not shaped again for every line cut from it, a line
// or paragraph is not laid out again for each one before it, and a cut
// measures a few candidates about as long as what fits.
TEST_F(LongTextScreen, LayingATextOutCostsWorkInProportionToItsLength)
{
    CountingMetrics<plat::ui::FixedTextMetrics> fixed;
    CountingMetrics<plat::ui::PangoTextMetrics> fonts;
    enum class Shown { WrappedLabel, WrappedLabelInRuns, TwoLinesCutInTheMiddle, MessageBox, OneLineLabel, Measured };
    const struct {
        const char* name;
        Shown shown;
        const char* piece;      // repeated
        size_t large;           // bytes; 16 KB are laid out of a longer text
        const char* after = ""; // what follows the repeated pieces
    } cases[] = {
        {"a word in a gift name's wrapped label", Shown::WrappedLabel, "a", 16 * 1024},
        {"a word in a wrapped label in runs' fonts", Shown::WrappedLabelInRuns, "a", 16 * 1024},
        {"words in a wrapped label in runs' fonts", Shown::WrappedLabelInRuns, "gift ", 16 * 1024},
        {"a word in two lines cut in the middle", Shown::TwoLinesCutInTheMiddle, "a", 16 * 1024},
        {"words in two lines cut in the middle", Shown::TwoLinesCutInTheMiddle, "gift ", 16 * 1024},
        {"a word in a message box past the bound", Shown::MessageBox, "a", 17 * 1024},
        {"a word in a one-line label", Shown::OneLineLabel, "a", 16 * 1024},
        {"short lines in a wrapped label", Shown::WrappedLabel, "a\n", 16 * 1024},
        {"short lines measured", Shown::Measured, "a\n", 16 * 1024},
        {"paragraphs ended by U+2029 in a wrapped label", Shown::WrappedLabel, "a b\u2029", 16 * 1024},
        {"paragraphs ended by U+2029 measured", Shown::Measured, "a b\u2029", 16 * 1024},
        // One grapheme cluster, longer than any part a paragraph is laid
        // out in.
        {"an emoji chain and a word after it in a wrapped label", Shown::WrappedLabel, "\U0001F468\u200D",
         16 * 1024 - 4, " end"},
    };
    constexpr size_t kSmall = 1024;
    auto work = [&] { return textwork::characters() + fixed.measured + fonts.measured; };
    for (const TextMetrics* metrics :
         {static_cast<const TextMetrics*>(&fixed), static_cast<const TextMetrics*>(&fonts)}) {
        uitest::InstalledMetrics installed(*metrics);
        for (const auto& c : cases) {
            const std::string what = std::string(c.name) + (metrics == &fixed ? " (fixed metric)" : " (fonts)");
            // The work of showing a text of the length, one not laid out before.
            auto workToShow = [&](size_t bytes) {
                std::string text = std::to_string(bytes) + " " + c.name + "\n" + repeated(c.piece, bytes);
                while ((static_cast<unsigned char>(text[bytes]) & 0xc0) == 0x80) {
                    --bytes; // at a character's end
                }
                text.resize(bytes);
                text += c.after;
                const size_t before = work();
                ViewRenderer renderer;
                std::shared_ptr<plat::ui::Label> label;
                if (c.shown == Shown::Measured) {
                    metrics->measure(text, Font::system(12));
                    return work() - before;
                }
                if (c.shown == Shown::MessageBox) {
                    std::make_shared<plat::ui::AlertView>("Notice", text, std::weak_ptr<plat::ui::AlertViewDelegate>(),
                                                          std::nullopt, std::vector<std::string>{"OK"})
                        ->show();
                } else {
                    label = add<plat::ui::Label>(root());
                    label->setFont(Font::system(12));
                    label->setTextColor(plat::ui::Color::black());
                    const bool middle = c.shown == Shown::TwoLinesCutInTheMiddle;
                    const bool wraps = middle || c.shown == Shown::WrappedLabel || c.shown == Shown::WrappedLabelInRuns;
                    label->setNumberOfLines(middle ? 2 : wraps ? 0 : 1);
                    if (middle) {
                        label->setLineBreakMode(plat::ui::LineBreakMode::TruncatingMiddle);
                    }
                    label->setFrame(wraps ? Rect{{43, 305}, {56, 33}} : Rect{{20, 100}, {200, 20}});
                    if (c.shown == Shown::WrappedLabelInRuns) {
                        label->setAttributedText(text, everyOtherStretchLarger(text.size(), 64));
                    } else {
                        label->setText(text);
                    }
                }
                EXPECT_EQ(renderer.update(&driver.window(), 2.0), ViewRenderer::Outcome::Drawn) << what;
                if (label) {
                    label->removeFromSuperview();
                }
                plat::ui::AlertView::dismissAll();
                return work() - before;
            };
            const size_t small = workToShow(kSmall);
            const size_t large = workToShow(c.large);
            // The count sees the work: every character but the line feeds
            // is measured or laid out at least once.
            EXPECT_GE(small, kSmall / 2) << what;
            EXPECT_LE(large, 2 * 16 * small)
                << what << ": " << small << " for 1 KB, " << large << " for " << c.large << " bytes";
        }
    }
}

} // namespace
