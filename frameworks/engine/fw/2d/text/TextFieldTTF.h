// A label that takes typed text from the system keyboard. While attached to
// the text-input dispatcher it receives inserted text, backspaces and
// editing keys. It keeps the typed text apart from what it shows: the
// placeholder (in its own colour) while the text is empty, a mask character
// per character in password mode, and an optional blinking cursor. A
// delegate may refuse attaching, detaching, insertions and deletions, and may
// take over drawing.
#pragma once

#include <cstddef>
#include <string>

#include "2d/text/Label.h"
#include "base/IMEDelegate.h"

namespace fw {

class Camera;
class TextFieldTTF;

// Each answer of true refuses the change (or replaces the drawing); the
// defaults allow everything.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool vetoAttach(TextFieldTTF* sender) { return false; }
    virtual bool vetoDetach(TextFieldTTF* sender) { return false; }
    // text holds length bytes of UTF-8, not terminated.
    virtual bool vetoInsert(TextFieldTTF* sender, const char* text, size_t length) { return false; }
    // The last character of the text, length bytes.
    virtual bool vetoDelete(TextFieldTTF* sender, const char* deletedText, size_t length) { return false; }
    virtual bool replaceVisit(TextFieldTTF* sender, Renderer* renderer, const Mat4& transform, uint32_t flags)
    {
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    // A font name that is an existing file is tried as a TrueType font; any
    // other name (or a file that gives no font) is a system font.
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool initWithPlaceHolderAndFont(const std::string& placeholder, const std::string& fontName, float fontSize);

    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }

    // Become (stop being) the dispatcher's attached delegate; on success the
    // GL view shows (hides) the keyboard. False when refused.
    bool attachWithIME() override;
    bool detachWithIME() override;
    bool isAttachedWithIME() const { return _isAttachedWithIME; }

    virtual const Color4B& getPlaceHolderColor() const { return _placeHolderColor; }
    virtual void setPlaceHolderColor(const Color3B& color);
    virtual void setPlaceHolderColor(const Color4B& color);
    // Inserts the text as if typed.
    virtual void appendText(const std::string& text);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setPasswordEnabled(bool enabled);
    // An empty text or the current one is ignored.
    virtual void setPasswordStyleText(const std::string& text);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    virtual bool isPasswordEnabled() const { return _passwordEnabled; }

    // The text-input hooks.
    virtual bool canAttach();
    virtual bool canDetach();
    virtual void didAttach();
    virtual void didDetach();
    // Cut at the first line feed; the line feed itself detaches the field
    // unless the delegate refuses "\n".
    void insertText(const char* text, size_t length) override;
    // Removes the last character (at the cursor when it is on).
    void deleteBackward() override;
    virtual const std::string& getInputText() const { return _inputText; }
    const std::string& getContentText() override { return _inputText; }
    // Back leaves the field; home, end, left, right and delete move or edit
    // at the cursor. Only with the cursor on.
    virtual void handleControlKey(EventKeyboard::KeyCode key);

    // The typed text (never the mask or the placeholder).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    // The colour of typed text; shown while there is some.
    void setTextColor(const Color4B& color) override;
    // Characters of the typed text.
    size_t getCharCount() const { return _charCount; }

    // Only for a TrueType field.
    void setCursorEnabled(bool enabled);
    bool isCursorEnabled() const { return _cursorEnabled; }
    void setCursorChar(char cursor);
    char getCursorChar() const { return _cursorChar; }
    // Ignored past the end of the text or without the cursor.
    void setCursorPosition(size_t position);
    size_t getCursorPosition() const { return _cursorPosition; }
    // Puts the cursor before the letter under a screen point (GL
    // coordinates), or at the end when the point is on the field but on no
    // letter.
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Label::visit;
    // Blinks the cursor: shown while the showing time is not negative.
    void update(float delta) override;

    TextFieldTTF();

protected:
    ~TextFieldTTF() override;

    // The dispatcher's names for the hooks.
    bool canAttachWithIME() override { return canAttach(); }
    bool canDetachWithIME() override { return canDetach(); }
    void didAttachWithIME() override { didAttach(); }
    void didDetachWithIME() override { didDetach(); }
    void controlKey(EventKeyboard::KeyCode key) override { handleControlKey(key); }

    // Shows the text again with the cursor at this position.
    void moveCursorTo(size_t position);

    TextFieldDelegate* _delegate = nullptr;
    size_t _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _placeHolderColor{127, 127, 127, 255};
    Color4B _colorText{255, 255, 255, 255};
    bool _passwordEnabled = false;
    std::string _passwordStyleText{"\xE2\x80\xA2"};
    bool _cursorEnabled = false;
    size_t _cursorPosition = 0;
    char _cursorChar = '|';
    float _cursorShowingTime = 0.0f;
    bool _isAttachedWithIME = false;
};

} // namespace fw
