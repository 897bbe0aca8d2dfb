// Long unbroken words on the publisher's screens, measured and drawn with the
// fonts the program uses (Pango): the frame that shows a gift name of one
// word of 1 to 16 KB in its pill (a wrapped label 56 points wide), or of
// 16 KB of one-character lines, of words, or of one letter followed by
// combining marks, and the
// two frames that bring the SDK's message box up with a title of one word
// of 16,000 bytes (within the text bound) and of 17 KB (cut to the bound
// with an ellipsis), as a refused sign-in shows the server's message. Each
// iteration shows a text not laid out before (the metrics keep layouts).
// The counters give the slowest frame in milliseconds. Then a two-line
// label of 16 KB of words or of one word, its last line cut at its end or
// in its middle. Last, 256 KB of short paragraphs of words broken into
// lines, the paragraphs ended by line feeds or by U+2029 (the text bound
// raised to hold them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Views/BQAlertView.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/UiDriver.h"
#include "plat/ui/ViewRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

// One word of the length, its first characters the iteration's number.
std::string word(size_t bytes, int iteration)
{
    std::string text = std::to_string(iteration);
    text.resize(std::max(bytes, text.size()), 'a');
    return text;
}

// Lines of one character, after the iteration's number.
std::string shortLines(size_t bytes, int iteration)
{
    std::string text = std::to_string(iteration);
    while (text.size() < bytes) {
        text += "\na";
    }
    text.resize(bytes);
    return text;
}

// Words and spaces, after the iteration's number.
std::string words(size_t bytes, int iteration)
{
    static const char* const kWords[] = {"jumps ", "wizards ", "over ", "quietly ", "jovial ", "lazy ", "kings "};
    std::string text = std::to_string(iteration) + " ";
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += kWords[(i * 5 + i / 3) % (sizeof kWords / sizeof kWords[0])];
    }
    text.resize(bytes);
    return text;
}

// The iteration's number, then one letter and combining marks (two bytes
// each): U+0301 (above) and U+0316 (below) in turn, or U+0301 again and
// again, or a Hebrew letter and its point U+05B8 again and again.
std::string marks(size_t bytes, bool oneMark, int iteration, bool hebrew = false)
{
    std::string text = std::to_string(iteration) + (hebrew ? " \u05d0" : " a");
    for (unsigned i = 0; text.size() + 2 <= bytes; ++i) {
        const unsigned mark = hebrew ? 0x5b8 : oneMark || i % 2 == 0 ? 0x301 : 0x316;
        text += static_cast<char>(0xc0 | (mark >> 6));
        text += static_cast<char>(0x80 | (mark & 0x3f));
    }
    return text;
}

// Emoji joined by U+200D ZERO WIDTH JOINER (one grapheme cluster, however
// long), then a space and the iteration's number.
std::string emojiChain(size_t bytes, int iteration)
{
    static const char* const kEmoji[] = {"\U0001F468", "\U0001F469", "\U0001F467", "\U0001F466", "\U0001F9D1"};
    const std::string joiner = "\u200D";
    const std::string number = " " + std::to_string(iteration);
    std::string text = kEmoji[0];
    for (size_t i = 1; text.size() + joiner.size() + 4 + number.size() <= bytes; ++i) {
        text += joiner;
        text += kEmoji[i % (sizeof kEmoji / sizeof kEmoji[0])];
    }
    return text + number;
}

// What a gift name holds: one word, one-character lines, words, a letter
// and combining marks, or a chain of emoji.
enum class Name { Word, ShortLines, Words, Marks, OneMarkRepeated, HebrewPoints, EmojiChain };

std::string giftName(Name name, size_t bytes, int iteration)
{
    switch (name) {
    case Name::Word:
        return word(bytes, iteration);
    case Name::ShortLines:
        return shortLines(bytes, iteration);
    case Name::Words:
        return words(bytes, iteration);
    case Name::Marks:
        return marks(bytes, false, iteration);
    case Name::OneMarkRepeated:
        return marks(bytes, true, iteration);
    case Name::HebrewPoints:
        return marks(bytes, true, iteration, true);
    case Name::EmojiChain:
        return emojiChain(bytes, iteration);
    }
    return {};
}

struct Screen {
    Screen()
    {
        plat::ScreenSettings::setBounds(plat::Size{375, 667});
        plat::ui::TextMetrics::install(&plat::ui::PangoTextMetrics::shared());
    }
    ~Screen() { plat::ui::TextMetrics::install(nullptr); }

    // Draws a frame as the overlay would at 2 pixels a point; answers its
    // time in milliseconds.
    double frame()
    {
        const auto start = Clock::now();
        renderer.update(&driver.window(), 2.0);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    plat::ui::UiDriver driver;
    plat::ui::ViewRenderer renderer;
};

// The second argument is what the name holds (Name).
void BM_GiftNameFrame(benchmark::State& state)
{
    const auto bytes = static_cast<size_t>(state.range(0));
    const auto name = static_cast<Name>(state.range(1));
    Screen screen;
    // The pill's name label: right of its picture, 12-point text, as many
    // lines as the text needs, clipped to the pill.
    auto label = std::make_shared<plat::ui::Label>();
    label->setFont(plat::ui::Font::system(12));
    label->setNumberOfLines(0);
    label->setFrame(plat::Rect{{43, 305}, {56, 33}});
    screen.driver.rootView().addSubview(label);
    double slowest = 0;
    int iteration = 0;
    for (auto _ : state) {
        label->setText(giftName(name, bytes, ++iteration));
        slowest = std::max(slowest, screen.frame());
    }
    state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_GiftNameFrame)
    ->ArgsProduct({{1 << 10, 2 << 10, 4 << 10, 8 << 10, 16 << 10}, {0}})
    ->Args({16 << 10, static_cast<int>(Name::ShortLines)})
    ->Args({16 << 10, static_cast<int>(Name::Words)})
    ->Args({16 << 10, static_cast<int>(Name::Marks)})
    ->Args({16 << 10, static_cast<int>(Name::OneMarkRepeated)})
    ->Args({16 << 10, static_cast<int>(Name::HebrewPoints)})
    ->Args({16 << 10, static_cast<int>(Name::EmojiChain)})
    ->Unit(benchmark::kMillisecond);

void BM_MessageBoxFrames(benchmark::State& state)
{
    const auto bytes = static_cast<size_t>(state.range(0));
    Screen screen;
    double slowest = 0;
    int iteration = 0;
    for (auto _ : state) {
        auto alert = cv::BQAlertView::initWithTitle(word(bytes, ++iteration));
        alert->showInView(nullptr);
        // Laid out while it fades in from nothing, then drawn.
        slowest = std::max(slowest, screen.frame());
        screen.driver.advance(cv::BQAlertView::kFadeDuration);
        slowest = std::max(slowest, screen.frame());
        state.PauseTiming();
        alert->removeFromSuperview();
        screen.frame();
        state.ResumeTiming();
    }
    state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_MessageBoxFrames)->Arg(16000)->Arg(17 << 10)->Unit(benchmark::kMillisecond);

// A label of two lines on the screen, 260 by 40 points in the system font
// at 15, its last line cut as the mode says.
std::shared_ptr<plat::ui::Label> addCutLabel(Screen& screen, plat::ui::LineBreakMode mode)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setFont(plat::ui::Font::system(15));
    label->setNumberOfLines(2);
    label->setLineBreakMode(mode);
    label->setFrame(plat::Rect{{40, 300}, {260, 40}});
    screen.driver.rootView().addSubview(label);
    return label;
}

// The frame that shows a two-line label (260 points wide, 15-point text)
// of 16 KB of words (second argument 0) or of one word (1), its last line
// holding the rest of the paragraph cut at its end (first argument 0) or
// in its middle (1).
void BM_CutLabelFrame(benchmark::State& state)
{
    const auto mode =
        state.range(0) != 0 ? plat::ui::LineBreakMode::TruncatingMiddle : plat::ui::LineBreakMode::TruncatingTail;
    const bool oneWord = state.range(1) != 0;
    constexpr size_t kBytes = 16 << 10;
    Screen screen;
    auto label = addCutLabel(screen, mode);
    double slowest = 0;
    // Counted across runs, so a repeated run meets no text laid out before.
    static int iteration = 0;
    for (auto _ : state) {
        label->setText(oneWord ? word(kBytes, ++iteration) : words(kBytes, ++iteration));
        slowest = std::max(slowest, screen.frame());
    }
    state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_CutLabelFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// ---- A cut label drawn again ------------------------------------------------

// Emoji (U+1F468) each joined to the next by U+200D ZERO WIDTH JOINER, one
// character as a reader sees it, of the bytes less 7 for each run before.
std::string joinedEmoji(size_t bytes, int run)
{
    std::string text = "\xf0\x9f\x91\xa8";
    while (text.size() + 7 * static_cast<size_t>(run) <= bytes) {
        text += "\xe2\x80\x8d\xf0\x9f\x91\xa8";
    }
    return text;
}

// The frames that draw the two-line label of BM_CutLabelFrame again, its
// text unchanged, while a small view beside it changes colour: 16 KB of
// words (second argument 0), one 16 KB word (1), or 16 KB of joined emoji
// (2); its last line cut at its end (first argument 0) or in its middle
// (1). first_frame_ms is the frame that showed the text first.
void BM_CutLabelRedrawn(benchmark::State& state)
{
    const auto mode =
        state.range(0) != 0 ? plat::ui::LineBreakMode::TruncatingMiddle : plat::ui::LineBreakMode::TruncatingTail;
    constexpr size_t kBytes = 16 << 10;
    // Counted across runs, so a repeated run meets no text laid out before.
    static int run = 0;
    ++run;
    const std::string text = state.range(1) == 0   ? words(kBytes, run)
                             : state.range(1) == 1 ? word(kBytes, run)
                                                   : joinedEmoji(kBytes, run);
    Screen screen;
    auto label = addCutLabel(screen, mode);
    auto blinker = std::make_shared<plat::ui::View>();
    blinker->setFrame(plat::Rect{{10, 10}, {8, 8}});
    screen.driver.rootView().addSubview(blinker);
    label->setText(text);
    state.counters["first_frame_ms"] = screen.frame();
    double slowest = 0;
    bool lit = false;
    for (auto _ : state) {
        lit = !lit;
        blinker->setBackgroundColor(lit ? plat::ui::Color::black() : plat::ui::Color::white());
        slowest = std::max(slowest, screen.frame());
    }
    state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_CutLabelRedrawn)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Paragraphs of 10 to 70 bytes of words, each ended by U+2029 (the
// paragraph separator) or by a line feed, after the iteration's number.
std::string paragraphs(size_t bytes, bool separators, int iteration)
{
    static const char* const kWords[] = {"jumps", "wizards", "over", "quietly", "jovial", "lazy",   "kings",
                                         "brown", "dogs",    "fox",  "the",     "a",      "vexing", "quick"};
    std::string text = std::to_string(iteration);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    while (text.size() < bytes) {
        const size_t length = 10 + next() % 60;
        const size_t start = text.size();
        while (text.size() - start < length) {
            text += kWords[next() % (sizeof kWords / sizeof kWords[0])];
            text += ' ';
        }
        text += separators ? "\xe2\x80\xa9" : "\n";
    }
    return text;
}

// 256 KB broken into lines 300 points wide at 13 points, the paragraphs
// ended by line feeds (0) or by U+2029 (1).
void BM_ParagraphsLaidOut(benchmark::State& state)
{
    const bool separators = state.range(0) != 0;
    constexpr size_t kBytes = 256 << 10;
    plat::ui::TextMetrics::setMaxTextBytes(2 * kBytes);
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    int iteration = 0;
    size_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = paragraphs(kBytes, separators, ++iteration);
        state.ResumeTiming();
        lines = metrics.layOut(text, plat::ui::Font::system(13), 300)->lines.size();
    }
    plat::ui::TextMetrics::setMaxTextBytes(plat::ui::TextMetrics::kDefaultMaxTextBytes);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ParagraphsLaidOut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
