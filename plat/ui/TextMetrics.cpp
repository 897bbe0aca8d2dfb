#include "plat/ui/TextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glib.h>

#include "plat/Log.h"
#include "plat/ui/Graphemes.h"

namespace plat::ui {

namespace {
const FixedTextMetrics s_fixed;
std::atomic<const TextMetrics*> s_current{nullptr};
std::atomic<uint64_t> s_generation{0};
std::atomic<size_t> s_maxTextBytes{TextMetrics::kDefaultMaxTextBytes};
// The last cut text logged (its size and start), so a text laid out again
// and again is named once.
std::atomic<uint64_t> s_lastCutLogged{0};
// Layouts kept per metrics: enough for the texts of a screen and its alerts.
constexpr size_t kKeptLayouts = 32;

uint64_t fnv(uint64_t h, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
}

constexpr uint64_t kFnvStart = 1469598103934665603ull;

// The length of the UTF-8 sequence that starts with the byte (1 for a
// stray continuation byte, so every byte is passed once).
size_t sequenceLength(unsigned char lead)
{
    return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

// Characters of scripts written without spaces break anywhere.
bool breaksAnywhere(const std::string& text, size_t at, size_t n)
{
    if (n < 3) {
        return false;
    }
    if (n > 3) {
        return true;
    }
    const auto b0 = static_cast<unsigned char>(text[at]);
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    const auto b2 = static_cast<unsigned char>(text[at + 2]);
    const unsigned cp = ((b0 & 0x0fu) << 12) | ((b1 & 0x3fu) << 6) | (b2 & 0x3fu);
    return cp >= 0x2e80;
}

double boundedWidth(double maxWidth)
{
    return std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : 0.0;
}

const std::vector<FontSpan> s_noSpans;

uint64_t hashSpans(uint64_t hash, const std::vector<FontSpan>& spans)
{
    for (const FontSpan& span : spans) {
        hash = fnv(hash, &span.location, sizeof span.location);
        hash = fnv(hash, &span.length, sizeof span.length);
        hash = fnv(hash, &span.font.pointSize, sizeof span.font.pointSize);
        hash = fnv(hash, &span.font.bold, sizeof span.font.bold);
    }
    return hash;
}

// U+034F COMBINING GRAPHEME JOINER, which goes after every 30th of a run of
// more than 30 non-starters (characters of a non-zero canonical combining
// class), as the stream-safe form of text puts it. A letter followed by
// thousands of marks is one cluster, and the shaper's work on a cluster
// grows with the square of its length: so it sees runs of at most 30.
constexpr char kJoiner[] = "\xcd\x8f";
constexpr size_t kJoinerBytes = sizeof kJoiner - 1;
constexpr int kMostNonStarters = 30;

// U+FFFD REPLACEMENT CHARACTER, which stands for bytes that are not UTF-8.
constexpr char kReplacement[] = "\xef\xbf\xbd";
constexpr size_t kReplacementBytes = sizeof kReplacement - 1;

const std::string kCutEllipsis = "\xe2\x80\xa6";

// The character at the start of n bytes: its length and code point, or,
// where the bytes are not UTF-8, the length of their maximal subpart (the
// longest start of a well-formed sequence, at least one byte), which one
// U+FFFD stands for, and valid false.
struct Decoded {
    size_t length = 1;
    gunichar c = 0;
    bool valid = false;
};

Decoded decode(const char* p, size_t n)
{
    const auto lead = static_cast<unsigned char>(p[0]);
    if (lead < 0x80) {
        return Decoded{1, lead, true};
    }
    // The bytes that may follow the lead, as well-formed UTF-8 allows them
    // (no overlong forms, surrogates or code points past U+10FFFF).
    size_t following = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    gunichar c = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        following = 1;
        c = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        following = 2;
        c = lead & 0x0fu;
        low = lead == 0xe0 ? 0xa0 : low;
        high = lead == 0xed ? 0x9f : high;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        following = 3;
        c = lead & 0x07u;
        low = lead == 0xf0 ? 0x90 : low;
        high = lead == 0xf4 ? 0x8f : high;
    } else {
        return Decoded{};
    }
    for (size_t i = 1; i <= following; ++i) {
        const auto b = i < n ? static_cast<unsigned char>(p[i]) : 0;
        if (i >= n || b < low || b > high) {
            return Decoded{i, 0, false};
        }
        c = (c << 6) | (b & 0x3fu);
        low = 0x80;
        high = 0xbf;
    }
    return Decoded{following + 1, c, true};
}

// The changes the bounded text makes to the characters that start within
// its first bytes: each maximal subpart of bytes that are not UTF-8
// replaced by U+FFFD, and a joiner before the 31st non-starter of a run
// (bytes that are not UTF-8 are starters). In order, none when the text
// stays as it is.
std::vector<TextChange> textChanges(const std::string& text, size_t bytes)
{
    std::vector<TextChange> changes;
    const size_t end = std::min(text.size(), bytes);
    size_t grown = 0; // bytes the changes so far add
    int run = 0;
    for (size_t at = 0; at < end && at + grown <= bytes;) {
        // ASCII is UTF-8, and every character below U+0300 a starter.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            run = 0;
            ++at;
            continue;
        }
        const Decoded d = decode(text.data() + at, text.size() - at);
        if (!d.valid) {
            changes.push_back(TextChange{at, d.length, at + grown, kReplacementBytes});
            grown += kReplacementBytes - d.length;
            run = 0;
        } else if (d.c < 0x300 || g_unichar_combining_class(d.c) == 0) {
            run = 0;
        } else {
            if (run == kMostNonStarters) {
                changes.push_back(TextChange{at, 0, at + grown, kJoinerBytes});
                grown += kJoinerBytes;
                run = 0;
            }
            ++run;
        }
        at += d.length;
    }
    return changes;
}

// Where byte `at` of the text given lies in the text the changes made of
// it: what a change puts in goes with what follows it, and a byte it
// replaces lies at the end of its replacement.
size_t changedOffset(const std::vector<TextChange>& changes, size_t at)
{
    auto after = std::lower_bound(changes.begin(), changes.end(), at,
                                  [](const TextChange& change, size_t byte) { return change.at < byte; });
    if (after == changes.begin()) {
        return at;
    }
    const TextChange& before = *(after - 1);
    const size_t replaced = before.at + before.removed;
    return before.laidAt + before.inserted + (at > replaced ? at - replaced : 0);
}

// The text as it is measured and drawn (TextMetrics::bounded): the text
// itself unless changed; else the changes made to the text as given, and
// whether it is cut.
struct Laid {
    bool changed = false;
    bool cut = false;
    std::string text; // when changed
    std::vector<TextChange> changes;
};

Laid laidText(const std::string& text)
{
    Laid laid;
    const size_t limit = TextMetrics::maxTextBytes();
    // No change makes a text shorter, so no more of it than the bound can
    // be laid out.
    laid.changes = textChanges(text, limit);
    if (laid.changes.empty() && text.size() <= limit) {
        return laid;
    }
    laid.changed = true;
    const size_t end = std::min(text.size(), limit);
    std::string& out = laid.text;
    const TextChange& lastChange = laid.changes.empty() ? TextChange{} : laid.changes.back();
    const size_t grown = lastChange.laidAt + lastChange.inserted - lastChange.at - lastChange.removed;
    out.reserve(std::min(end + grown, limit + kReplacementBytes));
    size_t from = 0;
    for (const TextChange& change : laid.changes) {
        if (out.size() > limit) {
            break;
        }
        out.append(text, from, change.at - from);
        out += change.removed > 0 ? kReplacement : kJoiner;
        from = change.at + change.removed;
    }
    if (out.size() <= limit && from < end) {
        out.append(text, from, end - from);
    }
    laid.cut = text.size() > limit || out.size() > limit;
    if (!laid.cut) {
        return laid;
    }
    size_t cut = limit - kCutEllipsis.size();
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) {
        --cut; // not inside a character
    }
    out.resize(cut);
    out += kCutEllipsis;
    // Only the changes before the cut are kept. The log line names the
    // text's own bytes kept, once for a text laid out again and again.
    size_t changed = 0;
    while (changed < laid.changes.size() && laid.changes[changed].laidAt + laid.changes[changed].inserted <= cut) {
        ++changed;
    }
    laid.changes.resize(changed);
    size_t kept = cut;
    if (!laid.changes.empty()) {
        const TextChange& last = laid.changes.back();
        kept = last.at + last.removed + (cut - last.laidAt - last.inserted);
    }
    const size_t size = text.size();
    const uint64_t signature =
        fnv(fnv(fnv(kFnvStart, &size, sizeof size), &kept, sizeof kept), text.data(), std::min<size_t>(size, 64));
    if (s_lastCutLogged.exchange(signature) != signature) {
        plat::log("TextMetrics: a text of %zu bytes is cut to its first %zu bytes and an ellipsis", size, kept);
    }
    return laid;
}

// The settled spans of the text as it is laid out (shown: changed as laid
// says, and cut within the bound with an ellipsis after it, which takes the
// font of the character before it, when cut). Spans given over a changed
// text are moved with their bytes and settled over the characters shown.
std::vector<FontSpan> laidSpans(const std::string& text, const Laid& laid, const std::string& shown, const Font& font,
                                const std::vector<FontSpan>& spans)
{
    if (!laid.changed) {
        return TextMetrics::settledSpans(text, font, spans);
    }
    std::vector<FontSpan> moved;
    moved.reserve(spans.size());
    for (const FontSpan& span : spans) {
        if (span.location >= text.size()) {
            continue;
        }
        const size_t from = changedOffset(laid.changes, span.location);
        const size_t to =
            changedOffset(laid.changes, span.location + std::min(span.length, text.size() - span.location));
        moved.push_back(FontSpan{from, to - from, span.font});
    }
    std::vector<FontSpan> settled = TextMetrics::settledSpans(shown, font, moved);
    if (laid.cut && !settled.empty()) {
        settled = TextMetrics::settledSpans(
            shown, font, spansWithin(settled, 0, shown.size() - kCutEllipsis.size(), kCutEllipsis.size()));
    }
    return settled;
}

// The first of the settled spans that ends after the byte.
std::vector<FontSpan>::const_iterator spanEndingAfter(const std::vector<FontSpan>& spans, size_t at)
{
    return std::upper_bound(spans.begin(), spans.end(), at,
                            [](size_t byte, const FontSpan& span) { return byte < span.location + span.length; });
}

// The code point of the three-byte UTF-8 sequence at the byte, or 0.
unsigned threeByteCodePoint(const char* text, size_t length, size_t at)
{
    const auto b0 = static_cast<unsigned char>(text[at]);
    if ((b0 & 0xf0) != 0xe0 || at + 2 >= length) {
        return 0;
    }
    return ((b0 & 0x0fu) << 12) | ((static_cast<unsigned char>(text[at + 1]) & 0x3fu) << 6) |
           (static_cast<unsigned char>(text[at + 2]) & 0x3fu);
}

} // namespace

FaceChoice FaceChoice::of(const char* text, size_t length)
{
    // Hangul syllables and jamo, and Thai (U+0E00 to U+0E7F), are all
    // three-byte sequences.
    FaceChoice choice;
    for (size_t i = 0; i + 2 < length && !(choice.hangul && choice.thai); ++i) {
        const unsigned cp = threeByteCodePoint(text, length, i);
        if ((cp >= 0xac00 && cp <= 0xd7a3) || (cp >= 0x1100 && cp <= 0x11ff) || (cp >= 0x3130 && cp <= 0x318f)) {
            choice.hangul = true;
        } else if (cp >= 0x0e00 && cp <= 0x0e7f) {
            choice.thai = true;
        }
    }
    return choice;
}

std::vector<FontSpan> spansWithin(const std::vector<FontSpan>& spans, size_t start, size_t length, size_t extra)
{
    std::vector<FontSpan> within;
    const size_t end = start + length;
    const size_t before = length > 0 ? end - 1 : start;
    const Font* ellipsis = nullptr;
    for (const FontSpan& span : spans) {
        const size_t spanEnd = span.location + span.length;
        if (span.location <= before && before < spanEnd) {
            ellipsis = &span.font;
        }
        const size_t from = std::max(span.location, start);
        const size_t to = std::min(spanEnd, end);
        if (from < to) {
            within.push_back(FontSpan{from - start, to - from, span.font});
        }
    }
    if (extra > 0 && ellipsis != nullptr) {
        if (!within.empty() && within.back().location + within.back().length == length &&
            within.back().font == *ellipsis) {
            within.back().length += extra;
        } else {
            within.push_back(FontSpan{length, extra, *ellipsis});
        }
    }
    return within;
}

std::vector<FontSpan> TextMetrics::settledSpans(const std::string& text, const Font& font,
                                                const std::vector<FontSpan>& spans)
{
    std::vector<FontSpan> settled;
    if (spans.empty()) {
        return settled;
    }
    const size_t size = text.size();
    // A byte inside a character moves to the character's end.
    auto boundary = [&](size_t at) {
        while (at < size && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) {
            ++at;
        }
        return at;
    };
    struct Cut {
        size_t from;
        size_t to;
        const Font* font;
    };
    std::vector<Cut> cuts;
    std::vector<size_t> ends;
    for (const FontSpan& span : spans) {
        if (span.location >= size) {
            continue;
        }
        const size_t from = boundary(span.location);
        const size_t to = boundary(span.location + std::min(span.length, size - span.location));
        if (from < to) {
            cuts.push_back(Cut{from, to, &span.font});
            ends.push_back(from);
            ends.push_back(to);
        }
    }
    // In the order they start, those that start together as given: the
    // last started that still covers a byte gives its font.
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.from < b.from; });
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::vector<const Cut*> open;
    size_t next = 0;
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
        const size_t from = ends[i];
        const size_t to = ends[i + 1];
        while (next < cuts.size() && cuts[next].from <= from) {
            open.push_back(&cuts[next++]);
        }
        while (!open.empty() && open.back()->to <= from) {
            open.pop_back();
        }
        if (open.empty() || *open.back()->font == font) {
            continue;
        }
        const Font& chosen = *open.back()->font;
        if (!settled.empty() && settled.back().location + settled.back().length == from &&
            settled.back().font == chosen) {
            settled.back().length += to - from;
        } else {
            settled.push_back(FontSpan{from, to - from, chosen});
        }
    }
    return settled;
}

const TextMetrics& TextMetrics::current()
{
    const TextMetrics* m = s_current.load();
    return m ? *m : s_fixed;
}

void TextMetrics::install(const TextMetrics* metrics)
{
    s_current.store(metrics);
    s_generation.fetch_add(1);
}

uint64_t TextMetrics::generation()
{
    return s_generation.load();
}

size_t TextMetrics::maxTextBytes()
{
    return s_maxTextBytes.load();
}

void TextMetrics::setMaxTextBytes(size_t bytes)
{
    s_maxTextBytes.store(std::max<size_t>(bytes, 64));
}

std::string TextMetrics::bounded(const std::string& text)
{
    Laid laid = laidText(text);
    return laid.changed ? std::move(laid.text) : text;
}

Size TextMetrics::measure(const std::string& text, const Font& font) const
{
    const Laid laid = laidText(text);
    return measureText(laid.changed ? laid.text : text, font);
}

Size TextMetrics::measure(const std::string& text, const Font& font, const std::vector<FontSpan>& spans) const
{
    if (spans.empty()) {
        return measure(text, font);
    }
    const Laid laid = laidText(text);
    const std::string& shown = laid.changed ? laid.text : text;
    const std::vector<FontSpan> settled = laidSpans(text, laid, shown, font, spans);
    return settled.empty() ? measureText(shown, font) : measureSpanned(shown, font, settled);
}

Size TextMetrics::measure(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                          const FaceChoice& faces) const
{
    const Laid laid = laidText(text);
    const std::string& shown = laid.changed ? laid.text : text;
    return measureChosen(shown, font, laidSpans(text, laid, shown, font, spans), faces);
}

Size TextMetrics::measureLine(const TextLayout& layout, const TextLine& line) const
{
    const size_t start = std::min(line.start, layout.text.size());
    TextLine within = line;
    within.start = start;
    within.length = std::min(line.length, layout.text.size() - start);
    return measureLaidLine(layout, within);
}

Size TextMetrics::measureLaidLine(const TextLayout& layout, const TextLine& line) const
{
    return measureChosen(layout.text.substr(line.start, line.length), layout.font,
                         spansWithin(layout.spans, line.start, line.length), layout.faces);
}

std::shared_ptr<const TextLayout> TextMetrics::layOut(const std::string& text, const Font& font, double maxWidth) const
{
    return layOut(text, font, maxWidth, s_noSpans);
}

std::shared_ptr<const TextLayout> TextMetrics::layOut(const std::string& text, const Font& font, double maxWidth,
                                                      const std::vector<FontSpan>& spans) const
{
    const double width = boundedWidth(maxWidth);
    Laid laid = laidText(text);
    const std::string& shown = laid.changed ? laid.text : text;
    uint64_t hash = fnv(kFnvStart, shown.data(), shown.size());
    hash = fnv(hash, &font.pointSize, sizeof font.pointSize);
    hash = fnv(hash, &font.bold, sizeof font.bold);
    hash = fnv(hash, &width, sizeof width);
    hash = hashSpans(hash, spans);
    auto same = [&](const Kept& k) {
        return k.hash == hash && k.layout->maxWidth == width && k.layout->font == font && k.spans == spans &&
               k.layout->changes == laid.changes && k.layout->text == shown;
    };
    {
        std::lock_guard<std::mutex> lock(_keptMutex);
        const auto found = std::find_if(_kept.begin(), _kept.end(), same);
        if (found != _kept.end()) {
            Kept kept = *found;
            _kept.erase(found);
            _kept.push_back(kept);
            return kept.layout;
        }
    }
    auto layout = std::make_shared<TextLayout>();
    layout->spans = laidSpans(text, laid, shown, font, spans);
    layout->lines =
        layout->spans.empty() ? breakLines(shown, font, width) : breakSpannedLines(shown, font, layout->spans, width);
    layout->text = laid.changed ? std::move(laid.text) : text;
    layout->changes = std::move(laid.changes);
    layout->faces = FaceChoice::of(layout->text);
    layout->font = font;
    layout->maxWidth = width;
    std::lock_guard<std::mutex> lock(_keptMutex);
    _kept.push_back(Kept{hash, spans, layout});
    if (_kept.size() > kKeptLayouts) {
        _kept.erase(_kept.begin());
    }
    return layout;
}

size_t laidOffset(const TextLayout& layout, size_t at)
{
    return std::min(changedOffset(layout.changes, at), layout.text.size());
}

std::vector<std::string> TextMetrics::wrap(const std::string& text, const Font& font, double maxWidth) const
{
    const auto layout = layOut(text, font, maxWidth);
    std::vector<std::string> lines;
    lines.reserve(layout->lines.size());
    for (const TextLine& line : layout->lines) {
        lines.push_back(layout->text.substr(line.start, line.length));
    }
    return lines;
}

Size TextMetrics::measureWrapped(const std::string& text, const Font& font, double maxWidth, int maxLines,
                                 double lineSpacing) const
{
    return measureWrapped(text, font, maxWidth, maxLines, lineSpacing, s_noSpans);
}

Size TextMetrics::measureWrapped(const std::string& text, const Font& font, double maxWidth, int maxLines,
                                 double lineSpacing, const std::vector<FontSpan>& spans) const
{
    const auto layout = layOut(text, font, maxWidth, spans);
    size_t count = layout->lines.size();
    if (maxLines > 0) {
        count = std::min(count, static_cast<size_t>(maxLines));
    }
    Size size;
    for (size_t i = 0; i < count; ++i) {
        const TextLine& line = layout->lines[i];
        size.width = std::max(size.width, line.width);
        size.height += line.height + (i > 0 ? lineSpacing : 0.0);
    }
    if (layout->maxWidth > 0) {
        size.width = std::min(size.width, layout->maxWidth);
    }
    return size;
}

double TextMetrics::advance(const std::string& text, size_t start, size_t length, const Font& font) const
{
    return measureText(text.substr(start, length), font).width;
}

double TextMetrics::lineHeight(const Font& font) const
{
    return measureText(" ", font).height;
}

Size TextMetrics::measureSpanned(const std::string& text, const Font& font, const std::vector<FontSpan>& spans) const
{
    Size size;
    for (const TextLine& line : breakWords(text, font, spans, 0.0)) {
        size.width = std::max(size.width, line.width);
        size.height += line.height;
    }
    return size;
}

Size TextMetrics::measureChosen(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                                const FaceChoice&) const
{
    return spans.empty() ? measureText(text, font) : measureSpanned(text, font, spans);
}

std::vector<TextLine> TextMetrics::breakLines(const std::string& text, const Font& font, double maxWidth) const
{
    return breakWords(text, font, s_noSpans, maxWidth);
}

std::vector<TextLine> TextMetrics::breakSpannedLines(const std::string& text, const Font& font,
                                                     const std::vector<FontSpan>& spans, double maxWidth) const
{
    return breakWords(text, font, spans, maxWidth);
}

std::vector<TextLine> TextMetrics::breakWords(const std::string& text, const Font& font,
                                              const std::vector<FontSpan>& spans, double maxWidth) const
{
    std::vector<TextLine> lines;
    const double height = lineHeight(font);
    // Calls fn(from, to, font) for the parts of bytes [from, to) in one font
    // each, in order.
    auto eachFont = [&](size_t from, size_t to, auto&& fn) {
        auto span = spanEndingAfter(spans, from);
        while (from < to) {
            if (span != spans.end() && span->location <= from) {
                const size_t end = std::min(to, span->location + span->length);
                fn(from, end, span->font);
                from = end;
                ++span;
            } else {
                const size_t end = span != spans.end() ? std::min(to, span->location) : to;
                fn(from, end, font);
                from = end;
            }
        }
    };
    // How far bytes [from, to) advance, each in its font.
    auto advanceOf = [&](size_t from, size_t to) {
        if (spans.empty()) {
            return advance(text, from, to - from, font);
        }
        double sum = 0.0;
        eachFont(from, to, [&](size_t a, size_t b, const Font& f) { sum += advance(text, a, b - a, f); });
        return sum;
    };
    // How high a line of bytes [from, to) is: its tallest font's line, or,
    // when it holds none, a line of the font at its place.
    auto heightOf = [&](size_t from, size_t to) {
        if (spans.empty()) {
            return height;
        }
        if (from >= to) {
            const auto span = spanEndingAfter(spans, from);
            return span != spans.end() && span->location <= from ? lineHeight(span->font) : height;
        }
        double tallest = 0.0;
        eachFont(from, to, [&](size_t, size_t, const Font& f) { tallest = std::max(tallest, lineHeight(f)); });
        return tallest;
    };
    const bool bounded = maxWidth > 0;
    std::vector<size_t> bounds;
    size_t paragraph = 0;
    for (;;) {
        const size_t found = text.find('\n', paragraph);
        const size_t end = found == std::string::npos ? text.size() : found;
        if (!bounded) {
            lines.push_back(TextLine{paragraph, end - paragraph, end > paragraph ? advanceOf(paragraph, end) : 0.0,
                                     heightOf(paragraph, end)});
        } else {
            // The line being filled: empty, or bytes [lineStart, lineEnd).
            bool empty = true;
            size_t lineStart = paragraph;
            size_t lineEnd = paragraph;
            double lineWidth = 0.0;
            double spaceWidth = 0.0; // spaces since the line's last word
            auto emit = [&] {
                lines.push_back(TextLine{lineStart, empty ? 0 : lineEnd - lineStart, empty ? 0.0 : lineWidth,
                                         heightOf(lineStart, empty ? lineStart : lineEnd)});
                empty = true;
                lineWidth = 0.0;
            };
            auto add = [&](size_t from, size_t to, double width) {
                if (empty) {
                    lineStart = from;
                    lineWidth = width;
                    empty = false;
                } else {
                    lineWidth += width;
                }
                lineEnd = to;
            };
            // The characters a reader sees, [startOf(i), startOf(i + 1)) for
            // i below `characters`: a line breaks only between them.
            characterBoundaries(text.data() + paragraph, end - paragraph, bounds);
            const size_t characters = bounds.size() - 1;
            auto startOf = [&](size_t i) { return paragraph + bounds[i]; };
            auto blank = [&](size_t i) {
                const char c = text[startOf(i)];
                return bounds[i + 1] - bounds[i] == 1 && (c == ' ' || c == '\t');
            };
            // Whether the character breaks anywhere, as its first code point.
            auto anywhere = [&](size_t i) {
                const size_t from = startOf(i);
                const size_t n =
                    std::min(sequenceLength(static_cast<unsigned char>(text[from])), startOf(i + 1) - from);
                return breaksAnywhere(text, from, n);
            };
            // Characters [first, last), a word wider than a line of its own,
            // are cut between them.
            auto place = [&](size_t first, size_t last, double width) {
                if (width <= maxWidth) {
                    add(startOf(first), startOf(last), width);
                    return;
                }
                for (size_t i = first; i < last; ++i) {
                    const double w = advanceOf(startOf(i), startOf(i + 1));
                    if (!empty && lineWidth + w > maxWidth) {
                        emit();
                    }
                    add(startOf(i), startOf(i + 1), w);
                }
            };
            // Words: runs of characters that are neither spaces nor break
            // anywhere; each such character is a word of its own.
            for (size_t i = 0; i < characters;) {
                size_t next = i + 1;
                if (blank(i)) {
                    while (next < characters && blank(next)) {
                        ++next;
                    }
                    spaceWidth += advanceOf(startOf(i), startOf(next));
                    i = next;
                    continue;
                }
                if (!anywhere(i)) {
                    while (next < characters && !blank(next) && !anywhere(next)) {
                        ++next;
                    }
                }
                const double width = advanceOf(startOf(i), startOf(next));
                if (empty) {
                    place(i, next, width);
                } else if (lineWidth + spaceWidth + width <= maxWidth) {
                    lineWidth += spaceWidth;
                    add(startOf(i), startOf(next), width);
                } else {
                    emit();
                    place(i, next, width);
                }
                spaceWidth = 0.0;
                i = next;
            }
            if (empty) {
                lineStart = paragraph;
            }
            emit();
        }
        if (found == std::string::npos) {
            break;
        }
        paragraph = found + 1;
    }
    return lines;
}

Size FixedTextMetrics::measureText(const std::string& text, const Font& font) const
{
    size_t lines = 1;
    size_t longest = 0;
    size_t current = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else if ((c & 0xc0) != 0x80) { // one per character, not per UTF-8 byte
            ++current;
        }
    }
    longest = std::max(longest, current);
    return Size{0.5 * font.pointSize * static_cast<double>(longest), 1.2 * font.pointSize * static_cast<double>(lines)};
}

double FixedTextMetrics::advance(const std::string& text, size_t start, size_t length, const Font& font) const
{
    size_t characters = 0;
    for (size_t i = start; i < start + length && i < text.size(); ++i) {
        characters += (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 ? 1 : 0;
    }
    return 0.5 * font.pointSize * static_cast<double>(characters);
}

double FixedTextMetrics::lineHeight(const Font& font) const
{
    return 1.2 * font.pointSize;
}

} // namespace plat::ui
