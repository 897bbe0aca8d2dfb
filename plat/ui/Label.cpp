#include "plat/ui/Label.h"

#include <cmath>
#include <limits>

#include "plat/ui/TextMetrics.h"

namespace plat::ui {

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
