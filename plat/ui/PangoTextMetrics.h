// Text measured with the fonts that the renderer draws with (fontconfig and
// FreeType through Pango), so a layout measures what is drawn. The faces
// are named ones, one a script, so a text measures the same on every
// machine that has them, whatever other fonts it has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plat/ui/TextMetrics.h"

namespace plat::ui {

class PangoTextMetrics : public TextMetrics {
public:
    PangoTextMetrics();
    ~PangoTextMetrics() override;
    // The process's one instance, made on first use.
    static const PangoTextMetrics& shared();
    // The families of the faces that draw the text, in the order they
    // first draw a part of it.
    std::vector<std::string> familiesDrawing(const std::string& text, const Font& font) const;

protected:
    Size measureText(const std::string& text, const Font& font) const override;
    Size measureSpanned(const std::string& text, const Font& font, const std::vector<FontSpan>& spans) const override;
    Size measureChosen(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                       const FaceChoice& faces) const override;
    // Laid out as the renderer draws it (detail::layOutLine).
    Size measureLaidLine(const TextLayout& layout, const TextLine& line) const override;
    // Pango wraps the text at the width, a word wider than the line between
    // characters, in pieces of whole paragraphs (and a long paragraph in
    // parts), so the work grows with the text's length, not its square.
    // White space at a line's end is not part of the line (but for the
    // text's own end, while it fits), and no line of more than one
    // character is wider than the width. A long paragraph is cut into parts
    // only where Pango may break a line in it, so it breaks as Pango breaks
    // it whole.
    std::vector<TextLine> breakLines(const std::string& text, const Font& font, double maxWidth) const override;
    // The same in the spans' fonts, as the renderer draws them: each line
    // as wide and high as what it draws.
    std::vector<TextLine> breakSpannedLines(const std::string& text, const Font& font,
                                            const std::vector<FontSpan>& spans, double maxWidth) const override;

private:
    std::vector<TextLine> wrapLines(const std::string& text, const Font& font, const std::vector<FontSpan>& spans,
                                    double maxWidth) const;

    struct State;
    std::unique_ptr<State> _state;
};

} // namespace plat::ui
