/*
 * Edits a multi-line text in which typed text goes in, and deleted characters come off, at the end
 * only. Both paths ask the delegate first, then change the text, invalidate the intrinsic size and
 * report the change, so the delegate hears of it when the text already holds it. Being first
 * responder is what counts as editing.
 */
#include "plat/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "plat/Text.h"
#include "plat/ui/TextMetrics.h"

namespace plat::ui {

TextView::TextView() : TextHolder(12.0)
{
}

void TextView::setText(std::string text)
{
    replaceText(std::move(text));
}

void TextView::setEditable(bool editable)
{
    _editable = editable;
    // Without this, typing would go on: insertText looks at the first responder state, not at
    // _editable.
    if (!editable && isFirstResponder()) {
        resignFirstResponder();
    }
}

void TextView::setTextContainerInset(const EdgeInsets& inset)
{
    _inset = inset;
    invalidateIntrinsicContentSize();
}

bool TextView::insertText(const std::string& typed)
{
    if (!isFirstResponder() && !becomeFirstResponder()) {
        return false;
    }
    // The delegate may drop the view's last owner in its calls, and members are still used after
    // them.
    std::shared_ptr<View> keep = weak_from_this().lock();
    auto d = delegate();
    // A refused piece still returns true, as the view was editing; only the text stays as it was.
    if (d && !d->textViewShouldChangeTextInRange(*this, _text.size(), 0, typed)) {
        return true;
    }
    _text += typed;
    invalidateIntrinsicContentSize();
    if (d) {
        d->textViewDidChange(*this);
    }
    return true;
}

bool TextView::deleteBackward()
{
    if (!isFirstResponder()) {
        return false;
    }
    if (_text.empty()) {
        return true;
    }
    const size_t start = lastCharacterStart(_text);
    std::shared_ptr<View> keep = weak_from_this().lock();
    auto d = delegate();
    if (d && !d->textViewShouldChangeTextInRange(*this, start, _text.size() - start, std::string())) {
        return true;
    }
    _text.erase(start);
    invalidateIntrinsicContentSize();
    if (d) {
        d->textViewDidChange(*this);
    }
    return true;
}

Size TextView::sizeThatFits(Size size) const
{
    const double width = std::max(0.0, size.width - _inset.left - _inset.right);
    const TextMetrics& metrics = TextMetrics::current();
    // An empty last line (after a line break) still takes its height.
    std::string measured = _text;
    if (measured.empty() || measured.back() == '\n') {
        measured += ' ';
    }
    // Insets that use up the width give -1, which breaks at line feeds only. With the fixed metric
    // and default insets, one 12-point line is 14.4 high, so the result is 15 + 8 + 8 = 31.
    const Size text = metrics.measureWrapped(measured, font(), width > 0.0 ? width : -1.0, 0, 0.0);
    return Size{size.width, std::ceil(text.height) + _inset.top + _inset.bottom};
}

bool TextView::handleTap(View*)
{
    if (_editable) {
        becomeFirstResponder();
    }
    return true;
}

std::string TextView::refusesTaps() const
{
    return _editable ? std::string() : std::string("it is not editable");
}

Size TextView::intrinsicContentSize() const
{
    return Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
}

bool TextView::shouldBecomeFirstResponder()
{
    auto d = delegate();
    return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::didBecomeFirstResponder()
{
    if (auto d = delegate()) {
        d->textViewDidBeginEditing(*this);
    }
}

void TextView::didResignFirstResponder()
{
    if (auto d = delegate()) {
        d->textViewDidEndEditing(*this);
    }
}

} // namespace plat::ui
