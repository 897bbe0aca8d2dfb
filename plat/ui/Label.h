// A read-only text: one font, colour and alignment for the whole, with
// optional runs that colour, underline or set the font of parts of it, on
// one line or wrapped over several. It takes no touches unless told to.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/ui/TextHolder.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/View.h"

namespace plat::ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// What a label does with a text it has no room for.
enum class LineBreakMode {
    // Every line is drawn, centred on the label's middle, and clipped at
    // its edges.
    Clip,
    // The first lines that fit are drawn (at least one). The last of them
    // holds the rest of its paragraph, as one line; when text is left over
    // (empty lines are none) or that line is wider than the label, it is
    // cut at its end, where it and an ellipsis fill the width. The cut
    // falls between the characters a reader sees (Graphemes.h), never
    // inside one made of several code points. A label cuts so unless told
    // otherwise.
    TruncatingTail,
    // As TruncatingTail, but the rest of the last line's paragraph, when it
    // is wider than the label, is cut in its middle: its start and its end
    // show, about as wide as each other, around one ellipsis (an address
    // keeps its domain). A paragraph that fits shows whole, followed by an
    // ellipsis when text is left over after it.
    TruncatingMiddle,
};

// A line as a label draws it: bytes [start, start + length) of its laid-out
// text, then an ellipsis when the line is cut, and, after the ellipsis of a
// line cut in its middle, bytes [tailStart, tailStart + tailLength); its
// top (in the text's rectangle) and its box, ellipsis included; and the
// direction it is measured and drawn in, cut or not: its paragraph's, as
// the layout's line gives it. A line the label cut holds what it cut as
// ShownText::cutLine gives it.
struct ShownLine {
    size_t start = 0;
    size_t length = 0;
    bool ellipsis = false;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    size_t tailStart = 0;
    size_t tailLength = 0;
    TextDirection direction = TextDirection::Natural;
    std::shared_ptr<const TextLayout> cut;
};

// What a label draws of its text in a rectangle: the lines, top first, that
// reach into it.
struct ShownText {
    std::shared_ptr<const TextLayout> layout;
    std::vector<ShownLine> lines;

    // One of the lines' text as drawn, with its ellipsis.
    std::string textOf(const ShownLine& line) const;
    // A cut line (one with an ellipsis) as it is measured and drawn on its
    // own, all of its text one line in the line's direction: its text, the
    // layout's font, the spans of its fonts (the ellipsis in the font of
    // the character before it) and the faces the whole text chose; it holds
    // no lines. The line's own when it holds one, else made.
    std::shared_ptr<const TextLayout> cutLine(const ShownLine& line) const;
};

// The first line of a text as a one-line view shows it in the width: the
// line itself when it fits and no text follows it, else its start cut as a
// label cuts its tail, with an ellipsis (in the font of the character
// before it). Spans of the text may be in fonts of their own. The line's
// top is 0.
ShownText tailCutText(const std::string& text, const Font& font, double width, const std::vector<FontSpan>& spans = {});
// Its text.
std::string tailCutLine(const std::string& text, const Font& font, double width);
std::string tailCutLine(const std::string& text, const Font& font, double width, const std::vector<FontSpan>& spans);

// Part of a text drawn differently: bytes [location, location + length) of
// the UTF-8 text.
struct TextRun {
    size_t location = 0;
    size_t length = 0;
    std::optional<Color> color;
    bool underline = false;
    std::optional<Font> font;
};

// A label measures, breaks, cuts and draws its text in one set of fonts: its
// own, and its runs' where they set one.
class Label : public TextHolder<View> {
public:
    Label();

    // Drops the runs.
    void setText(std::string text);
    const std::vector<TextRun>& runs() const { return _runs; }
    // Runs reaching past the text are cut at its end.
    void setAttributedText(std::string text, std::vector<TextRun> runs);
    // The parts of the text in the runs' fonts.
    const std::vector<FontSpan>& fontSpans() const { return _fontSpans; }

    TextAlignment textAlignment() const { return _alignment; }
    void setTextAlignment(TextAlignment alignment) { _alignment = alignment; }
    // 0 for as many as the text needs.
    int numberOfLines() const { return _numberOfLines; }
    void setNumberOfLines(int lines);
    // Extra space between lines.
    double lineSpacing() const { return _lineSpacing; }
    void setLineSpacing(double spacing);
    // The width a wrapping label breaks its lines at before it is laid out;
    // 0 uses its width.
    double preferredMaxLayoutWidth() const { return _preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width);
    LineBreakMode lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { _lineBreakMode = mode; }

    // The text's box within the width (unbounded when not positive).
    Size textSize(double maxWidth) const;
    // Where the text is drawn in the label's bounds.
    Rect drawnTextRect() const { return textRect(bounds()); }
    // What is drawn in a text rectangle of the size. The label keeps it
    // while its text, runs, font, line count, line spacing and mode, the
    // size, the installed metrics (none installed since,
    // TextMetrics::generation) and the text bound stay the same, so a
    // label drawn frame after frame breaks and cuts its text once. The
    // reference holds until a later call finds what is shown anew.
    const ShownText& shownText(Size size) const;
    // The texts of the lines drawn in the label's own text rectangle, with
    // the ellipsis of a cut one.
    std::vector<std::string> shownLines() const;

    Size intrinsicContentSize() const override;
    std::vector<std::string> texts() const override { return {_text}; }

protected:
    // The part of the bounds the text is drawn in; the whole by default.
    virtual Rect textRect(const Rect& bounds) const { return bounds; }

private:
    ShownText findShownText(Size size) const;

    std::vector<TextRun> _runs;
    std::vector<FontSpan> _fontSpans;
    TextAlignment _alignment = TextAlignment::Natural;
    int _numberOfLines = 1;
    double _lineSpacing = 0.0;
    double _preferredMaxLayoutWidth = 0.0;
    LineBreakMode _lineBreakMode = LineBreakMode::TruncatingTail;

    // What shownText found last, and what it found it for besides the
    // text and the runs (whose setters forget it).
    struct KeptShown {
        bool valid = false;
        Size size;
        Font font;
        int numberOfLines = 0;
        double lineSpacing = 0.0;
        LineBreakMode mode = LineBreakMode::Clip;
        uint64_t metricsGeneration = 0;
        size_t maxTextBytes = 0;
        ShownText shown;
    };
    mutable KeptShown _kept;
};

} // namespace plat::ui
