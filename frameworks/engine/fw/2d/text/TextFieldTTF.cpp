/*
 * Keeps the typed text in _inputText and rebuilds what the base label shows whenever that text,
 * the mask or the attachment changes. Insertions and deletions build an edited string and hand it
 * to setString, which stores it, counts its characters and chooses between text, mask and
 * placeholder. An edit that must keep the cursor's place updates _charCount before that call,
 * because setString sends the cursor to the end when the counts differ. Positions and counts are
 * in characters, and the helpers at the top turn them into byte offsets. The drawn cursor is part
 * of the shown string, so moving it means setting the text again.
 */
#include "2d/text/TextFieldTTF.h"

#include <algorithm>
#include <vector>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"

namespace fw {

namespace {

// The cursor is drawn as a backspace byte (no glyph) followed by the cursor
// character, so that the cursor's letter sits right after the position.
constexpr char kCursorMark = '\b';

// A mask stands for one typed character, so a few characters are plenty;
// the shown text is the mask repeated per character, and a long mask would
// multiply a long input into gigabytes.
constexpr size_t kMaxPasswordStyleCharacters = 8;

// The top two bits of a UTF-8 continuation byte are 10: 0xA9 masked with 0xC0 gives 0x80, while
// the letter byte 0x61 gives 0x40.
bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A character starts at every byte that is not a continuation byte, so any
// bytes can be counted and cut, well-formed or not.
size_t countCharacters(const char* text, size_t length)
{
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        // The bool adds 0 or 1, so the three bytes 61 C3 A9 count as two characters.
        count += !isContinuation(text[i]);
    }
    return count;
}

size_t countCharacters(const std::string& text)
{
    return countCharacters(text.data(), text.size());
}

// The byte where character `index` starts; the size when there are fewer.
size_t byteOfCharacter(const std::string& text, size_t index)
{
    // seen is the number of characters begun before byte i. In the bytes 61 C3 A9, index 1 answers
    // byte 1; index 2 finds no such character and answers 3, where an insertion appends.
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isContinuation(text[i])) {
            if (seen == index) {
                return i;
            }
            ++seen;
        }
    }
    return text.size();
}

// Removes character `index` (its lead byte and its continuation bytes).
void eraseCharacter(std::string& text, size_t index)
{
    const size_t begin = byteOfCharacter(text, index);
    // An index at or past the character count erases nothing.
    if (begin >= text.size()) {
        return;
    }
    size_t end = begin + 1;
    while (end < text.size() && isContinuation(text[end])) {
        ++end;
    }
    text.erase(begin, end - begin);
}

// Bytes of the last character: its continuation bytes and its lead byte.
size_t lastCharacterLength(const std::string& text)
{
    // The text must not be empty, or size() - 1 wraps around; deleteBackward tests for that first.
    // The walk stops at byte 0 even when the text holds nothing but continuation bytes.
    size_t start = text.size() - 1;
    while (start > 0 && isContinuation(text[start])) {
        --start;
    }
    return text.size() - start;
}

void setKeyboardShown(bool shown)
{
    // With no GL view the field still attaches and detaches, just without a keyboard change.
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        view->setIMEKeyboardState(shown);
    }
}

} // namespace

TextFieldTTF::TextFieldTTF() : Label(TextHAlignment::LEFT, TextVAlignment::TOP)
{
}

TextFieldTTF::~TextFieldTTF() = default;

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    return createInitialized<TextFieldTTF>(&TextFieldTTF::initWithPlaceHolderAndFont, placeholder, fontName, fontSize);
}

bool TextFieldTTF::initWithPlaceHolderAndFont(const std::string& placeholder, const std::string& fontName,
                                              float fontSize)
{
    _placeHolder = placeholder;
    bool trueType = false;
    // An existing file may still give no usable font. setTTFConfig then answers false and the same
    // name is tried as a system font.
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config;
        config.fontFilePath = fontName;
        config.fontSize = fontSize;
        trueType = setTTFConfig(config);
    }
    if (!trueType) {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    // Label's own setters are called here because this class's setString would store the
    // placeholder as typed text.
    Label::setTextColor(_placeHolderColor);
    Label::setString(_placeHolder);
    return true;
}

// ---------------------------------------------------------------- attaching

bool TextFieldTTF::attachWithIME()
{
    // The keyboard follows the answer of the base call, so a refused attach leaves it as it was.
    const bool attached = IMEDelegate::attachWithIME();
    if (attached) {
        setKeyboardShown(true);
    }
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) {
        setKeyboardShown(false);
    }
    return detached;
}

bool TextFieldTTF::canAttach()
{
    return !_delegate || !_delegate->vetoAttach(this);
}

bool TextFieldTTF::canDetach()
{
    return !_delegate || !_delegate->vetoDetach(this);
}

void TextFieldTTF::didAttach()
{
    // A repeated notice must not throw the cursor back to the end of the text.
    if (_isAttachedWithIME) {
        return;
    }
    _isAttachedWithIME = true;
    if (_cursorEnabled) {
        _cursorPosition = _charCount;
        _cursorShowingTime = 1.0f;
    }
    // The text is the same, but setting it again lets the cursor appear in it, or take the
    // placeholder's place when nothing is typed.
    setString(_inputText);
}

void TextFieldTTF::didDetach()
{
    if (!_isAttachedWithIME) {
        return;
    }
    // Cleared before setString, which reads the flag to decide whether the cursor is shown. With
    // no text typed, the call brings the placeholder back.
    _isAttachedWithIME = false;
    setString(_inputText);
}

// ---------------------------------------------------------------- editing

void TextFieldTTF::appendText(const std::string& text)
{
    insertText(text.data(), text.size());
}

void TextFieldTTF::insertText(const char* text, size_t length)
{
    if (!text) {
        return;
    }
    // The input need not be terminated, so its length bounds the copy. Given ab, a line feed and
    // cd, the field inserts ab, takes the line feed as the end of input and drops cd.
    std::string typed(text, length);
    const size_t lineFeed = typed.find('\n');
    if (lineFeed != std::string::npos) {
        typed.resize(lineFeed);
    }

    if (!typed.empty()) {
        if (_delegate && _delegate->vetoInsert(this, typed.data(), typed.size())) {
            // Refused, a line feed after it as well.
            return;
        }
        const size_t added = countCharacters(typed);
        // Raised before setString so that the counts agree there and the cursor stays put. With
        // abc, the cursor at 1 and XY typed, the count becomes 5, the text aXYbc and the cursor 3.
        _charCount += added;
        if (_cursorEnabled) {
            std::string edited = _inputText;
            if (_cursorPosition <= countCharacters(edited)) {
                edited.insert(byteOfCharacter(edited, _cursorPosition), typed);
            }
            if (_cursorPosition + added <= _charCount) {
                _cursorPosition += added;
            }
            _cursorShowingTime = 1.0f;
            setString(edited);
        } else {
            setString(_inputText + typed);
        }
    }

    if (lineFeed == std::string::npos) {
        return;
    }
    // Asked apart from the typed text, so a delegate can accept the words and still keep the field
    // open.
    if (_delegate && _delegate->vetoInsert(this, "\n", 1)) {
        return;
    }
    detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    if (_inputText.empty()) {
        return;
    }
    const size_t length = _inputText.size();
    const size_t last = lastCharacterLength(_inputText);
    if (_delegate && _delegate->vetoDelete(this, _inputText.data() + length - last, last)) {
        return;
    }
    // The last character is the whole text. Once it is gone, setString shows the placeholder, or
    // the cursor alone if the field is attached with the cursor on.
    if (last >= length) {
        _inputText.clear();
        _charCount = 0;
        if (_cursorEnabled) {
            _cursorPosition = 0;
            _cursorShowingTime = 1.0f;
        }
        setString(std::string());
        return;
    }
    if (!_cursorEnabled) {
        setString(_inputText.substr(0, length - last));
        return;
    }
    if (_cursorPosition == 0) {
        return;
    }
    // Steps back first and then erases the character now at the cursor: abc with the cursor at 2
    // becomes ac with the cursor at 1. The new count is stored before setString so that the cursor
    // is not sent to the end.
    --_cursorPosition;
    if (_cursorPosition <= _charCount) {
        _cursorShowingTime = 1.0f;
    }
    std::string edited = _inputText;
    eraseCharacter(edited, _cursorPosition);
    _charCount = countCharacters(edited);
    setString(edited);
}

void TextFieldTTF::moveCursorTo(size_t position)
{
    // No range check is made here, so callers must pass a position from 0 to _charCount, as
    // handleControlKey does.
    _cursorPosition = position;
    _cursorShowingTime = 1.0f;
    setString(_inputText);
}

void TextFieldTTF::handleControlKey(EventKeyboard::KeyCode key)
{
    if (!_cursorEnabled) {
        return;
    }
    using Key = EventKeyboard::KeyCode;
    switch (key) {
    case Key::KEY_BACK:
        detachWithIME();
        break;
    case Key::KEY_HOME:
    case Key::KEY_KP_HOME:
        moveCursorTo(0);
        break;
    case Key::KEY_END:
        moveCursorTo(_charCount);
        break;
    case Key::KEY_LEFT_ARROW:
        if (_cursorPosition > 0) {
            moveCursorTo(_cursorPosition - 1);
        }
        break;
    case Key::KEY_RIGHT_ARROW:
        if (_cursorPosition < _charCount) {
            moveCursorTo(_cursorPosition + 1);
        }
        break;
    case Key::KEY_DELETE:
    case Key::KEY_KP_DELETE:
        // Erases the character after the cursor, so the position itself does not change. At the
        // end of the text there is none and the key does nothing.
        if (_cursorPosition < _charCount) {
            std::string edited = _inputText;
            eraseCharacter(edited, _cursorPosition);
            _cursorShowingTime = 1.0f;
            _charCount = countCharacters(edited);
            setString(edited);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- showing

void TextFieldTTF::setString(const std::string& text)
{
    std::string display;
    size_t count = 0;
    if (!text.empty()) {
        // Several callers pass _inputText itself; assigning a string to itself leaves it intact.
        _inputText = text;
        count = countCharacters(_inputText);
        if (_passwordEnabled) {
            display.reserve(_passwordStyleText.size() * count);
            for (size_t i = 0; i < count; ++i) {
                display += _passwordStyleText;
            }
        } else {
            display = _inputText;
        }
    } else {
        _inputText.clear();
    }

    if (_cursorEnabled) {
        // A count that differs from _charCount means the caller did not prepare the cursor for
        // this text, so it goes to the end.
        if (count != _charCount) {
            _cursorPosition = count;
        }
        // The letters are made again for the new text, the cursor's among
        // them.
        std::vector<Sprite*> letters;
        // The pointers are copied first so that removing letters cannot disturb the walk over
        // _letters.
        letters.reserve(_letters.size());
        for (const auto& entry : _letters) {
            letters.push_back(entry.second);
        }
        for (Sprite* letter : letters) {
            Label::removeChild(letter, false);
        }
    }

    const bool showCursor = _cursorEnabled && _isAttachedWithIME;
    if (!_inputText.empty() || showCursor) {
        if (showCursor) {
            // For abc with the cursor at 1 the label receives a, the mark, the cursor character
            // and then bc. The cursor is therefore letter 2, one past its position, which is where
            // update looks for it.
            const size_t at = std::min(_cursorPosition, countCharacters(display));
            display.insert(byteOfCharacter(display, at), std::string{kCursorMark, _cursorChar});
        }
        Label::setTextColor(_colorText);
        Label::setString(display);
    } else {
        Label::setTextColor(_placeHolderColor);
        Label::setString(_placeHolder);
    }
    // Stored last, because the cursor test above needs the previous count.
    _charCount = count;
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    _colorText = color;
    // While nothing is typed the colour is only remembered; setString applies it once there is
    // text.
    if (!_inputText.empty()) {
        Label::setTextColor(color);
    }
}

void TextFieldTTF::setPlaceHolderColor(const Color3B& color)
{
    setPlaceHolderColor(Color4B(color.r, color.g, color.b, 255));
}

void TextFieldTTF::setPlaceHolderColor(const Color4B& color)
{
    _placeHolderColor = color;
    if (_inputText.empty()) {
        Label::setTextColor(color);
    }
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    if (_inputText.empty()) {
        Label::setTextColor(_placeHolderColor);
        Label::setString(_placeHolder);
    }
}

void TextFieldTTF::setPasswordEnabled(bool enabled)
{
    if (_passwordEnabled != enabled) {
        _passwordEnabled = enabled;
        setString(_inputText);
    }
}

void TextFieldTTF::setPasswordStyleText(const std::string& text)
{
    std::string style = text;
    // Cut before the comparison below, so a long text whose first eight characters equal the
    // current mask changes nothing. The cut falls between characters: nine bullets of three bytes
    // each are cut at byte 24.
    if (countCharacters(style) > kMaxPasswordStyleCharacters) {
        style.resize(byteOfCharacter(style, kMaxPasswordStyleCharacters));
        log("TextFieldTTF: the password style text is cut to %zu characters", kMaxPasswordStyleCharacters);
    }
    if (style.empty() || style == _passwordStyleText) {
        return;
    }
    _passwordStyleText = style;
    setString(_inputText);
}

// ---------------------------------------------------------------- cursor

void TextFieldTTF::setCursorEnabled(bool enabled)
{
    if (_currentLabelType != LabelKind::TTF || _cursorEnabled == enabled) {
        return;
    }
    _cursorEnabled = enabled;
    if (enabled) {
        _cursorPosition = _charCount;
        // update does the blinking and is scheduled only while the cursor is enabled.
        scheduleUpdate();
    } else {
        _cursorPosition = 0;
        unscheduleUpdate();
    }
}

void TextFieldTTF::setCursorChar(char cursor)
{
    if (_cursorChar != cursor) {
        _cursorChar = cursor;
        setString(_inputText);
    }
}

void TextFieldTTF::setCursorPosition(size_t position)
{
    if (_cursorEnabled && position <= _charCount) {
        _cursorPosition = position;
        _cursorShowingTime = 1.0f;
    }
}

void TextFieldTTF::setCursorFromPoint(const Vec2& point, const Camera* camera)
{
    if (!_cursorEnabled) {
        return;
    }
    // Measured without the cursor in the text.
    const bool attached = _isAttachedWithIME;
    // With the flag cleared, setString leaves out the mark and the cursor character, which would
    // otherwise shift the letters being tested.
    _isAttachedWithIME = false;
    setString(_inputText);

    const Size& size = getContentSize();
    if (Camera::isScreenPointInRect(point, camera, getWorldToNodeTransform(), Rect(0, 0, size.width, size.height),
                                    nullptr)) {
        const int letters = getStringLength();
        int found = letters;
        for (int i = 0; i < letters && i < static_cast<int>(_lettersInfo.size()); ++i) {
            if (!_lettersInfo[static_cast<size_t>(i)].valid) {
                continue;
            }
            Sprite* letter = getLetter(i);
            if (!letter) {
                continue;
            }
            const Size& letterSize = letter->getContentSize();
            if (Camera::isScreenPointInRect(point, camera, letter->getWorldToNodeTransform(),
                                            Rect(0, 0, letterSize.width, letterSize.height), nullptr)) {
                found = i;
                break;
            }
        }
        // An empty field is measured with its placeholder showing, so the index found can exceed
        // _charCount; the cursor then stays where it was.
        if (static_cast<size_t>(found) <= _charCount) {
            _cursorPosition = static_cast<size_t>(found);
        }
    }

    // Restored before setString so that the cursor is drawn again at its new place.
    _isAttachedWithIME = attached;
    setString(_inputText);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_delegate && _delegate->replaceVisit(this, renderer, parentTransform, parentFlags)) {
        return;
    }
    Label::visit(renderer, parentTransform, parentFlags);
}

void TextFieldTTF::update(float delta)
{
    if (!_isAttachedWithIME) {
        return;
    }
    float showing = _cursorShowingTime - delta;
    // An edit sets the time to 1, which keeps the cursor solid for a second. After that it is
    // hidden from 0 down to -0.5, jumps to 0.5 and is shown until it falls below 0 again.
    if (showing < -0.5f) {
        showing = 0.5f;
    }
    _cursorShowingTime = showing;
    if (Sprite* cursor = getLetter(static_cast<int>(_cursorPosition) + 1)) {
        cursor->setOpacity(showing >= 0.0f ? 255 : 0);
        cursor->setDirty(true);
    }
}

} // namespace fw
