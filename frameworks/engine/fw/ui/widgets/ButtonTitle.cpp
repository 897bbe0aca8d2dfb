// The button's title label with its font choice, and the extend nodes.
#include "base/NumberCast.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/LabelFont.h"

namespace fw::ui {

namespace {

// In front of the images at -2 and behind the second extend node at 0.
constexpr int kTitleZOrder = -1;
constexpr int kExtendZOrder = -3;
constexpr int kExtend2ZOrder = 0;
constexpr int kChildTag = -1;

static_assert(static_cast<int32_t>(Button::TitleFontType::SystemFont) == static_cast<int32_t>(LabelFontType::SYSTEM) &&
                  static_cast<int32_t>(Button::TitleFontType::TrueTypeFile) ==
                      static_cast<int32_t>(LabelFontType::TTF) &&
                  static_cast<int32_t>(Button::TitleFontType::BitmapFontFile) ==
                      static_cast<int32_t>(LabelFontType::BMFONT),
              "the title font kinds are numbered as the kinds the button keeps");

// The extend node in the slot, made on first need at the Z order given; its
// opacity reaches what scripts put in it.
Node* ensureExtendNode(ProtectedNode* button, Node*& slot, int zOrder)
{
    // The slot refers to the button's own member, so a node made here is found again on the next
    // call and not made twice.
    if (!slot) {
        slot = Node::create();
        if (slot) {
            slot->setCascadeOpacityEnabled(true);
            button->addProtectedChild(slot, zOrder, kChildTag);
        }
    }
    return slot;
}

} // namespace

void Button::ensureTitleLabel()
{
    if (_titleLabel) {
        return;
    }
    // The new label belongs to the node tree. _titleLabelHeld stays false, so neither the
    // destructor nor setTitleLabel releases it.
    _titleLabel = Label::create();
    if (!_titleLabel) {
        return;
    }
    _titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleLabel, kTitleZOrder, kChildTag);
}

void Button::centreTitle()
{
    if (_titleLabel) {
        _titleLabel->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    }
}

void Button::setTitleText(const std::string& text)
{
    // An empty text for a button without a title ends here, so no label is made for it.
    if (text == getTitleText()) {
        return;
    }
    ensureTitleLabel();
    if (!_titleLabel) {
        return;
    }
    _titleLabel->setString(text);
    // Applies the kept size to the label, which may have been made just now. For a bitmap font
    // this call returns before it refreshes the button's size, so the refresh below is still
    // needed.
    setTitleFontSize(static_cast<float>(_titleFontSize));
    refreshContentSize();
    centreTitle();
}

std::string Button::getTitleText() const
{
    return _titleLabel ? _titleLabel->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color)
{
    ensureTitleLabel();
    if (_titleLabel) {
        _titleLabel->setTextColor(Color4B(color, 255));
    }
}

Color3B Button::getTitleColor() const
{
    if (!_titleLabel) {
        return Color3B::WHITE;
    }
    const Color4B& color = _titleLabel->getTextColor();
    return Color3B(color.r, color.g, color.b);
}

void Button::setTitleFontSize(float size)
{
    ensureTitleLabel();
    // Stored before the label is checked, so the size is kept even when no label could be made.
    _titleFontSize = saturatingCast<int>(size);
    if (!_titleLabel) {
        return;
    }
    applyLabelFontSize(_titleLabel, static_cast<float>(_titleFontSize), _titleFontType);
    // A bitmap font draws at its own size.
    if (_titleFontType == LabelFontType::BMFONT) {
        return;
    }
    refreshContentSize();
}

void Button::setTitleFontName(const std::string& name)
{
    ensureTitleLabel();
    if (_titleLabel) {
        // The font kind that comes back is kept, because setTitleFontSize and getTitleFontName
        // both work by it.
        _titleFontType = applyTitleFontName(_titleLabel, name, static_cast<float>(_titleFontSize), _titleFontType);
    }
    _titleFontName = name;
    refreshContentSize();
}

std::string Button::getTitleFontName() const
{
    // Without a label the answer is the last name asked for; with one, it is read from the label
    // itself.
    if (!_titleLabel) {
        return _titleFontName;
    }
    return labelFontName(_titleLabel, _titleFontType);
}

void Button::setTitleAlignment(TextHAlignment hAlignment)
{
    ensureTitleLabel();
    if (_titleLabel) {
        _titleLabel->setAlignment(hAlignment, _titleLabel->getVerticalAlignment());
    }
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    ensureTitleLabel();
    if (_titleLabel) {
        _titleLabel->setAlignment(hAlignment, vAlignment);
    }
}

void Button::setTitleLabel(Label* label)
{
    if (label == _titleLabel) {
        return;
    }
    // The old label and its flag are saved first, as both members are overwritten before the old
    // label is dealt with.
    Label* previous = _titleLabel;
    const bool previousHeld = _titleLabelHeld;
    _titleLabel = nullptr;
    _titleLabelHeld = false;
    if (label) {
        // This reference keeps the label alive even if the node tree lets it go. The destructor or
        // the next change of title gives it up.
        label->retain();
        _titleLabel = label;
        _titleLabelHeld = true;
        addProtectedChild(label, kTitleZOrder, kChildTag);
        centreTitle();
    } else if (previous) {
        // No title any more: the old one goes from the button too.
        removeProtectedChild(previous, true);
    }
    // A replaced title stays among the children as it was.
    if (previousHeld) {
        // Comes after the removal, since this may be the last reference to the label. The held
        // flag is set only together with a label, so previous is not null here.
        previous->release();
    }
}

Node* Button::getExtendNode()
{
    return ensureExtendNode(this, _extendNode, kExtendZOrder);
}

Node* Button::getExtendNode2()
{
    return ensureExtendNode(this, _extendNode2, kExtend2ZOrder);
}

} // namespace fw::ui
