#include "plat/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include <glib.h>
#include <pango/pango.h>

namespace plat::ui {

namespace {

const char kLabelEllipsis[] = "\xe2\x80\xa6";

// The runs' fonts as spans of the text.
std::vector<FontSpan> labelFontSpans(const std::vector<TextRun>& runs)
{
    std::vector<FontSpan> spans;
    for (const TextRun& run : runs) {
        if (run.font) {
            spans.push_back(FontSpan{run.location, run.length, *run.font});
        }
    }
    return spans;
}

// Where a line may be cut without splitting what a reader sees as one
// character (a letter with its marks, a syllable's vowel sign, a flag, an
// emoji joined with others): the byte offsets in bytes [start, start +
// length) of the text after which Pango's analysis of the line places a
// cursor, shortest first, both ends included. A line that is not valid
// UTF-8 may be cut before any character.
std::vector<size_t> labelCursorPositions(const std::string& text, size_t start, size_t length)
{
    std::vector<size_t> cuts;
    const char* const line = text.data() + start;
    const auto bytes = static_cast<gssize>(length);
    if (length < static_cast<size_t>(G_MAXINT) && g_utf8_validate(line, bytes, nullptr)) {
        const auto characters = static_cast<size_t>(g_utf8_strlen(line, bytes));
        std::vector<PangoLogAttr> attrs(characters + 1);
        pango_get_log_attrs(line, static_cast<int>(bytes), -1, nullptr, attrs.data(), static_cast<int>(attrs.size()));
        const char* at = line;
        for (size_t i = 0; i <= characters; ++i) {
            if (i == 0 || i == characters || attrs[i].is_cursor_position) {
                cuts.push_back(static_cast<size_t>(at - line));
            }
            if (i < characters) {
                at = g_utf8_next_char(at);
            }
        }
    } else {
        for (size_t at = 0; at <= length; ++at) {
            if (at == length || (static_cast<unsigned char>(line[at]) & 0xc0) != 0x80) {
                cuts.push_back(at);
            }
        }
    }
    return cuts;
}

struct LabelCut {
    size_t length = 0; // bytes kept before the ellipsis
    Size size;         // of the kept bytes and the ellipsis
};

// The longest start of bytes [start, start + length) of the laid-out text
// that fits the width with an ellipsis after it (only the ellipsis when
// none does), cut where a cursor may stand and before the spaces that would
// end it. Each start is measured with its ellipsis in the faces the whole
// text chose, as it is drawn. The longest such start is tried first when
// the line may fit; then starts of 1, 2, 4, ... cuts until one is too wide,
// and the gap is halved: a few measures, each of about as much text as
// fits.
LabelCut labelCutAtEnd(const TextLayout& laid, size_t start, size_t length, double width, bool wholeMayFit)
{
    const std::string& text = laid.text;
    const std::vector<size_t> cuts = labelCursorPositions(text, start, length); // shortest first
    const TextMetrics& metrics = TextMetrics::current();
    auto measured = [&](size_t index) {
        size_t keep = cuts[index];
        while (keep > 0 && (text[start + keep - 1] == ' ' || text[start + keep - 1] == '\t')) {
            --keep;
        }
        const std::string candidate = text.substr(start, keep) + kLabelEllipsis;
        return LabelCut{keep,
                        metrics.measure(candidate, laid.font,
                                        spansWithin(laid.spans, start, keep, sizeof kLabelEllipsis - 1), laid.faces)};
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

// Whether any of the lines holds text: empty lines (a text that ends in a
// line feed) are none.
bool labelHoldsText(std::vector<TextLine>::const_iterator from, std::vector<TextLine>::const_iterator to)
{
    return std::any_of(from, to, [](const TextLine& line) { return line.length > 0; });
}

} // namespace

std::string tailCutLine(const std::string& text, const Font& font, double width)
{
    return tailCutLine(text, font, width, {});
}

std::string tailCutLine(const std::string& text, const Font& font, double width, const std::vector<FontSpan>& spans)
{
    if (text.empty()) {
        return text;
    }
    const auto layout = TextMetrics::current().layOut(text, font, 0.0, spans);
    const std::vector<TextLine>& lines = layout->lines;
    if (lines.empty()) {
        return std::string();
    }
    const TextLine& first = lines.front();
    const bool tooWide = first.width > width + 0.5;
    if (!tooWide && !labelHoldsText(lines.begin() + 1, lines.end())) {
        return layout->text.substr(first.start, first.length);
    }
    const LabelCut cut = labelCutAtEnd(*layout, first.start, first.length, width, !tooWide);
    return layout->text.substr(first.start, cut.length) + kLabelEllipsis;
}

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
    _fontSpans.clear();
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
    _fontSpans = labelFontSpans(_runs);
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
    return TextMetrics::current().measureWrapped(_text, font(), width, _numberOfLines, _lineSpacing, _fontSpans);
}

ShownText Label::shownText(Size size) const
{
    ShownText shown;
    if (_text.empty()) {
        return shown;
    }
    const bool tail = _lineBreakMode == LineBreakMode::TruncatingTail;
    shown.layout = TextMetrics::current().layOut(_text, font(), _numberOfLines != 1 ? size.width : 0.0, _fontSpans);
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
        if (labelHoldsText(lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end()) || tooWide) {
            const LabelCut cut = labelCutAtEnd(*shown.layout, last.start, last.length, size.width, !tooWide);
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
