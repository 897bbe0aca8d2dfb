#include "plat/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plat::ui {

namespace {

const char kLabelEllipsis[] = "\xe2\x80\xa6";

// The character at the byte and how many bytes it takes (a stray byte
// counts as one character of its own).
uint32_t labelCharacterAt(const std::string& text, size_t at, size_t end, size_t* bytes)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t n = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (n == 1 || at + n > end) {
        *bytes = 1;
        return lead;
    }
    uint32_t cp = lead & (0x7fu >> n);
    for (size_t i = 1; i < n; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3fu);
    }
    *bytes = n;
    return cp;
}

// Marks, joiners and selectors that belong to the character before them
// (Thai vowels and tones above and below, Arabic vowel marks, combining
// accents, emoji modifiers): a text is never cut between the two.
bool labelJoinsPrevious(uint32_t cp)
{
    return (cp >= 0x0300 && cp <= 0x036f) || (cp >= 0x0483 && cp <= 0x0489) || (cp >= 0x0591 && cp <= 0x05bd) ||
           (cp >= 0x0610 && cp <= 0x061a) || (cp >= 0x064b && cp <= 0x065f) || cp == 0x0670 ||
           (cp >= 0x06d6 && cp <= 0x06dc) || (cp >= 0x06df && cp <= 0x06e4) || (cp >= 0x06e7 && cp <= 0x06ed) ||
           cp == 0x0e31 || (cp >= 0x0e34 && cp <= 0x0e3a) || (cp >= 0x0e47 && cp <= 0x0e4e) ||
           (cp >= 0x1160 && cp <= 0x11ff) || cp == 0x200c || cp == 0x200d || (cp >= 0x20d0 && cp <= 0x20ff) ||
           (cp >= 0xfe00 && cp <= 0xfe0f) || (cp >= 0xfe20 && cp <= 0xfe2f) || (cp >= 0x1f3fb && cp <= 0x1f3ff) ||
           (cp >= 0xe0100 && cp <= 0xe01ef);
}

struct LabelCut {
    size_t length = 0; // bytes kept before the ellipsis
    Size size;         // of the kept bytes and the ellipsis
};

// The longest start of bytes [start, start + length) of the text that fits
// the width with an ellipsis after it (only the ellipsis when none does),
// cut between characters and before the spaces that would end it. The
// whole line is tried first when it may fit; then starts of 1, 2, 4, ...
// characters until one is too wide, and the gap is halved: a few measures,
// each of about as much text as fits.
LabelCut labelCutAtEnd(const std::string& text, size_t start, size_t length, const Font& font, double width,
                       bool wholeMayFit)
{
    std::vector<size_t> cuts; // lengths a cut may keep, shortest first
    bool afterJoiner = false;
    for (size_t at = start; at < start + length;) {
        size_t n = 1;
        const uint32_t cp = labelCharacterAt(text, at, start + length, &n);
        if (at == start || (!labelJoinsPrevious(cp) && !afterJoiner)) {
            cuts.push_back(at - start);
        }
        afterJoiner = cp == 0x200d;
        at += n;
    }
    cuts.push_back(length);
    const TextMetrics& metrics = TextMetrics::current();
    auto measured = [&](size_t index) {
        size_t keep = cuts[index];
        while (keep > 0 && (text[start + keep - 1] == ' ' || text[start + keep - 1] == '\t')) {
            --keep;
        }
        return LabelCut{keep, metrics.measure(text.substr(start, keep) + kLabelEllipsis, font)};
    };
    auto fits = [width](const LabelCut& cut) { return cut.size.width <= width + 0.5; };
    size_t fitting = 0; // the longest cut known to fit (the empty one is shown whatever its width)
    size_t tooWide = cuts.size();
    LabelCut best;
    bool measuredBest = false;
    if (wholeMayFit) {
        const LabelCut whole = measured(cuts.size() - 1);
        if (fits(whole)) {
            return whole;
        }
        tooWide = cuts.size() - 1;
    }
    for (size_t probe = 1; probe < tooWide; probe *= 2) {
        const LabelCut cut = measured(probe);
        if (!fits(cut)) {
            tooWide = probe;
            break;
        }
        fitting = probe;
        best = cut;
        measuredBest = true;
    }
    while (tooWide - fitting > 1) {
        const size_t middle = fitting + (tooWide - fitting) / 2;
        const LabelCut cut = measured(middle);
        if (fits(cut)) {
            fitting = middle;
            best = cut;
            measuredBest = true;
        } else {
            tooWide = middle;
        }
    }
    return measuredBest ? best : measured(0);
}

} // namespace

std::string ShownText::textOf(const ShownLine& line) const
{
    if (!layout) {
        return std::string();
    }
    std::string text = layout->text.substr(line.start, line.length);
    if (line.ellipsis) {
        text += kLabelEllipsis;
    }
    return text;
}

Label::Label() : TextHolder(17.0)
{
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    _runs.clear();
    replaceText(std::move(text));
}

void Label::setAttributedText(std::string text, std::vector<TextRun> runs)
{
    _text = std::move(text);
    _runs.clear();
    for (TextRun& run : runs) {
        if (run.location >= _text.size()) {
            continue;
        }
        run.length = std::min(run.length, _text.size() - run.location);
        _runs.push_back(std::move(run));
    }
    invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int lines)
{
    _numberOfLines = std::max(0, lines);
    invalidateIntrinsicContentSize();
}

void Label::setLineSpacing(double spacing)
{
    if (std::isfinite(spacing)) {
        _lineSpacing = spacing;
        invalidateIntrinsicContentSize();
    }
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    if (std::isfinite(width) && width >= 0) {
        _preferredMaxLayoutWidth = width;
        invalidateIntrinsicContentSize();
    }
}

Size Label::textSize(double maxWidth) const
{
    if (_text.empty()) {
        return Size{};
    }
    const double width = _numberOfLines == 1 ? std::numeric_limits<double>::infinity() : maxWidth;
    return TextMetrics::current().measureWrapped(_text, font(), width, _numberOfLines, _lineSpacing);
}

ShownText Label::shownText(Size size) const
{
    ShownText shown;
    if (_text.empty()) {
        return shown;
    }
    const bool tail = _lineBreakMode == LineBreakMode::TruncatingTail;
    shown.layout = TextMetrics::current().layOut(_text, font(), _numberOfLines != 1 ? size.width : 0.0);
    const std::vector<TextLine>& lines = shown.layout->lines;
    size_t count = lines.size();
    if (_numberOfLines > 0) {
        count = std::min(count, static_cast<size_t>(_numberOfLines));
    }
    if (tail) {
        // The lines that fit the height, and the first in any case.
        double used = 0.0;
        for (size_t i = 0; i < count; ++i) {
            used += (i > 0 ? _lineSpacing : 0.0) + lines[i].height;
            if (i > 0 && used > size.height + 0.5) {
                count = i;
                break;
            }
        }
    }
    std::vector<ShownLine> all;
    all.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const TextLine& line = lines[i];
        all.push_back(ShownLine{line.start, line.length, false, 0.0, line.width, line.height});
    }
    if (tail && count > 0) {
        // The last line shown is cut where text is left over or it is too wide.
        ShownLine& last = all.back();
        const bool tooWide = last.width > size.width + 0.5;
        if (count < lines.size() || tooWide) {
            const LabelCut cut =
                labelCutAtEnd(shown.layout->text, last.start, last.length, font(), size.width, !tooWide);
            last.length = cut.length;
            last.width = cut.size.width;
            last.height = cut.size.height;
            last.ellipsis = true;
        }
    }
    // Centred on the rectangle's middle; lines wholly above or below it are
    // not drawn.
    double total = 0.0;
    for (size_t i = 0; i < all.size(); ++i) {
        total += (i > 0 ? _lineSpacing : 0.0) + all[i].height;
    }
    double top = (size.height - total) / 2;
    for (ShownLine& line : all) {
        line.top = top;
        top += line.height + _lineSpacing;
        if (line.top + line.height > 0.0 && line.top < size.height) {
            shown.lines.push_back(line);
        }
    }
    return shown;
}

std::vector<std::string> Label::shownLines() const
{
    const ShownText shown = shownText(drawnTextRect().size);
    std::vector<std::string> texts;
    texts.reserve(shown.lines.size());
    for (const ShownLine& line : shown.lines) {
        texts.push_back(shown.textOf(line));
    }
    return texts;
}

Size Label::intrinsicContentSize() const
{
    // A wrapping label is as high as its text at the width it was given
    // (or laid out at): the layout solves widths before heights.
    double width = std::numeric_limits<double>::infinity();
    if (_numberOfLines != 1) {
        if (_preferredMaxLayoutWidth > 0) {
            width = _preferredMaxLayoutWidth;
        } else if (frame().size.width > 0) {
            width = textRect(Rect{{}, frame().size}).size.width;
        }
    }
    const Size text = textSize(width);
    const Size insets{frame().size.width - textRect(Rect{{}, frame().size}).size.width, 0.0};
    return Size{text.width + insets.width, text.height};
}

} // namespace plat::ui
