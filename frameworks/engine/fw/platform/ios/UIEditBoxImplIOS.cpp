/*
 * Runs the text input of an edit box: typed UTF-8 becomes edits of a UTF-16 string, and a
 * controller passes the results to its client. A keystroke goes through replaceText, which asks
 * the delegate, changes the text and reports back through userChangedText; compositions skip the
 * question and are cut to length once they are committed. The controller is that delegate and owns
 * one input at a time, swapping between the single-line and multi-line kinds while carrying text,
 * placeholder, colour and font across. An input must be attached to a host view before it can
 * start editing. Callbacks can re-enter the controller, so several steps here depend on their
 * order.
 */
#include "platform/ios/UIEditBoxImplIOS.h"

#include <mutex>

#include "base/fwUTF8.h"
#include "plat/MainQueue.h"
#include "platform/GLView.h"
#include "platform/NativeViewHost.h"
#include "platform/ios/TextRasterizer.h"

namespace fw {

namespace {

// High surrogates come first in a UTF-16 pair and carry the upper ten bits of the code point.
bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// Low surrogates come second in a pair and carry the lower ten bits.
bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Picks one to four bytes by the size of ch, the lead byte taking the top bits and later bytes six
// bits at a time. U+20AC, for instance, becomes E2 82 AC. Surrogates are not filtered here;
// nativeTextToUTF8 replaces lone ones before calling.
void appendUTF8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// The text the keyboard sends, as the inputs hold it; none when malformed.
std::optional<std::u16string> fromUTF8(const std::string& utf8)
{
    std::u16string text;
    if (!StringUtils::UTF8ToUTF16(utf8, text)) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::string nativeTextToUTF8(const std::u16string& text)
{
    std::string out;
    // A lower bound: a lone unit yields at least one byte, and a pair of units yields four.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Ten bits from each half, offset by 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600. The low half is then skipped so that it is not read again as a lone
            // surrogate.
            appendUTF8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // A surrogate without its partner has no valid UTF-8 form, so the replacement
            // character stands in for it.
            appendUTF8(out, 0xFFFD);
        } else {
            appendUTF8(out, unit);
        }
    }
    return out;
}

// ---------------------------------------------------------------- fonts

const char* const NativeFont::kSystemFontName = "Helvetica";

NativeFont NativeFont::system(float pointSize)
{
    return NativeFont{kSystemFontName, pointSize};
}

// Gives a font only if the rasteriser knows the name itself; hasFont does not let the system font
// stand in, so callers can tell a missing font from a found one. Also none for an empty name or
// when the rasteriser cannot start.
std::optional<NativeFont> NativeFont::named(const std::string& name, float pointSize)
{
    TextRasterizer* fonts = TextRasterizer::getInstance();
    if (!fonts || name.empty()) {
        return std::nullopt;
    }
    // Calls into the rasteriser are serialised by its mutex. The result holds just the name and
    // size, so nothing in it depends on the lock afterwards.
    std::lock_guard<std::mutex> lock(fonts->mutex());
    if (!fonts->hasFont(name)) {
        return std::nullopt;
    }
    return NativeFont{name, pointSize};
}

// ---------------------------------------------------------------- text input

NativeTextInput::~NativeTextInput()
{
    // The host must not keep a pointer to an input that is gone.
    if (_superview) {
        // The host is told directly instead of through resignFirstResponder, so the delegate is
        // neither asked nor notified during destruction.
        if (_firstResponder) {
            _firstResponder = false;
            _superview->textInputDidEndEditing(this);
        }
        _superview->removeSubview(this);
    }
}

// Moving to another host detaches from the old one first, which also ends editing there. A null
// host simply detaches.
void NativeTextInput::addToSuperview(NativeViewHost* host)
{
    if (_superview == host) {
        return;
    }
    removeFromSuperview();
    _superview = host;
    if (host) {
        host->addSubview(this);
    }
}

void NativeTextInput::removeFromSuperview()
{
    if (!_superview) {
        return;
    }
    // An input that leaves the screen cannot keep the keyboard.
    if (_firstResponder && !resignFirstResponder()) {
        _firstResponder = false;
        _superview->textInputDidEndEditing(this);
    }
    NativeViewHost* host = _superview;
    _superview = nullptr;
    host->removeSubview(this);
}

// Returns true if the input is editing when the call ends, including when it already was. Without
// a host, or when the delegate refuses, it stays idle and returns false.
bool NativeTextInput::becomeFirstResponder()
{
    if (_firstResponder) {
        return true;
    }
    if (!_superview) {
        return false;
    }
    if (_delegate && !_delegate->shouldBeginEditing(*this)) {
        return false;
    }
    // The delegate may have taken the input off the screen.
    if (!_superview) {
        return false;
    }
    // Set before the host is told, so that an input queried from that call already counts as
    // editing.
    _firstResponder = true;
    _superview->textInputDidBeginEditing(this);
    return true;
}

bool NativeTextInput::resignFirstResponder()
{
    // Whoever hears of the end of editing may close the keyboard again: the
    // editing ends once.
    if (!_firstResponder || _resigning) {
        return true;
    }
    // Covers both the commit below and the delegate's answer, since either can call back into this
    // method; a nested call then returns true without ending anything itself.
    _resigning = true;
    // A composition in progress is committed as typed.
    unmarkText();
    const bool agreed = !_delegate || _delegate->shouldEndEditing(*this);
    _resigning = false;
    // After a refusal the input keeps its focus, but the composition has already been committed.
    if (!agreed) {
        return false;
    }
    if (!_firstResponder) {
        return true;
    }
    _firstResponder = false;
    if (_superview) {
        _superview->textInputDidEndEditing(this);
    }
    return true;
}

// Replaces the text without asking or telling the delegate, which lets textDidChange trim through
// it without recursing. The marked range goes too, as it indexes the old text.
void NativeTextInput::fwui_setText(const std::u16string& text)
{
    _text = text;
    _markedRange.reset();
}

// The common path for typing and deleting. Returns false with the text untouched if the range does
// not fit or the delegate refuses.
bool NativeTextInput::replaceText(NativeTextRange range, const std::u16string& replacement)
{
    // Comparing by subtraction avoids the overflow that location + length could have. With 5
    // units, location 3 and length 4, the test is 4 > 2 and the range is rejected.
    if (range.location > _text.size() || range.length > _text.size() - range.location) {
        return false;
    }
    if (_delegate && !_delegate->shouldChangeText(*this, range, replacement)) {
        return false;
    }
    _text.replace(range.location, range.length, replacement);
    // Cleared before the notification, because the delegate ignores changes while text is still
    // marked.
    _markedRange.reset();
    userChangedText();
    return true;
}

void NativeTextInput::userChangedText()
{
    if (_delegate) {
        _delegate->textDidChange(*this);
    }
}

// Typed text replaces the composition if there is one, else it is appended at the end; there is no
// caret position here. Returns whether the text changed, and malformed UTF-8 changes nothing.
bool NativeTextInput::insertText(const std::string& utf8)
{
    const std::optional<std::u16string> typed = fromUTF8(utf8);
    if (!typed) {
        return false;
    }
    if (isMultiline()) {
        return replaceText(_markedRange.value_or(NativeTextRange{_text.size(), 0}), *typed);
    }
    // One line: a line feed is the return key, never text.
    bool changed = false;
    size_t start = 0;
    // Equality is allowed so that input ending in a line feed finishes cleanly: the last round
    // sees an empty part and stops. "ab\ncd" inserts "ab", presses return, then inserts "cd".
    while (start <= typed->size()) {
        const size_t feed = typed->find(u'\n', start);
        const std::u16string part =
            typed->substr(start, feed == std::u16string::npos ? std::u16string::npos : feed - start);
        if (!part.empty()) {
            // Worked out anew for each part, since the previous part has lengthened the text and
            // cleared the marked range.
            const NativeTextRange range = _markedRange.value_or(NativeTextRange{_text.size(), 0});
            // replaceText stands on the left so that it still runs after an earlier part has
            // succeeded.
            changed = replaceText(range, part) || changed;
        }
        if (feed == std::u16string::npos) {
            break;
        }
        pressReturn();
        start = feed + 1;
    }
    return changed;
}

// Removes the whole composition if there is one, else the last character. The delegate can still
// refuse, and empty text returns false.
bool NativeTextInput::deleteBackward()
{
    NativeTextRange range;
    if (_markedRange && _markedRange->length > 0) {
        range = *_markedRange;
    } else if (_text.empty()) {
        return false;
    } else {
        const size_t end = _text.size();
        // A surrogate pair is one character to the user, so both units go together; removing one
        // would leave half a character behind.
        const bool pair = end >= 2 && isLowSurrogate(_text[end - 1]) && isHighSurrogate(_text[end - 2]);
        range.length = pair ? 2 : 1;
        range.location = end - range.length;
    }
    return replaceText(range, std::u16string());
}

// Replaces the previous composition, or starts one at the end of the text. After "ab", composing
// "n" marks {2, 1} and then "ni" marks {2, 2}. shouldChangeText is not asked, so a composition may
// exceed the length limit until it is committed.
void NativeTextInput::setMarkedText(const std::string& utf8)
{
    const std::optional<std::u16string> composed = fromUTF8(utf8);
    if (!composed) {
        return;
    }
    const NativeTextRange at = _markedRange.value_or(NativeTextRange{_text.size(), 0});
    _text.replace(at.location, at.length, *composed);
    // An empty composition means it was cancelled, so no range remains and the change below counts
    // as final.
    if (composed->empty()) {
        _markedRange.reset();
    } else {
        _markedRange = NativeTextRange{at.location, composed->size()};
    }
    userChangedText();
}

// Keeps the composed text and drops just its mark. The notification matters although the text is
// the same: the delegate skipped it while it was marked, and now applies the limit and tells the
// client.
void NativeTextInput::unmarkText()
{
    if (!_markedRange) {
        return;
    }
    _markedRange.reset();
    userChangedText();
}

// ---------------------------------------------------------------- single line

void FWUISingleLineTextField::pressReturn()
{
    if (delegate()) {
        delegate()->shouldReturn(*this);
    }
}

// Takes the inset off both sides, hence twice from the width and height.
Rect FWUISingleLineTextField::textRectForBounds(const Rect& bounds) const
{
    return Rect(bounds.origin.x + _textInset, bounds.origin.y + _textInset, bounds.size.width - 2.0f * _textInset,
                bounds.size.height - 2.0f * _textInset);
}

// ---------------------------------------------------------------- multi-line

void FWUIMultilineTextField::fwui_setText(const std::u16string& text)
{
    NativeTextInput::fwui_setText(text);
    textChanged();
}

std::optional<std::u16string> FWUIMultilineTextField::fwui_placeholder() const
{
    if (!_placeHolderLabel) {
        return std::nullopt;
    }
    return _placeHolderLabel->text;
}

void FWUIMultilineTextField::fwui_setPlaceholder(const std::u16string& placeholder)
{
    NativePlaceholderLabel& label = placeHolderLabel();
    label.text = placeholder;
    // Sized to fit: one line of the label's font per line of text.
    float height = 0.0f;
    // An empty placeholder gets height 0. Otherwise line feeds are counted, so two lines at 20
    // points give 2 * 20 * 1.2 = 48; long lines are not measured for wrapping.
    if (!placeholder.empty()) {
        size_t lines = 1;
        for (char16_t unit : placeholder) {
            lines += unit == u'\n' ? 1 : 0;
        }
        const float pointSize = label.font ? label.font->pointSize : 17.0f;
        height = static_cast<float>(lines) * pointSize * 1.2f;
    }
    label.frame.size.height = height;
}

// Creates the label on first use, with the frame width and font the input has at that moment. It
// starts transparent, and textChanged or drawRect makes it visible.
NativePlaceholderLabel& FWUIMultilineTextField::placeHolderLabel()
{
    if (!_placeHolderLabel) {
        NativePlaceholderLabel label;
        const Size& bounds = getFrame().size;
        label.frame = Rect(_textInset, _textInset, bounds.width - 2.0f * _textInset, 0.0f);
        label.font = fwui_font();
        label.alpha = 0.0f;
        _placeHolderLabel = label;
    }
    return *_placeHolderLabel;
}

void FWUIMultilineTextField::pressReturn()
{
    insertText("\n");
}

// The placeholder is updated before the delegate hears of the change. If the delegate then trims
// the text, fwui_setText updates it once more.
void FWUIMultilineTextField::userChangedText()
{
    textChanged();
    NativeTextInput::userChangedText();
}

// Fades the placeholder in when the text is empty and out otherwise. With no placeholder text the
// label is left as it is.
void FWUIMultilineTextField::textChanged()
{
    if (!_placeHolderLabel || _placeHolderLabel->text.empty()) {
        return;
    }
    _placeHolderLabel->alpha = _text.empty() ? 1.0f : 0.0f;
    _placeHolderLabel->alphaAnimationDuration = kPlaceholderFadeDuration;
}

void FWUIMultilineTextField::drawRect()
{
    // Shows a placeholder that was set while the text was already empty: fwui_setPlaceholder does
    // not touch the alpha, and no text change follows to do so.
    if (_text.empty() && _placeHolderLabel && !_placeHolderLabel->text.empty()) {
        _placeHolderLabel->alpha = 1.0f;
    }
}

void FWUIMultilineTextField::layoutSubviews()
{
    if (_placeHolderLabel && !_placeHolderLabel->text.empty()) {
        _placeHolderLabel->behindSiblings = true;
    }
}

// ---------------------------------------------------------------- controller

UIEditBoxImplIOS_objc::UIEditBoxImplIOS_objc(const Rect& frame, NativeEditBoxClient* editBox, GLView* glView)
    : _editBox(editBox), _frameRect(frame), _glView(glView), _alive(std::make_shared<int>(0))
{
    if (_glView) {
        // Balanced by the release in the destructor.
        _glView->retain();
    }
    // Both values must be set before the input is created, because setTextInput applies them to
    // it.
    _dataInputMode = 5;
    _keyboardReturnType = 0;
    createMultiLineTextField();
}

UIEditBoxImplIOS_objc::~UIEditBoxImplIOS_objc()
{
    // The input leaves its host while the view is still retained; ending the editing can also call
    // back into this object, which is still whole here.
    setTextInput(nullptr);
    if (_glView) {
        _glView->release();
    }
}

NativeViewHost* UIEditBoxImplIOS_objc::host() const
{
    return _glView ? _glView->getNativeViewHost() : nullptr;
}

// Five units scaled by the view's horizontal scale and divided by its content scale: scales of 1
// and 2 give 2.5. A content scale of zero or below counts as 1, which avoids dividing by it.
float UIEditBoxImplIOS_objc::textInset() const
{
    if (!_glView) {
        return 5.0f;
    }
    const float scale = _glView->getContentScaleFactor();
    return _glView->getScaleX() * 5.0f / (scale > 0.0f ? scale : 1.0f);
}

void UIEditBoxImplIOS_objc::createMultiLineTextField()
{
    setTextInput(std::make_unique<FWUIMultilineTextField>(_frameRect, textInset()));
}

void UIEditBoxImplIOS_objc::createSingleLineTextField()
{
    auto field = std::make_unique<FWUISingleLineTextField>(_frameRect, textInset());
    field->contentVerticalAlignment = 0;
    field->borderStyle = 0;
    setTextInput(std::move(field));
}

// Takes ownership of the new input and retires the old one; null just retires it. The new input
// starts hidden and is not attached to a host until openKeyboard.
void UIEditBoxImplIOS_objc::setTextInput(std::unique_ptr<NativeTextInput> textInput)
{
    if (!textInput && !_textInput) {
        return;
    }
    NativeTextInput* old = _textInput.get();
    if (textInput) {
        textInput->setClearBackground(true);
        textInput->setHidden(true);
        textInput->setReturnKeyType(NativeKeyboard::kReturnDefault);
        textInput->fwui_setDelegate(this);

        const NativeColor white{1.0f, 1.0f, 1.0f, 1.0f};
        textInput->fwui_setTextColor(old && old->fwui_textColor() ? *old->fwui_textColor() : white);
        textInput->fwui_setText(old ? old->fwui_text() : std::u16string());
        textInput->fwui_setPlaceholder(old ? old->fwui_placeholder().value_or(std::u16string()) : std::u16string());
        if (old && old->fwui_font()) {
            textInput->fwui_setFont(*old->fwui_font());
        } else {
            // With no font to inherit, the system font is used at two thirds of the box height, so
            // a height of 30 gives 20 points.
            const double size = static_cast<double>(_frameRect.size.height) * 2.0 / 3.0;
            textInput->fwui_setFont(NativeFont::system(static_cast<float>(size)));
        }
    }
    // The new input is current before the old one ends its editing, so that
    // whatever the end of editing sets up lands on the input that stays.
    std::unique_ptr<NativeTextInput> leaving = std::move(_textInput);
    _textInput = std::move(textInput);
    if (leaving) {
        // The delegate is still set here, so the client hears the end of editing with the old
        // input's text. It is cleared only after the input has left the host.
        leaving->resignFirstResponder();
        leaving->removeFromSuperview();
        leaving->fwui_setDelegate(nullptr);
        leaving.reset();
    }
    // Checked again because the callbacks above may have changed the current input. A new input
    // knows neither setting, so the stored ones are applied; the keyboard type is left to
    // setInputMode.
    if (_textInput) {
        setInputFlag(_dataInputMode);
        setReturnType(_keyboardReturnType);
    }
}

// Mode 0 needs a multi-line input and other modes a single-line one. The input is replaced only if
// its kind differs, so otherwise an edit in progress goes on. Unlisted modes get the default
// keyboard.
void UIEditBoxImplIOS_objc::setInputMode(int mode)
{
    if (mode == 0) {
        if (!_textInput || !_textInput->isMultiline()) {
            createMultiLineTextField();
        }
    } else if (!_textInput || _textInput->isMultiline()) {
        createSingleLineTextField();
    }
    int type = NativeKeyboard::kDefault;
    switch (mode) {
    case 1:
        type = NativeKeyboard::kEmailAddress;
        break;
    case 2:
        type = NativeKeyboard::kDecimalPad;
        break;
    case 3:
        type = NativeKeyboard::kPhonePad;
        break;
    case 4:
        type = NativeKeyboard::kURL;
        break;
    case 5:
        type = NativeKeyboard::kDecimalPad;
        break;
    default:
        break;
    }
    setKeyboardType(type);
}

void UIEditBoxImplIOS_objc::setKeyboardType(int type)
{
    if (_textInput) {
        _textInput->setKeyboardType(type);
    }
}

void UIEditBoxImplIOS_objc::setInputFlag(int flag)
{
    // Stored even without an input, so that setTextInput can apply it to the next one.
    _dataInputMode = flag;
    if (!_textInput) {
        return;
    }
    // Nothing is switched back: secure entry stays on once a password flag
    // was given, until the input is replaced.
    switch (flag) {
    case 0:
        _textInput->fwui_setSecureTextEntry(true);
        break;
    case 1:
        _textInput->setAutocorrectionType(NativeKeyboard::kAutocorrectionNo);
        break;
    case 2:
        _textInput->setAutocapitalizationType(NativeKeyboard::kCapitalizeWords);
        break;
    case 3:
        _textInput->setAutocapitalizationType(NativeKeyboard::kCapitalizeSentences);
        break;
    case 4:
        _textInput->setAutocapitalizationType(NativeKeyboard::kCapitalizeAll);
        break;
    case 5:
        _textInput->setAutocapitalizationType(NativeKeyboard::kCapitalizeNone);
        break;
    default:
        break;
    }
}

void UIEditBoxImplIOS_objc::setReturnType(int returnType)
{
    _keyboardReturnType = returnType;
    int key = NativeKeyboard::kReturnDefault;
    switch (returnType) {
    case 1:
        key = NativeKeyboard::kReturnDone;
        break;
    case 2:
        key = NativeKeyboard::kReturnSend;
        break;
    case 3:
        key = NativeKeyboard::kReturnSearch;
        break;
    case 4:
        key = NativeKeyboard::kReturnGo;
        break;
    case 5:
        key = NativeKeyboard::kReturnNext;
        break;
    default:
        break;
    }
    if (_textInput) {
        _textInput->setReturnKeyType(key);
    }
}

// Gives 0 unless the return key ended the editing. Then return type 5 gives 1, types 2 and 4 give
// 3, and the rest give 0.
int UIEditBoxImplIOS_objc::getEndAction() const
{
    if (!_returnPressed) {
        return 0;
    }
    switch (_keyboardReturnType) {
    case 5:
        return 1;
    case 4:
    case 2:
        return 3;
    default:
        return 0;
    }
}

void UIEditBoxImplIOS_objc::setFont(const NativeFont& font)
{
    if (_textInput) {
        _textInput->fwui_setFont(font);
    }
}

void UIEditBoxImplIOS_objc::setTextColor(const NativeColor& color)
{
    if (_textInput) {
        _textInput->fwui_setTextColor(color);
    }
}

// Has no effect when the current input offers no placeholder label.
void UIEditBoxImplIOS_objc::setPlaceholderFont(const NativeFont& font)
{
    if (NativePlaceholderLabel* label = _textInput ? _textInput->fwui_placeholderLabel() : nullptr) {
        label->font = font;
    }
}

void UIEditBoxImplIOS_objc::setPlaceholderTextColor(const NativeColor& color)
{
    if (NativePlaceholderLabel* label = _textInput ? _textInput->fwui_placeholderLabel() : nullptr) {
        label->textColor = color;
    }
}

// Malformed UTF-8 leaves the current text in place instead of clearing it.
void UIEditBoxImplIOS_objc::setText(const std::string& text)
{
    const std::optional<std::u16string> converted = fromUTF8(text);
    if (_textInput && converted) {
        _textInput->fwui_setText(*converted);
    }
}

void UIEditBoxImplIOS_objc::setPlaceHolder(const std::string& placeholder)
{
    const std::optional<std::u16string> converted = fromUTF8(placeholder);
    if (_textInput && converted) {
        _textInput->fwui_setPlaceholder(*converted);
    }
}

void UIEditBoxImplIOS_objc::setTextHorizontalAlignment(int alignment)
{
    if (_textInput) {
        _textInput->fwui_setTextHorizontalAlignment(alignment);
    }
}

std::string UIEditBoxImplIOS_objc::text() const
{
    return _textInput ? nativeTextToUTF8(_textInput->fwui_text()) : std::string();
}

std::string UIEditBoxImplIOS_objc::getDefaultFontName() const
{
    if (_textInput && _textInput->fwui_font()) {
        return _textInput->fwui_font()->name;
    }
    return std::string();
}

void UIEditBoxImplIOS_objc::setVisible(bool visible)
{
    if (_textInput) {
        _textInput->setHidden(!visible);
    }
}

void UIEditBoxImplIOS_objc::updateFrame(const Rect& frame)
{
    if (_textInput) {
        _textInput->setFrame(frame);
    }
}

void UIEditBoxImplIOS_objc::openKeyboard()
{
    NativeViewHost* view = host();
    if (!_textInput || !view) {
        return;
    }
    // Must come first: becomeFirstResponder refuses an input that has no host.
    _textInput->addToSuperview(view);
    _textInput->becomeFirstResponder();
}

void UIEditBoxImplIOS_objc::closeKeyboard()
{
    if (!_textInput) {
        return;
    }
    _textInput->resignFirstResponder();
    // Ending the editing calls the client, which may replace or drop the input, so the pointer is
    // checked again. Removal then ends the editing even if the resignation was refused.
    if (_textInput) {
        _textInput->removeFromSuperview();
    }
}

void UIEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance)
{
    if (NativeViewHost* view = host()) {
        view->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
    }
}

bool UIEditBoxImplIOS_objc::shouldBeginEditing(NativeTextInput&)
{
    _editState = true;
    // Cleared for each new edit, otherwise an earlier return key would colour the end action of
    // this one.
    _returnPressed = false;
    if (NativeViewHost* view = host(); view && view->isKeyboardShown()) {
        // The keyboard stays up for this input: once the editing has moved
        // here, the game slides for this box as it did for the last one.
        std::weak_ptr<int> alive = _alive;
        // The task may run after this object is gone. The weak pointer expires with _alive, so
        // `this` is used only while the object exists.
        plat::MainQueue::post([alive, this]() {
            if (alive.lock()) {
                if (NativeViewHost* current = host()) {
                    current->doAnimationWhenAnotherEditBeClicked();
                }
            }
        });
    }
    if (_editBox) {
        _editBox->editingDidBegin();
    }
    return true;
}

bool UIEditBoxImplIOS_objc::shouldReturn(NativeTextInput& input)
{
    // An input that has already been replaced is ignored. The flag is set before resigning because
    // shouldEndEditing reads it through getEndAction during that call.
    if (&input == _textInput.get()) {
        _returnPressed = true;
        input.resignFirstResponder();
    }
    return false;
}

bool UIEditBoxImplIOS_objc::shouldEndEditing(NativeTextInput& input)
{
    _editState = false;
    if (_editBox) {
        // Reads the text from the input passed in, not from _textInput, which during a swap is
        // already the new one.
        _editBox->editingDidEnd(nativeTextToUTF8(input.fwui_text()), getEndAction());
    }
    return true;
}

bool UIEditBoxImplIOS_objc::shouldChangeText(NativeTextInput& input, NativeTextRange range,
                                             const std::u16string& replacement)
{
    // A negative limit, or no client, means unlimited. Lengths are counted in UTF-16 units, so a
    // surrogate pair counts as two.
    const int maxLength = _editBox ? _editBox->getMaxLength() : -1;
    if (maxLength < 0) {
        return true;
    }
    const size_t length = input.fwui_text().size();
    // Checked before the sum below, whose unsigned subtraction would otherwise wrap.
    if (range.location > length || range.length > length - range.location) {
        return false;
    }
    // An edit that would be too long is refused whole, not shortened. With a limit of 5 and 5
    // units present, replacing 2 by 3 gives 6 and is refused.
    return length - range.length + replacement.size() <= static_cast<size_t>(maxLength);
}

void UIEditBoxImplIOS_objc::textDidChange(NativeTextInput& input)
{
    // An input method is still composing: its text is not final.
    if (input.hasMarkedText()) {
        return;
    }
    const int maxLength = _editBox ? _editBox->getMaxLength() : -1;
    const std::u16string& text = input.fwui_text();
    // Catches text that did not pass shouldChangeText, such as a committed composition.
    if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength)) {
        size_t cut = static_cast<size_t>(maxLength);
        // Never half a character: a pair cut in two would not be text.
        if (cut > 0 && isHighSurrogate(text[cut - 1])) {
            --cut;
        }
        input.fwui_setText(text.substr(0, cut));
    }
    if (_editBox) {
        // Sent after trimming, so the client receives the text as the input now holds it.
        _editBox->editingChanged(nativeTextToUTF8(input.fwui_text()));
    }
}

} // namespace fw
