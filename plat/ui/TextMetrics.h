// How large a text is when drawn in a font. The installed metrics answer for
// the whole process; until others are installed, a fixed metric answers: each
// character advances half the point size and each line is 1.2 point sizes
// high, so layouts come out the same on every machine.
//
// A text may come from a server and be of any length, so what is measured,
// laid out and drawn is bounded (maxTextBytes, 16 KB unless set): the rest is
// cut and an ellipsis stands for it. A text is broken into lines in one pass
// and the lines are kept, so a layout and the drawing that follows it, frame
// after frame, break it once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/Geometry.h"
#include "plat/ui/Font.h"

namespace plat::ui {

// The direction a line is laid out and drawn in: Natural takes it from the
// line's own text (its first character of a strong direction).
enum class TextDirection { Natural, LeftToRight, RightToLeft };

// One line of a laid-out text: bytes [start, start + length) of the text
// laid out, without the line feed (or line separator) that ends it or the
// white space that hangs at its end, the line's box, and its direction. A
// line broken from a paragraph keeps the paragraph's direction, as the
// paragraph laid out whole orders its characters: a line of a left-to-right
// paragraph that starts with Arabic still has that word on its left, and is
// as wide drawn as it was measured.
struct TextLine {
    size_t start = 0;
    size_t length = 0;
    double width = 0.0;
    double height = 0.0;
    TextDirection direction = TextDirection::Natural;
};

// Part of a text in a font of its own: bytes [location, location + length)
// of the UTF-8 text; the rest is in the text's font.
struct FontSpan {
    size_t location = 0;
    size_t length = 0;
    Font font;
};

inline bool operator==(const FontSpan& a, const FontSpan& b)
{
    return a.location == b.location && a.length == b.length && a.font == b.font;
}

// The settled spans that fall in bytes [start, start + length) of their
// text, cut to them and moved to start at 0. When extra is not 0, an
// ellipsis of that many bytes follows, in the font of the last byte kept
// (of the first one cut away when none is kept).
std::vector<FontSpan> spansWithin(const std::vector<FontSpan>& spans, size_t start, size_t length, size_t extra = 0);

// What of a text the choice of its faces turns on: whether it holds Hangul
// (its ideographs are then drawn in the Korean faces, which have them too)
// and whether it holds Thai (every line is then as high as a line of the
// font's Latin face). A text is chosen for once, as a whole, and every part
// of it (a line, a line cut short, its ellipsis) is broken, measured and
// drawn with that choice, so a part is as wide drawn as measured.
struct FaceChoice {
    bool hangul = false;
    bool thai = false;

    static FaceChoice of(const char* text, size_t length);
    static FaceChoice of(const std::string& text) { return of(text.data(), text.size()); }
};

inline bool operator==(const FaceChoice& a, const FaceChoice& b)
{
    return a.hangul == b.hangul && a.thai == b.thai;
}

// A change the bounded text (TextMetrics::bounded) makes to the text given:
// at byte `at` of the text given, `removed` bytes of it that are not UTF-8
// give way to U+FFFD, or, none removed, a joiner goes in; what is put in
// is `inserted` bytes long and starts at byte `laidAt` of the bounded
// text.
struct TextChange {
    size_t at = 0;
    size_t removed = 0;
    size_t laidAt = 0;
    size_t inserted = 0;
};

inline bool operator==(const TextChange& a, const TextChange& b)
{
    return a.at == b.at && a.removed == b.removed && a.laidAt == b.laidAt && a.inserted == b.inserted;
}

// A text broken into lines at a width: the (bounded) text the lines point
// into, its font and the spans in fonts of their own (in order, apart, each
// of another font than the text's), the choice of faces the whole text
// made, the lines, and the box of them all without spacing. Where the
// bounded text differs from the text given (TextMetrics::bounded), changes
// holds how, in order.
struct TextLayout {
    std::string text;
    Font font;
    std::vector<FontSpan> spans;
    FaceChoice faces;
    double maxWidth = 0.0;
    std::vector<TextLine> lines;
    std::vector<TextChange> changes;
};

// Where byte `at` of the text given lies in the layout's text (what a
// change puts in goes with what follows it; a byte replaced lies at the end
// of its replacement), at most at its end: for byte ranges given over the
// text, such as a label's runs.
size_t laidOffset(const TextLayout& layout, size_t at);

class TextMetrics {
public:
    TextMetrics() = default;
    virtual ~TextMetrics() = default;
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    // Each call may name spans of the text in fonts of their own: each byte
    // advances in its font, and a line is as high as the tallest font of
    // what it draws (an empty line as its place's font). Where spans
    // overlap, the one that starts last gives the font (of those that start
    // together, the later one).

    // The size of the text's box; lines break at "\n".
    Size measure(const std::string& text, const Font& font) const;
    Size measure(const std::string& text, const Font& font, const std::vector<FontSpan>& spans) const;
    // The same with the faces of another choice than the text's own: a part
    // of a laid-out text (a cut line with its ellipsis) measured as its
    // whole text chose.
    Size measure(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                 const FaceChoice& faces) const;
    // The box of a line of a laid-out text as it is drawn on its own: its
    // bytes (as they are, bounded already) in the layout's fonts, with the
    // faces the whole text chose, in the line's direction. A part made of
    // a laid-out text (a cut line with its ellipsis) is measured so in the
    // direction of the paragraph it came from, as it is drawn.
    Size measureLine(const TextLayout& layout, const TextLine& line) const;

    // The text's lines within the width: broken at line feeds, then between
    // words (and between any two ideographs), and inside a word only when it
    // alone is wider. A width that is not positive and finite breaks only at
    // line feeds. The layout is kept for the next call with the same text,
    // fonts and width.
    std::shared_ptr<const TextLayout> layOut(const std::string& text, const Font& font, double maxWidth) const;
    std::shared_ptr<const TextLayout> layOut(const std::string& text, const Font& font, double maxWidth,
                                             const std::vector<FontSpan>& spans) const;
    // The lines' texts.
    std::vector<std::string> wrap(const std::string& text, const Font& font, double maxWidth) const;
    // The box of the wrapped text: its widest line, and its lines' heights
    // with the spacing between them. At most maxLines lines unless it is 0.
    Size measureWrapped(const std::string& text, const Font& font, double maxWidth, int maxLines,
                        double lineSpacing) const;
    Size measureWrapped(const std::string& text, const Font& font, double maxWidth, int maxLines, double lineSpacing,
                        const std::vector<FontSpan>& spans) const;

    static const TextMetrics& current();
    // The metrics stay owned by the caller and must outlive their use; null
    // restores the fixed metric.
    static void install(const TextMetrics* metrics);
    // How many times metrics were installed. What was measured with the
    // installed metrics holds while this stays the same: other metrics may
    // be installed at the address of the last.
    static uint64_t generation();

    // The most bytes of a text that are measured and drawn (at least 64).
    static constexpr size_t kDefaultMaxTextBytes = 16 * 1024;
    static size_t maxTextBytes();
    static void setMaxTextBytes(size_t bytes);
    // The text as it is measured and drawn: itself, but that each maximal
    // subpart of bytes that are not UTF-8 (the longest start of a
    // well-formed sequence, or a byte that starts none) gives way to one
    // U+FFFD REPLACEMENT CHARACTER, and that after every 30th of a run of
    // more than 30 non-starters (characters of a non-zero canonical
    // combining class, such as combining marks) goes U+034F COMBINING
    // GRAPHEME JOINER, as in the stream-safe form of text, so no cluster
    // costs the shaper more than its runs of 30; and when that is longer
    // than maxTextBytes, cut at a character's start within it with an
    // ellipsis after it (and a log line naming the cut).
    static std::string bounded(const std::string& text);

    // The spans as they are laid out over the text: cut to it, their ends
    // moved off the middle of a character to its end, overlaps resolved,
    // those in the text's own font left out, and in order.
    static std::vector<FontSpan> settledSpans(const std::string& text, const Font& font,
                                              const std::vector<FontSpan>& spans);

protected:
    // What measure and the line breaking ask once the text is bounded.
    virtual Size measureText(const std::string& text, const Font& font) const = 0;
    // The same with settled spans (never none); by default the box of the
    // text's lines broken at line feeds alone.
    virtual Size measureSpanned(const std::string& text, const Font& font, const std::vector<FontSpan>& spans) const;
    // The same with the choice of faces given (the spans settled, perhaps
    // none); by default the choice is not looked at.
    virtual Size measureChosen(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                               const FaceChoice& faces) const;
    // What measureLine asks; by default its bytes measured with the faces
    // given (measureChosen), whatever the direction.
    virtual Size measureLaidLine(const TextLayout& layout, const TextLine& line) const;
    // The lines of a bounded text. By default each word (or ideograph) is
    // measured once and a line is as wide as its words together; a word
    // wider than the width is broken between the characters a reader sees
    // (Graphemes.h), and one character wider than it has a line of its own.
    virtual std::vector<TextLine> breakLines(const std::string& text, const Font& font, double maxWidth) const;
    // The same with settled spans (never none); by default each word's
    // parts in each font are measured in it, and a line is as high as the
    // tallest font of the bytes it holds.
    virtual std::vector<TextLine> breakSpannedLines(const std::string& text, const Font& font,
                                                    const std::vector<FontSpan>& spans, double maxWidth) const;
    // How far bytes [start, start + length) of a text advance on a line (no
    // line feed among them); by default measured.
    virtual double advance(const std::string& text, size_t start, size_t length, const Font& font) const;
    // How high one line is; by default measured.
    virtual double lineHeight(const Font& font) const;

private:
    std::vector<TextLine> breakWords(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                                     double maxWidth) const;

    struct Kept {
        uint64_t hash = 0;
        std::vector<FontSpan> spans; // as asked
        std::shared_ptr<const TextLayout> layout;
    };
    mutable std::mutex _keptMutex;
    mutable std::vector<Kept> _kept; // newest last
};

class FixedTextMetrics : public TextMetrics {
protected:
    Size measureText(const std::string& text, const Font& font) const override;
    double advance(const std::string& text, size_t start, size_t length, const Font& font) const override;
    double lineHeight(const Font& font) const override;
};

} // namespace plat::ui
