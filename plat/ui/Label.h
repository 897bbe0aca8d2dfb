// A read-only text: one font, colour and alignment for the whole, with
// optional runs that colour or underline parts of it, on one line or
// wrapped over several. It takes no touches unless told to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plat/ui/TextHolder.h"
#include "plat/ui/View.h"

namespace plat::ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// Part of a text drawn differently: bytes [location, location + length) of
// the UTF-8 text.
struct TextRun {
    size_t location = 0;
    size_t length = 0;
    std::optional<Color> color;
    bool underline = false;
    std::optional<Font> font;
};

class Label : public TextHolder<View> {
public:
    Label();

    // Drops the runs.
    void setText(std::string text);
    const std::vector<TextRun>& runs() const { return _runs; }
    // Runs reaching past the text are cut at its end.
    void setAttributedText(std::string text, std::vector<TextRun> runs);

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

    // The text's box within the width (unbounded when not positive).
    Size textSize(double maxWidth) const;
    // Where the text is drawn in the label's bounds.
    Rect drawnTextRect() const { return textRect(bounds()); }

    Size intrinsicContentSize() const override;
    std::vector<std::string> texts() const override { return {_text}; }

protected:
    // The part of the bounds the text is drawn in; the whole by default.
    virtual Rect textRect(const Rect& bounds) const { return bounds; }

private:
    std::vector<TextRun> _runs;
    TextAlignment _alignment = TextAlignment::Natural;
    int _numberOfLines = 1;
    double _lineSpacing = 0.0;
    double _preferredMaxLayoutWidth = 0.0;
};

} // namespace plat::ui
