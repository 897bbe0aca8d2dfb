/*
 * Keeps titles, runs, colours and pictures in maps keyed by exact state bits, and picks what to
 * show by looking up the current state with fallbacks. Title and colour setters change their map
 * first and then call stateChanged, which puts the resolved text and colour into the title label;
 * a state change in Control reaches the same hook. Pictures are looked up afresh on each read, so
 * their setters only invalidate the intrinsic size. intrinsicContentSize measures the label rather
 * than the maps, so it relies on stateChanged having run after the last title change.
 */
#include "plat/ui/Button.h"

#include <algorithm>

namespace plat::ui {

namespace {

template <class T>
void store(std::map<unsigned, T>& values, std::optional<T> value, unsigned state)
{
    if (value) {
        values[state] = std::move(*value);
    } else {
        // Erasing, rather than keeping an empty value, is what lets lookup fall through to another
        // state. An empty string is still a value and stops the fallback.
        values.erase(state);
    }
}

// The value set for exactly this state, or none.
template <class T>
const T* exactly(const std::map<unsigned, T>& values, unsigned state)
{
    auto it = values.find(state);
    // The pointer leads into the map node, so it stays good while other states are added or
    // removed, but not once this state's entry is erased.
    return it == values.end() ? nullptr : &it->second;
}

} // namespace

Button::Button(ButtonType type) : _type(type), _titleLabel(std::make_shared<Label>())
{
    _titleLabel->setFont(Font::system(15.0));
    _titleLabel->setTextAlignment(TextAlignment::Center);
    // The system button's titles are tinted blue; custom ones start white.
    _titleColors[ControlState::Normal] =
        type == ButtonType::System ? Color{0.0, 122.0 / 255, 1.0, 1.0} : Color::white();
}

// Tries the full combination of bits first, then Selected, then Disabled, then Normal. A selected
// and disabled button has state 4 | 2 = 6, so it tries 6, 4, 2 and 0; one that is only highlighted
// tries 1 and then 0. The result is null when none of these has a value.
template <class T>
const T* Button::lookup(const std::map<unsigned, T>& values) const
{
    const unsigned s = state();
    if (const T* value = exactly(values, s)) {
        return value;
    }
    if ((s & ControlState::Selected) != 0) {
        if (const T* value = exactly(values, ControlState::Selected)) {
            return value;
        }
    }
    if ((s & ControlState::Disabled) != 0) {
        if (const T* value = exactly(values, ControlState::Disabled)) {
            return value;
        }
    }
    return exactly(values, ControlState::Normal);
}

void Button::setTitle(std::optional<std::string> title, unsigned state)
{
    // Runs left from an earlier styled title would otherwise be applied to the new plain text.
    _titleRuns.erase(state);
    store(_titles, std::move(title), state);
    stateChanged();
}

void Button::setAttributedTitle(std::optional<std::string> title, std::vector<TextRun> runs, unsigned state)
{
    if (title) {
        _titleRuns[state] = std::move(runs);
    } else {
        _titleRuns.erase(state);
    }
    // Title and runs are both in place before stateChanged, which reads the two together.
    store(_titles, std::move(title), state);
    stateChanged();
}

const std::vector<TextRun>* Button::currentTitleRuns() const
{
    // The runs belong to whichever state's title is shown.
    const std::string* shown = lookup(_titles);
    for (const auto& [state, runs] : _titleRuns) {
        auto it = _titles.find(state);
        // Compares addresses, not text: two states may hold equal strings, and only the entry that
        // lookup chose may supply the runs. With no title to show, the pointer is null and nothing
        // matches.
        if (it != _titles.end() && &it->second == shown) {
            return &runs;
        }
    }
    return nullptr;
}

const std::string* Button::title(unsigned state) const
{
    return exactly(_titles, state);
}

std::string Button::currentTitle() const
{
    const std::string* t = lookup(_titles);
    return t ? *t : std::string();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state)
{
    store(_titleColors, color, state);
    stateChanged();
}

Color Button::currentTitleColor() const
{
    const Color* c = lookup(_titleColors);
    // White is reached only when the normal colour set by the constructor has been removed and no
    // other fallback has one.
    return c ? *c : Color::white();
}

void Button::setBackgroundImage(std::optional<Image> image, unsigned state)
{
    store(_backgrounds, std::move(image), state);
    invalidateIntrinsicContentSize();
}

const Image* Button::backgroundImage(unsigned state) const
{
    return exactly(_backgrounds, state);
}

const Image* Button::currentBackgroundImage() const
{
    return lookup(_backgrounds);
}

void Button::setImage(std::optional<Image> image, unsigned state)
{
    store(_images, std::move(image), state);
    invalidateIntrinsicContentSize();
}

const Image* Button::image(unsigned state) const
{
    return exactly(_images, state);
}

const Image* Button::currentImage() const
{
    return lookup(_images);
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    _contentInsets = insets;
    invalidateIntrinsicContentSize();
}

void Button::stateChanged()
{
    if (const std::vector<TextRun>* runs = currentTitleRuns()) {
        // A styled title carries its own colours: what its runs leave
        // uncoloured is drawn in a styled text's default colour, black, not
        // in the plain titles' colour (white on a custom button would hide
        // it on a light picture).
        _titleLabel->setAttributedText(currentTitle(), *runs);
        _titleLabel->setTextColor(Color::black());
    } else {
        _titleLabel->setText(currentTitle());
        _titleLabel->setTextColor(currentTitleColor());
    }
    invalidateIntrinsicContentSize();
}

Rect Button::imageRect() const
{
    const Image* picture = currentImage();
    if (picture == nullptr) {
        return Rect{};
    }
    const Size size = picture->size();
    const Rect b = bounds();
    const double left = b.origin.x + _contentInsets.left + _imageInsets.left;
    const double top = b.origin.y + _contentInsets.top + _imageInsets.top;
    // The space left can be negative when the insets exceed the bounds; the clamping below then
    // gives an empty size.
    const double width =
        b.size.width - _contentInsets.left - _contentInsets.right - _imageInsets.left - _imageInsets.right;
    const double height =
        b.size.height - _contentInsets.top - _contentInsets.bottom - _imageInsets.top - _imageInsets.bottom;
    // Centred in the space left, shrunk to fit it.
    const double w = std::max(0.0, std::min(size.width, width));
    // Width and height are limited separately. In bounds of 100 x 40 without insets, a 20 x 60
    // picture becomes 20 x 40 at (40, 0).
    const double h = std::max(0.0, std::min(size.height, height));
    return Rect{{left + (width - w) / 2, top + (height - h) / 2}, {w, h}};
}

// Picture and title count as lying side by side: widths add up, the larger height wins. A 20 x 20
// picture, a 50 x 18 title and content insets of 5 on each side give 80 x 30.
Size Button::intrinsicContentSize() const
{
    Size content;
    if (const Image* picture = currentImage()) {
        content = picture->size();
    }
    const std::string title = currentTitle();
    if (!title.empty()) {
        const Size text = _titleLabel->textSize(0.0);
        content.width += text.width;
        content.height = std::max(content.height, text.height);
    }
    content.width += _contentInsets.left + _contentInsets.right;
    content.height += _contentInsets.top + _contentInsets.bottom;
    // The background sets a minimum and is compared after the insets are added, so they do not
    // enlarge it: 80 x 30 over a 100 x 25 background gives 100 x 30.
    if (const Image* background = currentBackgroundImage()) {
        content.width = std::max(content.width, background->size().width);
        content.height = std::max(content.height, background->size().height);
    }
    return content;
}

std::vector<std::string> Button::texts() const
{
    return {currentTitle()};
}

} // namespace plat::ui
