// How large a text is when drawn in a font. The installed metrics answer for
// the whole process; until others are installed, a fixed metric answers: each
// character advances half the point size and each line is 1.2 point sizes
// high, so layouts come out the same on every machine.
#pragma once

#include <string>
#include <vector>

#include "plat/Geometry.h"
#include "plat/ui/Font.h"

namespace plat::ui {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The size of the text's box; lines break at "\n".
    virtual Size measure(const std::string& text, const Font& font) const = 0;

    // The text's lines within the width: broken at line feeds, then between
    // words (and between any two ideographs), and inside a word only when it
    // alone is wider. A width that is not positive and finite breaks only at
    // line feeds.
    std::vector<std::string> wrap(const std::string& text, const Font& font, double maxWidth) const;
    // The box of the wrapped text: its widest line, and its lines' heights
    // with the spacing between them. At most maxLines lines unless it is 0.
    Size measureWrapped(const std::string& text, const Font& font, double maxWidth, int maxLines,
                        double lineSpacing) const;

    static const TextMetrics& current();
    // The metrics stay owned by the caller and must outlive their use; null
    // restores the fixed metric.
    static void install(const TextMetrics* metrics);
};

class FixedTextMetrics : public TextMetrics {
public:
    Size measure(const std::string& text, const Font& font) const override;
};

} // namespace plat::ui
