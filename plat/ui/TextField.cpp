/*
 * Edits a single text at its end. Typing makes the field first responder if need be, while delete
 * and return require that it already is. Key edits send EditingChanged, but setText only replaces
 * the text and asks for a new size. When editing begins or ends, the control's actions run before
 * the delegate is told.
 */
#include "plat/ui/TextField.h"

#include "plat/Text.h"
#include "plat/ui/TextMetrics.h"

namespace plat::ui {

TextField::TextField() : TextHolder(17.0)
{
}

void TextField::setText(std::string text)
{
    replaceText(std::move(text));
}

void TextField::setPlaceholder(std::string placeholder)
{
    _placeholder = std::move(placeholder);
    invalidateIntrinsicContentSize();
}

bool TextField::insertText(const std::string& typed)
{
    if (!isFirstResponder() && !becomeFirstResponder()) {
        return false;
    }
    _text += typed;
    invalidateIntrinsicContentSize();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

bool TextField::deleteBackward()
{
    if (!isFirstResponder()) {
        return false;
    }
    // With nothing to delete the key still counts as handled, but no EditingChanged is sent.
    if (_text.empty()) {
        return true;
    }
    _text.erase(lastCharacterStart(_text));
    invalidateIntrinsicContentSize();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

bool TextField::pressReturn()
{
    if (!isFirstResponder()) {
        return false;
    }
    // The delegate or an action may drop the last other reference to the field, so this one keeps
    // it alive until the method returns.
    std::shared_ptr<View> keep = weak_from_this().lock();
    auto d = delegate();
    if (d && !d->textFieldShouldReturn(*this)) {
        return true;
    }
    // Without such an action the field keeps editing, even when the delegate agreed.
    if (actionCount(ControlEvent::EditingDidEndOnExit) > 0) {
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
        resignFirstResponder();
    }
    return true;
}

bool TextField::canBecomeFirstResponder() const
{
    return isEnabled();
}

bool TextField::shouldBecomeFirstResponder()
{
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(*this);
}

bool TextField::handleTap(View*)
{
    if (isEnabled()) {
        becomeFirstResponder();
    }
    return true;
}

std::string TextField::refusesTaps() const
{
    return isEnabled() ? std::string() : std::string("it is disabled");
}

void TextField::didBecomeFirstResponder()
{
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
}

void TextField::didResignFirstResponder()
{
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
}

Size TextField::intrinsicContentSize() const
{
    // With FixedTextMetrics at point size 17, an empty field with placeholder "Email" measures 0.5
    // * 17 * 5 = 42.5 wide and 1.2 * 17 = 20.4 high.
    const std::string& shown = _text.empty() ? _placeholder : _text;
    const Size text = TextMetrics::current().measure(shown, font());
    return Size{text.width, text.height};
}

std::vector<std::string> TextField::texts() const
{
    // Tested before _secure, so an empty secure field still gives its placeholder.
    if (_text.empty()) {
        return {_placeholder};
    }
    if (_secure) {
        return {};
    }
    return {_text};
}

} // namespace plat::ui
