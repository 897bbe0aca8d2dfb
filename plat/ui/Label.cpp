#include "plat/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "plat/ui/Graphemes.h"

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

// Where bytes [start, start + length) of the text may be cut (counted from
// start, shortest first, both ends included): between the characters a
// reader sees, never inside one made of several code points.
std::vector<size_t> labelCharacterBounds(const std::string& text, size_t start, size_t length)
{
    std::vector<size_t> cuts;
    characterBoundaries(text.data() + start, length, cuts);
    return cuts;
}

constexpr size_t kLabelEllipsisBytes = sizeof kLabelEllipsis - 1;

bool labelBlank(char c)
{
    return c == ' ' || c == '\t';
}

// How many of the first cut bytes after start a cut keeps before an
// ellipsis: without the blanks that would end them.
size_t labelKeptBefore(const std::string& text, size_t start, size_t cut)
{
    while (cut > 0 && labelBlank(text[start + cut - 1])) {
        --cut;
    }
    return cut;
}

// Bytes [start, start + head) of a laid-out text, an ellipsis, then bytes
// [tailStart, tailStart + tail) (none when tail is 0), as a text of their
// own: the spans moved with their bytes, the ellipsis in the font of the
// last byte of the head (of the first one cut away when it is empty), and
// the faces the whole text chose.
TextLayout labelCutLayout(const TextLayout& laid, size_t start, size_t head, size_t tailStart, size_t tail)
{
    TextLayout cut;
    cut.text.reserve(head + kLabelEllipsisBytes + tail);
    cut.text.append(laid.text, start, head);
    cut.text += kLabelEllipsis;
    cut.text.append(laid.text, tailStart, tail);
    cut.font = laid.font;
    cut.faces = laid.faces;
    if (!laid.spans.empty()) {
        cut.spans = spansWithin(laid.spans, start, head, kLabelEllipsisBytes);
        for (FontSpan span : spansWithin(laid.spans, tailStart, tail)) {
            span.location += head + kLabelEllipsisBytes;
            cut.spans.push_back(std::move(span));
        }
    }
    return cut;
}

// The size of such a cut line as it is drawn: one line in the direction
// given, its paragraph's.
Size labelMeasureCut(const TextLayout& laid, size_t start, size_t head, size_t tailStart, size_t tail,
                     TextDirection direction)
{
    const TextLayout cut = labelCutLayout(laid, start, head, tailStart, tail);
    return TextMetrics::current().measureLine(cut, TextLine{0, cut.text.size(), 0.0, 0.0, direction});
}

bool labelFits(const Size& size, double width)
{
    return size.width <= width + 0.5;
}

// The largest index in [0, limit] that fits (0 is taken to fit), where the
// indices that fit are the first ones: tried 1, 2, 4, ... until one does
// not fit, then the gap halved. Asks fits(index) about twice the logarithm
// of the answer times, each of about as much text as fits, however long the
// line.
template <class Fits>
size_t labelLongest(size_t limit, Fits&& fits)
{
    size_t fitting = 0;
    size_t tooWide = limit + 1;
    for (size_t probe = 1; probe < tooWide; probe *= 2) {
        if (!fits(probe)) {
            tooWide = probe;
            break;
        }
        fitting = probe;
    }
    while (tooWide - fitting > 1) {
        const size_t middle = fitting + (tooWide - fitting) / 2;
        if (fits(middle)) {
            fitting = middle;
        } else {
            tooWide = middle;
        }
    }
    return fitting;
}

struct LabelCut {
    size_t length = 0; // bytes kept before the ellipsis
    Size size;         // of the kept bytes and the ellipsis
};

// The longest start of bytes [start, start + length) of the laid-out text
// that fits the width with an ellipsis after it (only the ellipsis when
// none does), in the direction given, cut between characters and before
// the spaces that would end it. The whole is tried first when it may fit;
// otherwise it is too wide already (a line wider than the width, or the
// rest of a paragraph wrapped over several lines at it) and is not
// measured again, which for a line of one long character would measure
// all of it. Then the starts as labelLongest tries them: a few measures,
// each of about as much text as fits.
LabelCut labelCutAtEnd(const TextLayout& laid, size_t start, size_t length, double width, bool wholeMayFit,
                       TextDirection direction)
{
    const std::vector<size_t> cuts = labelCharacterBounds(laid.text, start, length); // shortest first
    auto measured = [&](size_t index) {
        const size_t keep = labelKeptBefore(laid.text, start, cuts[index]);
        return LabelCut{keep, labelMeasureCut(laid, start, keep, 0, 0, direction)};
    };
    size_t limit = cuts.size() - 1;
    if (wholeMayFit) {
        // An empty line keeps its ellipsis whatever its width.
        const LabelCut whole = measured(limit);
        if (labelFits(whole.size, width) || limit == 0) {
            return whole;
        }
    }
    if (limit > 0) {
        --limit;
    }
    LabelCut best; // the longest measured that fits
    bool measuredBest = false;
    const size_t index = labelLongest(limit, [&](size_t i) {
        const LabelCut cut = measured(i);
        if (!labelFits(cut.size, width)) {
            return false;
        }
        if (!measuredBest || cut.length >= best.length) {
            best = cut;
            measuredBest = true;
        }
        return true;
    });
    return index > 0 && measuredBest ? best : measured(0);
}

struct LabelMiddleCut {
    size_t head = 0;      // bytes kept before the ellipsis
    size_t tailStart = 0; // where the bytes kept after it start
    size_t tail = 0;      // how many
    Size size;            // of the three
};

// Bytes [start, start + length) of the laid-out text, too wide for the
// width, cut in their middle (measured in the direction given): a start
// and an end of them around an ellipsis, both cut between characters,
// without the spaces that would end the start or begin the end. The start
// is the longest that takes, with the ellipsis, no more than half the
// width and half the ellipsis; the end then the longest that fits the
// rest, so the two are about as wide as each other. Each is found as labelCutAtEnd finds its
// cut: a few measures, however long the line, never of all of it.
LabelMiddleCut labelCutInMiddle(const TextLayout& laid, size_t start, size_t length, double width,
                                TextDirection direction)
{
    const std::vector<size_t> cuts = labelCharacterBounds(laid.text, start, length); // shortest first
    const size_t characters = cuts.size() - 1;
    if (characters == 0) {
        return LabelMiddleCut{0, start, 0, labelMeasureCut(laid, start, 0, 0, 0, direction)};
    }
    // The end that keeps the last count characters.
    auto tailFrom = [&](size_t count) {
        size_t from = cuts[characters - count];
        while (from < length && labelBlank(laid.text[start + from])) {
            ++from;
        }
        return from;
    };
    auto measured = [&](size_t headIndex, size_t tailCount) {
        const size_t head = labelKeptBefore(laid.text, start, cuts[headIndex]);
        const size_t from = tailCount > 0 ? tailFrom(tailCount) : length;
        return LabelMiddleCut{head, start + from, length - from,
                              labelMeasureCut(laid, start, head, start + from, length - from, direction)};
    };
    LabelMiddleCut best = measured(0, 0); // the ellipsis alone
    const double half = (width + best.size.width) / 2;
    // At least one character is left out between the two.
    const size_t headIndex = labelLongest(characters - 1, [&](size_t i) {
        const LabelMiddleCut cut = measured(i, 0);
        if (!labelFits(cut.size, half)) {
            return false;
        }
        if (cut.head >= best.head) {
            best = cut;
        }
        return true;
    });
    const LabelMiddleCut head = best;
    const size_t tailCount = labelLongest(characters - 1 - headIndex, [&](size_t n) {
        const LabelMiddleCut cut = measured(headIndex, n);
        if (!labelFits(cut.size, width)) {
            return false;
        }
        if (cut.tail >= best.tail) {
            best = cut;
        }
        return true;
    });
    return tailCount > 0 ? best : head;
}

// Whether the bytes between two lines of a layout end a line that no wrap
// ended: a line feed, a carriage return, a form feed, a vertical tab,
// U+0085, U+2028 or U+2029 (anything else there is white space hanging at
// the first line's end).
bool labelEndsLineBetween(const std::string& text, size_t from, size_t to)
{
    for (size_t at = from; at < to; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            return true;
        }
        if (c == 0xc2 && at + 1 < to && static_cast<unsigned char>(text[at + 1]) == 0x85) {
            return true;
        }
        if (c == 0xe2 && at + 2 < to && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[at + 2]) == 0xa8 || static_cast<unsigned char>(text[at + 2]) == 0xa9)) {
            return true;
        }
    }
    return false;
}

// The last of the lines that go on with the paragraph of the line at the
// index: wrapped from it, with nothing but hanging white space between.
size_t labelParagraphsLastLine(const TextLayout& laid, size_t index)
{
    const std::vector<TextLine>& lines = laid.lines;
    while (index + 1 < lines.size()) {
        const size_t end = lines[index].start + lines[index].length;
        const size_t next = lines[index + 1].start;
        if (next < end || labelEndsLineBetween(laid.text, end, next)) {
            break;
        }
        ++index;
    }
    return index;
}

// Whether any of the lines holds text: empty lines (a text that ends in a
// line feed) are none.
bool labelHoldsText(std::vector<TextLine>::const_iterator from, std::vector<TextLine>::const_iterator to)
{
    return std::any_of(from, to, [](const TextLine& line) { return line.length > 0; });
}

// A laid-out line as it is shown uncut.
ShownLine labelShownLine(const TextLine& line)
{
    ShownLine shown;
    shown.start = line.start;
    shown.length = line.length;
    shown.width = line.width;
    shown.height = line.height;
    shown.direction = line.direction;
    return shown;
}

// Cuts the line, the last a label shows of its laid-out text (the one at
// the index), as the mode says: it holds the rest of its paragraph, and,
// when text is left over or it is too wide, it is cut at its end or in its
// middle, in its paragraph's direction.
void labelCutLastLine(const TextLayout& laid, size_t index, ShownLine& last, double width, LineBreakMode mode)
{
    const size_t lastOfParagraph = labelParagraphsLastLine(laid, index);
    const TextLine& paragraphEnd = laid.lines[lastOfParagraph];
    const size_t rest = paragraphEnd.start + paragraphEnd.length - last.start;
    const bool longer = rest > last.length;
    const bool tooWide = last.width > width + 0.5;
    const auto after = laid.lines.begin() + static_cast<std::ptrdiff_t>(lastOfParagraph + 1);
    if (!longer && !tooWide && !labelHoldsText(after, laid.lines.end())) {
        return;
    }
    last.ellipsis = true;
    if (mode == LineBreakMode::TruncatingMiddle && (longer || tooWide)) {
        const LabelMiddleCut cut = labelCutInMiddle(laid, last.start, rest, width, last.direction);
        last.length = cut.head;
        last.tailStart = cut.tailStart;
        last.tailLength = cut.tail;
        last.width = cut.size.width;
        last.height = cut.size.height;
    } else {
        const LabelCut cut = labelCutAtEnd(laid, last.start, rest, width, !longer && !tooWide, last.direction);
        last.length = cut.length;
        last.width = cut.size.width;
        last.height = cut.size.height;
    }
    last.cut = std::make_shared<const TextLayout>(
        labelCutLayout(laid, last.start, last.length, last.tailStart, last.tailLength));
}

} // namespace

ShownText tailCutText(const std::string& text, const Font& font, double width, const std::vector<FontSpan>& spans)
{
    ShownText shown;
    if (text.empty()) {
        return shown;
    }
    shown.layout = TextMetrics::current().layOut(text, font, 0.0, spans);
    const std::vector<TextLine>& lines = shown.layout->lines;
    if (lines.empty()) {
        return shown;
    }
    ShownLine line = labelShownLine(lines.front());
    labelCutLastLine(*shown.layout, 0, line, width, LineBreakMode::TruncatingTail);
    shown.lines.push_back(line);
    return shown;
}

std::string tailCutLine(const std::string& text, const Font& font, double width)
{
    return tailCutLine(text, font, width, {});
}

std::string tailCutLine(const std::string& text, const Font& font, double width, const std::vector<FontSpan>& spans)
{
    const ShownText shown = tailCutText(text, font, width, spans);
    return shown.lines.empty() ? std::string() : shown.textOf(shown.lines.front());
}

std::string ShownText::textOf(const ShownLine& line) const
{
    if (!layout) {
        return std::string();
    }
    if (line.ellipsis) {
        return cutLine(line)->text;
    }
    return layout->text.substr(line.start, line.length);
}

std::shared_ptr<const TextLayout> ShownText::cutLine(const ShownLine& line) const
{
    if (line.cut) {
        return line.cut;
    }
    if (!layout) {
        return std::make_shared<const TextLayout>();
    }
    return std::make_shared<const TextLayout>(
        labelCutLayout(*layout, line.start, line.length, line.tailStart, line.tailLength));
}

Label::Label() : TextHolder(17.0)
{
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    _runs.clear();
    _fontSpans.clear();
    _kept.valid = false;
    replaceText(std::move(text));
}

void Label::setAttributedText(std::string text, std::vector<TextRun> runs)
{
    _kept.valid = false;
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

const ShownText& Label::shownText(Size size) const
{
    // Read before the text is cut: metrics installed while it is cut have
    // it cut again.
    const uint64_t metricsGeneration = TextMetrics::generation();
    const size_t maxTextBytes = TextMetrics::maxTextBytes();
    if (_kept.valid && _kept.size == size && _kept.font == font() && _kept.numberOfLines == _numberOfLines &&
        _kept.lineSpacing == _lineSpacing && _kept.mode == _lineBreakMode &&
        _kept.metricsGeneration == metricsGeneration && _kept.maxTextBytes == maxTextBytes) {
        return _kept.shown;
    }
    _kept.shown = findShownText(size);
    _kept.valid = true;
    _kept.size = size;
    _kept.font = font();
    _kept.numberOfLines = _numberOfLines;
    _kept.lineSpacing = _lineSpacing;
    _kept.mode = _lineBreakMode;
    _kept.metricsGeneration = metricsGeneration;
    _kept.maxTextBytes = maxTextBytes;
    return _kept.shown;
}

ShownText Label::findShownText(Size size) const
{
    ShownText shown;
    if (_text.empty()) {
        return shown;
    }
    const bool cuts = _lineBreakMode != LineBreakMode::Clip;
    shown.layout = TextMetrics::current().layOut(_text, font(), _numberOfLines != 1 ? size.width : 0.0, _fontSpans);
    const std::vector<TextLine>& lines = shown.layout->lines;
    size_t count = lines.size();
    if (_numberOfLines > 0) {
        count = std::min(count, static_cast<size_t>(_numberOfLines));
    }
    if (cuts) {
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
        all.push_back(labelShownLine(lines[i]));
    }
    if (cuts && count > 0) {
        labelCutLastLine(*shown.layout, count - 1, all.back(), size.width, _lineBreakMode);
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
    const ShownText& shown = shownText(drawnTextRect().size);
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
