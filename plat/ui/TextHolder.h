// What the views that show one text in one font and colour keep alike
// (labels, text fields and text views): the text, its font and its colour.
// A new text or font changes the view's natural size and so asks for a new
// layout; a new colour only changes the pixels.
#pragma once

#include <string>
#include <utility>

#include "plat/ui/View.h"

namespace plat::ui {

template <class ViewBase>
class TextHolder : public ViewBase {
public:
    const std::string& text() const { return _text; }
    const Font& font() const { return _font; }
    void setFont(const Font& font)
    {
        _font = font;
        this->invalidateIntrinsicContentSize();
    }
    const Color& textColor() const { return _textColor; }
    void setTextColor(const Color& color) { _textColor = color; }

protected:
    explicit TextHolder(double fontSize) : _font(Font::system(fontSize)) {}

    // What each kind's setText does after its own bookkeeping.
    void replaceText(std::string text)
    {
        _text = std::move(text);
        this->invalidateIntrinsicContentSize();
    }

    // Open to the editing views, which type into it and delete from it.
    std::string _text;

private:
    Font _font;
    Color _textColor = Color::black();
};

} // namespace plat::ui
