/*
 * Wraps an editable label in a widget and turns what the keyboard does to it into widget events.
 * The label holds the typed text, the limit, the password mode and four pending flags; the
 * widget's accessors pass through to it, so that state exists once. Keyboard input goes through
 * insertText and deleteBackward, the delegate hooks raise the flags, and update polls them, refits
 * the widget if the text changed, calls the listener and clears them. The label pointer is null
 * until initRenderer has run, which is why so many methods return early, getters with a neutral
 * value, while _initialised is false.
 */
#include "ui/widgets/TextField.h"

#include <new>

#include "2d/Camera.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/Helper.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create text fields by class name.
const ObjectFactory::TInfo s_textFieldType("TextField", &TextField::createInstance);

const char* const kDefaultPlaceHolder = "input words here";
const char* const kDefaultFontName = "Thonburi";
constexpr float kDefaultRendererFontSize = 20.0f;
// What a field never initialised holds: nothing.
const std::string kNoFieldText;

// Characters as the field counts them: every byte that does not continue a
// sequence starts one, so malformed text cannot slip past the limit.
size_t characterCount(const char* text, size_t length)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them
    // alone. "é" is C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, which makes one
    // character.
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    }
    return count;
}

size_t characterCount(const std::string& text)
{
    return characterCount(text.data(), text.size());
}

} // namespace

// ---------------------------------------------------------------- the editable label

UICCTextField* UICCTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    return createInitialized<UICCTextField>([&](UICCTextField* field) {
        // The field starts with an empty placeholder, and setPlaceHolder runs only for a non-empty
        // one. Returning false here makes the whole creation fail.
        if (!field->initWithPlaceHolderAndFont("", fontName, fontSize)) {
            return false;
        }
        if (!placeholder.empty()) {
            field->setPlaceHolder(placeholder);
        }
        return true;
    });
}

void UICCTextField::onEnter()
{
    TextFieldTTF::onEnter();
    setDelegate(this);
}

bool UICCTextField::vetoAttach(TextFieldTTF*)
{
    // Returning false lets the action go ahead. This hook, vetoDetach and vetoDelete refuse
    // nothing; they leave a flag for TextField::update to find.
    _attachWithIME = true;
    return false;
}

bool UICCTextField::vetoDetach(TextFieldTTF*)
{
    _detachWithIME = true;
    return false;
}

bool UICCTextField::vetoInsert(TextFieldTTF*, const char* text, size_t length)
{
    // The line feed ends the input; it is not text.
    if (length == 1 && text[0] == '\n') {
        // Let through without raising the flag, so a lone line feed is not reported as inserted
        // text.
        return false;
    }
    _insertText = true;
    // Refuses only a field that is already full; cutting longer text to the room left is the job
    // of insertText. With a limit of 5, text is refused at 5 characters and passes at 4.
    return _maxLengthEnabled && getCharCount() >= static_cast<size_t>(_maxLength);
}

bool UICCTextField::vetoDelete(TextFieldTTF*, const char*, size_t)
{
    _deleteBackward = true;
    return false;
}

void UICCTextField::insertText(const char* text, size_t length)
{
    if (!text) {
        return;
    }
    // A copy, because the text may be cut below. With the limit off, or for a lone line feed, it
    // reaches the base class unchanged.
    std::string typed(text, length);
    if (typed != "\n" && _maxLengthEnabled) {
        // Only what comes before a line feed is text; the line feed itself
        // still ends the input, however full the field is.
        const size_t lineFeed = typed.find('\n');
        // Without a line feed, find gives npos and substr takes the whole text. Whatever follows
        // the first line feed is dropped. With a limit of 5, "abc" in the field and "defg\nx"
        // typed, head is "defg" and tail is "\n"; 3 + 4 exceeds 5, so head is cut to "de" and
        // "de\n" goes on.
        std::string head = typed.substr(0, lineFeed);
        const std::string tail = lineFeed == std::string::npos ? std::string() : std::string("\n");
        const size_t limit = static_cast<size_t>(_maxLength);
        const size_t count = characterCount(getInputText());
        if (count >= limit) {
            if (isPasswordEnabled()) {
                // Nothing will be added, but the label is drawn again as a mask so that it does
                // not show plain text.
                applyPasswordMask(getInputText());
            }
            // With no line feed to deliver there is nothing left to do, and the base class is not
            // called at all. Otherwise the head is emptied and the line feed goes on alone.
            if (tail.empty()) {
                return;
            }
            head.clear();
        } else if (count + characterCount(head) > limit) {
            // Here count is below limit, so the unsigned subtraction cannot wrap around.
            head = Helper::getSubStringOfUTF8String(head, 0, limit - count);
        }
        typed = head + tail;
    }
    TextFieldTTF::insertText(typed.data(), typed.size());
    // The mask is rebuilt from the whole typed text after the base class has taken the new part.
    // An empty field is left as the base class drew it, since an empty mask would replace that.
    if (isPasswordEnabled() && getCharCount() != 0) {
        applyPasswordMask(getInputText());
    }
}

void UICCTextField::deleteBackward()
{
    TextFieldTTF::deleteBackward();
    if (getCharCount() != 0 && isPasswordEnabled()) {
        applyPasswordMask(getInputText());
    }
}

void UICCTextField::applyPasswordMask(const std::string& text)
{
    // One copy of the style text stands for each character, not each byte. With style "*", a limit
    // of 4 and the text "secret", count falls from 6 to 4 and the label shows "****".
    size_t count = characterCount(text);
    if (_maxLengthEnabled && static_cast<size_t>(_maxLength) < count) {
        count = static_cast<size_t>(_maxLength);
    }
    const std::string& style = getPasswordStyleText();
    std::string mask;
    mask.reserve(style.size() * count);
    for (size_t i = 0; i < count; ++i) {
        mask += style;
    }
    // The qualified call changes only what the label displays. Going through the field's own
    // setString would replace the typed text with the mask.
    Label::setString(mask);
}

// ---------------------------------------------------------------- the widget

TextField* TextField::create()
{
    return createInitialized<TextField>(&TextField::init);
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize)
{
    return createInitialized<TextField>([&](TextField* field) {
        if (!field->init()) {
            return false;
        }
        // The name goes first because setFontName settles _fontType, which setFontSize then uses
        // to apply the size to the right kind of font.
        field->setFontName(fontName);
        field->setFontSize(fontSize);
        field->setPlaceHolder(placeholder);
        return true;
    });
}

bool TextField::init()
{
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

std::string TextField::getDescription() const
{
    return "TextField";
}

void TextField::initRenderer()
{
    _textFieldRenderer = UICCTextField::create(kDefaultPlaceHolder, kDefaultFontName, kDefaultRendererFontSize);
    addProtectedChild(_textFieldRenderer, kRendererZOrder, kRendererTag);
}

void TextField::onEnter()
{
    Widget::onEnter();
    // The pending flags are polled in update, so without scheduling it no keyboard action would be
    // reported.
    scheduleUpdate();
}

void TextField::rendererChanged()
{
    if (!_initialised) {
        return;
    }
    // Changes to the text, the placeholder or the font end here, so that the widget's size and the
    // label's layout follow the new content. Call it after the label has changed, as it reads the
    // label's size at once.
    markRefit();
    fitContentSize(_textFieldRenderer->getContentSize());
}

// ---------------------------------------------------------------- text

void TextField::setString(const std::string& text)
{
    if (!_initialised) {
        return;
    }
    // The copy matters: setMaxLength and setPasswordStyleText pass in getString(), a reference to
    // the label's own typed text, which the password branch clears before inserting it again.
    std::string shown = text;
    if (_textFieldRenderer->isMaxLengthEnabled()) {
        const auto limit = static_cast<size_t>(_textFieldRenderer->getMaxLength());
        if (limit < characterCount(text)) {
            // Measured and cut in characters, not bytes: with a limit of 3, "hello" becomes "hel".
            shown = Helper::getSubStringOfUTF8String(text, 0, limit);
        }
    }
    if (_textFieldRenderer->isPasswordEnabled()) {
        _textFieldRenderer->applyPasswordMask(shown);
        // The old text must go first, because insertText appends and counts what is already there
        // against the limit. Without this, a full field would refuse its new text.
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(shown.data(), shown.size());
    } else {
        _textFieldRenderer->setString(shown);
    }
    rendererChanged();
}

const std::string& TextField::getString() const
{
    if (!_initialised) {
        // The result is a reference, so it must refer to something that outlives the call; a
        // temporary string would not.
        return kNoFieldText;
    }
    // This is the typed text even in password mode, as the mask exists only in what the label
    // displays.
    return _textFieldRenderer->getInputText();
}

int TextField::getStringLength()
{
    if (!_initialised) {
        return 0;
    }
    return _textFieldRenderer->getStringLength();
}

void TextField::setPlaceHolder(const std::string& text)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setPlaceHolder(text);
    rendererChanged();
}

const std::string& TextField::getPlaceHolder() const
{
    if (!_initialised) {
        return kNoFieldText;
    }
    return _textFieldRenderer->getPlaceHolder();
}

void TextField::setPlaceHolderColor(const Color3B& color)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setPlaceHolderColor(color);
}

void TextField::setPlaceHolderColor(const Color4B& color)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setPlaceHolderColor(color);
}

const Color4B& TextField::getPlaceHolderColor() const
{
    if (!_initialised) {
        return Color4B::WHITE;
    }
    return _textFieldRenderer->getPlaceHolderColor();
}

void TextField::setTextColor(const Color4B& color)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setTextColor(color);
}

const Color4B& TextField::getTextColor() const
{
    if (!_initialised) {
        return Color4B::WHITE;
    }
    return _textFieldRenderer->getTextColor();
}

void TextField::setFontName(const std::string& name)
{
    if (!_initialised) {
        return;
    }
    // Passes the current size and font type along with the name and keeps the type that comes
    // back, since later size changes depend on it.
    _fontType = applyLabelFontName(_textFieldRenderer, name, static_cast<float>(_fontSize), _fontType);
    _fontName = name;
    rendererChanged();
}

void TextField::setFontSize(int size)
{
    if (!_initialised) {
        return;
    }
    applyLabelFontSize(_textFieldRenderer, static_cast<float>(size), _fontType);
    _fontSize = size;
    rendererChanged();
}

void TextField::setTextAreaSize(const Size& size)
{
    // The label receives this size as its dimensions in fitRenderers, and only while the widget
    // does not ignore custom sizes.
    setContentSize(size);
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment)
{
    if (!_initialised) {
        return;
    }
    // The label sets both alignments in one call, so the vertical one is read back and passed
    // unchanged. setTextVerticalAlignment does the same the other way round.
    _textFieldRenderer->setAlignment(alignment, _textFieldRenderer->getVerticalAlignment());
}

TextHAlignment TextField::getTextHorizontalAlignment() const
{
    if (!_initialised) {
        return TextHAlignment::LEFT;
    }
    return _textFieldRenderer->getHorizontalAlignment();
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setAlignment(_textFieldRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment TextField::getTextVerticalAlignment() const
{
    if (!_initialised) {
        return TextVAlignment::TOP;
    }
    return _textFieldRenderer->getVerticalAlignment();
}

// ---------------------------------------------------------------- limit and password

void TextField::setMaxLengthEnabled(bool enabled)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setMaxLengthEnabled(enabled);
}

bool TextField::isMaxLengthEnabled() const
{
    if (!_initialised) {
        return false;
    }
    return _textFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setMaxLength(length);
    // Sends the current text through setString again, which cuts it if the limit is on. In
    // password mode this also raises the insertion flag.
    setString(getString());
}

int TextField::getMaxLength() const
{
    if (!_initialised) {
        return 0;
    }
    return _textFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enabled)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setPasswordEnabled(enabled);
}

bool TextField::isPasswordEnabled() const
{
    if (!_initialised) {
        return false;
    }
    return _textFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const std::string& text)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setPasswordStyleText(text);
    // Setting the text again is what redraws the mask in the new style when password mode is on.
    setString(getString());
}

const std::string& TextField::getPasswordStyleText() const
{
    if (!_initialised) {
        return kNoFieldText;
    }
    return _textFieldRenderer->getPasswordStyleText();
}

// ---------------------------------------------------------------- pending actions

void TextField::setAttachWithIME(bool pending)
{
    if (!_initialised) {
        return;
    }
    // The pending accessors work directly on the label's flags. The keyboard hooks and update
    // therefore see the same state, and setting a flag by hand makes update report that event.
    _textFieldRenderer->setAttachWithIME(pending);
}

bool TextField::getAttachWithIME() const
{
    if (!_initialised) {
        return false;
    }
    return _textFieldRenderer->getAttachWithIME();
}

void TextField::setDetachWithIME(bool pending)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setDetachWithIME(pending);
}

bool TextField::getDetachWithIME() const
{
    if (!_initialised) {
        return false;
    }
    return _textFieldRenderer->getDetachWithIME();
}

void TextField::setInsertText(bool pending)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setInsertText(pending);
}

bool TextField::getInsertText() const
{
    if (!_initialised) {
        return false;
    }
    return _textFieldRenderer->getInsertText();
}

void TextField::setDeleteBackward(bool pending)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setDeleteBackward(pending);
}

bool TextField::getDeleteBackward() const
{
    if (!_initialised) {
        return false;
    }
    return _textFieldRenderer->getDeleteBackward();
}

void TextField::update(float)
{
    if (!_initialised) {
        return;
    }
    // One pending keyboard action: its flag, the event that reports it, and
    // whether it changed the text, so that the field is refitted before the
    // listener hears of it.
    struct PendingAction {
        bool (TextField::*isPending)() const;
        void (TextField::*setPending)(bool);
        EventType event;
        bool changesText;
    };
    // Always in this order, whatever order the keyboard acted in.
    static constexpr PendingAction kPendingActions[] = {
        {&TextField::getDetachWithIME, &TextField::setDetachWithIME, EventType::DETACH_WITH_IME, false},
        {&TextField::getAttachWithIME, &TextField::setAttachWithIME, EventType::ATTACH_WITH_IME, false},
        {&TextField::getDeleteBackward, &TextField::setDeleteBackward, EventType::DELETE_BACKWARD, true},
        {&TextField::getInsertText, &TextField::setInsertText, EventType::INSERT_TEXT, true},
    };
    // Flags do not count: two characters typed between two updates give one INSERT_TEXT. If a
    // listener raises a flag that comes later in the table, it is reported in this same pass; one
    // that comes earlier waits for the next update.
    for (const PendingAction& action : kPendingActions) {
        if ((this->*action.isPending)()) {
            if (action.changesText) {
                rendererChanged();
            }
            // The flag is cleared only after the listener returns. A listener that sets the text
            // in password mode while handling INSERT_TEXT raises the same flag again, and clearing
            // it afterwards keeps that from causing a new event on every frame.
            dispatchEvent(action.event);
            (this->*action.setPending)(false);
        }
    }
}

void TextField::dispatchEvent(EventType type)
{
    // A listener may remove the field.
    Retained keep(this);
    raiseEvent(this, _eventCallback, type);
}

// ---------------------------------------------------------------- keyboard and cursor

void TextField::attachWithIME()
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->attachWithIME();
}

void TextField::didNotSelectSelf()
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->detachWithIME();
}

void TextField::setCursorEnabled(bool enabled)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setCursorEnabled(enabled);
}

void TextField::setCursorChar(char cursor)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setCursorChar(cursor);
}

void TextField::setCursorPosition(int position)
{
    if (!_initialised) {
        return;
    }
    // Negative positions are ignored, because the cast to an unsigned type would turn -1 into an
    // enormous position.
    if (position >= 0) {
        _textFieldRenderer->setCursorPosition(static_cast<size_t>(position));
    }
}

void TextField::setCursorFromPoint(const Vec2& point, const Camera* camera)
{
    if (!_initialised) {
        return;
    }
    _textFieldRenderer->setCursorFromPoint(point, camera);
}

// ---------------------------------------------------------------- touch

void TextField::setTouchSize(const Size& size)
{
    // Stored whether or not the touch area is enabled; hitTest uses it only once
    // setTouchAreaEnabled has turned it on.
    _touchWidth = size.width;
    _touchHeight = size.height;
}

Size TextField::getTouchSize() const
{
    return Size(_touchWidth, _touchHeight);
}

bool TextField::hitTest(const Vec2& point, const Camera* camera, Vec3* hit) const
{
    if (!_initialised) {
        return false;
    }
    if (!_useTouchArea) {
        return Widget::hitTest(point, camera, hit);
    }
    // The difference between the two sizes is shared out by the anchor. For a 100 by 40 widget
    // with a 200 by 80 touch area and an anchor of 0.5, 0.5, the origin is -50, -20, so the area
    // reaches equally far past every side. With an anchor of 0, 0 it starts at the widget's own
    // corner.
    const Rect area(_anchorPoint.x * (_contentSize.width - _touchWidth),
                    _anchorPoint.y * (_contentSize.height - _touchHeight), _touchWidth, _touchHeight);
    // The area is in the widget's own coordinates, hence the world-to-node transform.
    return Camera::isScreenPointInRect(point, camera, getWorldToNodeTransform(), area, hit);
}

bool TextField::handleTouchBegan(Touch* touch, Event* event)
{
    if (!_initialised) {
        return false;
    }
    // Touch and focus handling can run listeners that remove the field, while the lines below
    // still use its members.
    Retained keep(this);
    const bool claimed = Widget::handleTouchBegan(touch, event);
    // Read after the base class has handled the touch. The keyboard follows _hit and not the
    // claim, which is returned to the caller as the base class gave it.
    if (_hit) {
        if (_focusEnabled) {
            requestFocus();
        }
        _textFieldRenderer->attachWithIME();
    } else {
        didNotSelectSelf();
    }
    return claimed;
}

// ---------------------------------------------------------------- sizing

Node* TextField::getVirtualRenderer()
{
    return _textFieldRenderer;
}

Size TextField::getVirtualRendererSize() const
{
    if (!_initialised) {
        return Size::ZERO;
    }
    // The size as laid out now, inside a box if fitRenderers has set one; getAutoRenderSize gives
    // the size without it.
    return _textFieldRenderer->getContentSize();
}

Size TextField::getAutoRenderSize()
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return naturalLabelSize(_textFieldRenderer, _ignoreSize, _contentSize);
}

void TextField::fitRenderers()
{
    // There is no _initialised check here, so the label must already exist when this is called.
    // Only a custom size becomes the label's box. The position is set in both cases: a 200 by 60
    // widget puts it at 100, 30.
    if (!_ignoreSize) {
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    _textFieldRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// ---------------------------------------------------------------- cloning

void TextField::copyKindProperties(TextField& field)
{
    UICCTextField* renderer = field._textFieldRenderer;
    setString(field.getString());
    setPlaceHolder(renderer->getPlaceHolder());
    // Size before name, since setFontName passes the stored _fontSize along; in this order the
    // final font gets the model's size.
    setFontSize(field._fontSize);
    setFontName(field._fontName);
    // Both limit settings go straight to the label, so that the one setString below applies them
    // together to the text copied earlier.
    _textFieldRenderer->setMaxLengthEnabled(renderer->isMaxLengthEnabled());
    _textFieldRenderer->setMaxLength(renderer->getMaxLength());
    setString(getString());
    // The mode must be on before the style is copied, because setPasswordStyleText sets the text
    // again and only then draws it as a mask.
    setPasswordEnabled(renderer->isPasswordEnabled());
    setPasswordStyleText(renderer->getPasswordStyleText());
    // The flags are copied last on purpose. Setting text in password mode raises the insertion
    // flag, and copying the model's value over it keeps the clone from reporting an insertion that
    // the model does not have pending.
    setAttachWithIME(renderer->getAttachWithIME());
    setDetachWithIME(renderer->getDetachWithIME());
    setInsertText(renderer->getInsertText());
    setDeleteBackward(renderer->getDeleteBackward());
    // The clone shares the model's listeners, so they must tell the two apart by the sender they
    // are given.
    _eventCallback = field._eventCallback;
    _genericEventCallback = field._genericEventCallback;
}

} // namespace fw::ui
