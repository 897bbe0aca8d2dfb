// The edit box's native text entry: a single-line field and a multi-line
// text view that sit over the game while the box is edited, and the
// controller that owns one of them at a time, sets its keyboard up from the
// box's input mode, flag and return type, keeps its text within the box's
// maximum length and reports editing back to the box.
//
// Text is held as UTF-16 and lengths and ranges count UTF-16 code units, as
// the device's text system does; the controller speaks UTF-8 to the box.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "math/Geometry.h"

namespace fw {

class GLView;
class NativeViewHost;

// A font: the name the device knows it by and its size in points.
struct NativeFont {
    std::string name;
    float pointSize = 0.0f;

    // The name the device's system font goes by.
    static const char* const kSystemFontName;
    static NativeFont system(float pointSize);
    // None when no installed font has the name.
    static std::optional<NativeFont> named(const std::string& name, float pointSize);
};

struct NativeColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
    bool operator==(const NativeColor& other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

// The device's keyboard settings, by their numbers.
namespace NativeKeyboard {
enum Type { kDefault = 0, kURL = 3, kPhonePad = 5, kEmailAddress = 7, kDecimalPad = 8 };
enum ReturnKey {
    kReturnDefault = 0,
    kReturnGo = 1,
    kReturnNext = 4,
    kReturnSearch = 6,
    kReturnSend = 7,
    kReturnDone = 9
};
enum Autocorrection { kAutocorrectionDefault = 0, kAutocorrectionNo = 1 };
enum Autocapitalization { kCapitalizeNone = 0, kCapitalizeWords = 1, kCapitalizeSentences = 2, kCapitalizeAll = 3 };
} // namespace NativeKeyboard

// A run of UTF-16 code units.
struct NativeTextRange {
    size_t location = 0;
    size_t length = 0;
};

class NativeTextInput;

// What a text input asks and tells the object that drives it; both kinds of
// input use the same calls.
class NativeTextInputDelegate {
public:
    virtual bool shouldBeginEditing(NativeTextInput& input) = 0;
    virtual bool shouldEndEditing(NativeTextInput& input) = 0;
    // Before typed or pasted text replaces the range.
    virtual bool shouldChangeText(NativeTextInput& input, NativeTextRange range, const std::u16string& replacement) = 0;
    // After the user changed the text (not after setText).
    virtual void textDidChange(NativeTextInput& input) = 0;
    // The single-line field's return key.
    virtual bool shouldReturn(NativeTextInput& input) = 0;

protected:
    ~NativeTextInputDelegate() = default;
};

// The multi-line view's placeholder: a label drawn behind its text.
struct NativePlaceholderLabel {
    Rect frame;
    std::u16string text;
    std::optional<NativeFont> font;
    NativeColor textColor{2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    float alpha = 0.0f;
    // How long the last change of alpha was animated over (seconds).
    float alphaAnimationDuration = 0.0f;
    bool behindSiblings = false;
};

// What both kinds of text input answer: the view's frame, visibility, place
// on the host and first-responder status, the text and its looks, the
// keyboard settings, and the keys the keyboard sends.
class NativeTextInput {
public:
    virtual ~NativeTextInput();
    NativeTextInput(const NativeTextInput&) = delete;
    NativeTextInput& operator=(const NativeTextInput&) = delete;

    virtual bool isMultiline() const = 0;

    // ---- the view
    const Rect& getFrame() const { return _frame; }
    virtual void setFrame(const Rect& frame) { _frame = frame; }
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden) { _hidden = hidden; }
    bool hasClearBackground() const { return _clearBackground; }
    void setClearBackground(bool clear) { _clearBackground = clear; }
    // The host it sits on, or null.
    NativeViewHost* getSuperview() const { return _superview; }
    void addToSuperview(NativeViewHost* host);
    void removeFromSuperview();

    // Only an input on a host can take the keyboard, and only when its
    // delegate agrees; resigning asks the delegate too.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return _firstResponder; }

    // ---- the text input's own interface
    void fwui_setDelegate(NativeTextInputDelegate* delegate) { _delegate = delegate; }
    const std::u16string& fwui_text() const { return _text; }
    virtual void fwui_setText(const std::u16string& text);
    virtual std::optional<std::u16string> fwui_placeholder() const = 0;
    virtual void fwui_setPlaceholder(const std::u16string& placeholder) = 0;
    // Only the multi-line view has one (made on first use).
    virtual NativePlaceholderLabel* fwui_placeholderLabel() { return nullptr; }
    const std::optional<NativeColor>& fwui_textColor() const { return _textColor; }
    void fwui_setTextColor(const NativeColor& color) { _textColor = color; }
    const std::optional<NativeFont>& fwui_font() const { return _font; }
    void fwui_setFont(const NativeFont& font) { _font = font; }
    bool fwui_secureTextEntry() const { return _secureTextEntry; }
    void fwui_setSecureTextEntry(bool secure) { _secureTextEntry = secure; }
    int fwui_alignment() const { return _alignment; }
    void fwui_setTextHorizontalAlignment(int alignment) { _alignment = alignment; }

    // ---- keyboard settings
    int getKeyboardType() const { return _keyboardType; }
    void setKeyboardType(int type) { _keyboardType = type; }
    int getReturnKeyType() const { return _returnKeyType; }
    void setReturnKeyType(int type) { _returnKeyType = type; }
    int getAutocorrectionType() const { return _autocorrectionType; }
    void setAutocorrectionType(int type) { _autocorrectionType = type; }
    int getAutocapitalizationType() const { return _autocapitalizationType; }
    void setAutocapitalizationType(int type) { _autocapitalizationType = type; }

    // ---- what the keyboard sends while the input is first responder.
    // Typed text (UTF-8; malformed text is dropped) replaces the text being
    // composed, or goes in at the end, when the delegate allows; a line feed
    // is the return key. Each answers whether the text changed.
    bool insertText(const std::string& utf8);
    bool deleteBackward();
    // An input method's composition: shown in the text, marked, not checked
    // against the delegate until committed.
    void setMarkedText(const std::string& utf8);
    // Commits the composition as typed.
    void unmarkText();
    bool hasMarkedText() const { return _markedRange.has_value(); }
    virtual void pressReturn() = 0;

protected:
    NativeTextInput() = default;
    explicit NativeTextInput(const Rect& frame) : _frame(frame) {}

    NativeTextInputDelegate* delegate() const { return _delegate; }
    // Replaces the range after asking the delegate; then reports the change.
    bool replaceText(NativeTextRange range, const std::u16string& replacement);
    // A change the user made: the delegate hears of it.
    virtual void userChangedText();

    std::u16string _text;

private:
    Rect _frame;
    bool _hidden = false;
    bool _clearBackground = false;
    NativeViewHost* _superview = nullptr;
    bool _firstResponder = false;
    bool _resigning = false;
    NativeTextInputDelegate* _delegate = nullptr;
    std::optional<NativeColor> _textColor;
    std::optional<NativeFont> _font;
    bool _secureTextEntry = false;
    int _alignment = 0;
    int _keyboardType = NativeKeyboard::kDefault;
    int _returnKeyType = NativeKeyboard::kReturnDefault;
    int _autocorrectionType = NativeKeyboard::kAutocorrectionDefault;
    int _autocapitalizationType = NativeKeyboard::kCapitalizeSentences;
    std::optional<NativeTextRange> _markedRange;
};

// One line: the return key asks the delegate and never enters a line feed;
// the text sits inside the bounds inset by the text inset.
class FWUISingleLineTextField : public NativeTextInput {
public:
    FWUISingleLineTextField(const Rect& frame, float textInset) : NativeTextInput(frame), _textInset(textInset) {}

    bool isMultiline() const override { return false; }
    std::optional<std::u16string> fwui_placeholder() const override { return _placeholder; }
    void fwui_setPlaceholder(const std::u16string& placeholder) override { _placeholder = placeholder; }
    void pressReturn() override;

    Rect textRectForBounds(const Rect& bounds) const;
    Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

    // Vertical content alignment (0 centre) and border style (0 none).
    int contentVerticalAlignment = 0;
    int borderStyle = 0;

private:
    float _textInset;
    std::optional<std::u16string> _placeholder;
};

// Several lines: the return key enters a line feed. Its placeholder is a
// label that fades out once there is text and back in when it is emptied.
class FWUIMultilineTextField : public NativeTextInput {
public:
    static constexpr float kPlaceholderFadeDuration = 0.25f;

    FWUIMultilineTextField(const Rect& frame, float textInset) : NativeTextInput(frame), _textInset(textInset) {}

    bool isMultiline() const override { return true; }
    void fwui_setText(const std::u16string& text) override;
    std::optional<std::u16string> fwui_placeholder() const override;
    void fwui_setPlaceholder(const std::u16string& placeholder) override;
    NativePlaceholderLabel* fwui_placeholderLabel() override { return &placeHolderLabel(); }
    void pressReturn() override;

    NativePlaceholderLabel& placeHolderLabel();
    bool hasPlaceHolderLabel() const { return _placeHolderLabel.has_value(); }
    // What drawing and layout do to the placeholder.
    void drawRect();
    void layoutSubviews();

protected:
    void userChangedText() override;

private:
    // Fades the placeholder in or out after the text changed.
    void textChanged();

    float _textInset;
    std::optional<NativePlaceholderLabel> _placeHolderLabel;
};

// The edit box's side of the native view: the maximum length it keeps and
// the editing it hears of. Text is UTF-8.
class NativeEditBoxClient {
public:
    // Negative: no limit.
    virtual int getMaxLength() = 0;
    virtual void editingDidBegin() = 0;
    virtual void editingChanged(const std::string& text) = 0;
    virtual void editingDidEnd(const std::string& text, int endAction) = 0;

protected:
    ~NativeEditBoxClient() = default;
};

// Owns the current text input (multi-line at first) and drives it for one
// edit box.
class UIEditBoxImplIOS_objc : public NativeTextInputDelegate {
public:
    // frame in points. The GL view is retained: its scale sets the text
    // inset and its native host takes the input while the keyboard is open.
    // editBox is not owned and must outlive this object.
    UIEditBoxImplIOS_objc(const Rect& frame, NativeEditBoxClient* editBox, GLView* glView);
    ~UIEditBoxImplIOS_objc();
    UIEditBoxImplIOS_objc(const UIEditBoxImplIOS_objc&) = delete;
    UIEditBoxImplIOS_objc& operator=(const UIEditBoxImplIOS_objc&) = delete;

    // 0 multi-line; anything else one line, with its keyboard.
    void setInputMode(int mode);
    void setInputFlag(int flag);
    void setReturnType(int returnType);
    void setKeyboardType(int type);

    void setFont(const NativeFont& font);
    void setTextColor(const NativeColor& color);
    void setPlaceholderFont(const NativeFont& font);
    void setPlaceholderTextColor(const NativeColor& color);
    // UTF-8; malformed text is ignored.
    void setText(const std::string& text);
    void setPlaceHolder(const std::string& placeholder);
    void setTextHorizontalAlignment(int alignment);
    // UTF-8.
    std::string text() const;
    std::u16string text16() const { return _textInput ? _textInput->fwui_text() : std::u16string(); }
    std::string getDefaultFontName() const;

    void setVisible(bool visible);
    void updateFrame(const Rect& frame);
    void openKeyboard();
    void closeKeyboard();
    bool isEditState() const { return _editState; }
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);

    const Rect& frameRect() const { return _frameRect; }
    NativeEditBoxClient* editBox() const { return _editBox; }
    // Null: nothing more is reported (the box is going away).
    void setEditBox(NativeEditBoxClient* editBox) { _editBox = editBox; }
    NativeTextInput* textInput() const { return _textInput.get(); }
    // Null leaves no input (editing on the old one ends first).
    void setTextInput(std::unique_ptr<NativeTextInput> textInput);
    int dataInputMode() const { return _dataInputMode; }
    int keyboardReturnType() const { return _keyboardReturnType; }
    bool returnPressed() const { return _returnPressed; }
    // How editing ended, for the edit box: 1 next, 3 go or send, else 0.
    int getEndAction() const;
    // The inset of the text from the input's edges, in points.
    float textInset() const;

    // ---- NativeTextInputDelegate
    bool shouldBeginEditing(NativeTextInput& input) override;
    bool shouldEndEditing(NativeTextInput& input) override;
    bool shouldChangeText(NativeTextInput& input, NativeTextRange range, const std::u16string& replacement) override;
    void textDidChange(NativeTextInput& input) override;
    bool shouldReturn(NativeTextInput& input) override;

private:
    NativeViewHost* host() const;
    void createMultiLineTextField();
    void createSingleLineTextField();

    bool _editState = false;
    bool _returnPressed = false;
    int _dataInputMode = 5;
    int _keyboardReturnType = 0;
    std::unique_ptr<NativeTextInput> _textInput;
    NativeEditBoxClient* _editBox;
    Rect _frameRect;
    GLView* _glView;
    // Work put off to the main queue holds this weakly.
    std::shared_ptr<int> _alive;
};

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string nativeTextToUTF8(const std::u16string& text);

} // namespace fw
