// A one-line editable text. Tapping it starts editing: it becomes the first
// responder and the keyboard rises; typing goes into it and the return key
// asks its delegate what to do.
#pragma once

#include <memory>
#include <string>

#include "plat/ui/Control.h"
#include "plat/ui/Label.h"
#include "plat/ui/TextHolder.h"

namespace plat::ui {

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad
};

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual void textFieldDidEndEditing(TextField&) {}
    // The return key was pressed; the answer says whether the field should
    // act on it (its end-on-exit actions run and editing ends).
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public TextHolder<Control> {
public:
    TextField();

    void setText(std::string text);
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(std::string placeholder);
    TextAlignment textAlignment() const { return _alignment; }
    void setTextAlignment(TextAlignment alignment) { _alignment = alignment; }
    bool isSecureTextEntry() const { return _secure; }
    void setSecureTextEntry(bool secure) { _secure = secure; }
    ReturnKeyType returnKeyType() const { return _returnKey; }
    void setReturnKeyType(ReturnKeyType type) { _returnKey = type; }
    KeyboardType keyboardType() const { return _keyboardType; }
    void setKeyboardType(KeyboardType type) { _keyboardType = type; }

    // Held weakly: the delegate is usually the view around the field.
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { _delegate = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return _delegate.lock(); }

    bool isEditing() const { return isFirstResponder(); }

    // What the keyboard does: typed text goes in at the end (the field
    // starts editing first when it is not); the return key asks the
    // delegate. Both answer false when the field cannot edit.
    bool insertText(const std::string& typed);
    bool pressReturn();
    // The delete key: the last character goes. False when not editing.
    bool deleteBackward();

    bool canBecomeFirstResponder() const override;
    bool handleTap(View* hit) override;
    std::string refusesTaps() const override;
    Size intrinsicContentSize() const override;
    // Its text, else its placeholder; a secure field's text stays hidden.
    std::vector<std::string> texts() const override;

protected:
    bool wantsKeyboard() const override { return true; }
    bool shouldBecomeFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::string _placeholder;
    TextAlignment _alignment = TextAlignment::Natural;
    bool _secure = false;
    ReturnKeyType _returnKey = ReturnKeyType::Default;
    KeyboardType _keyboardType = KeyboardType::Default;
    std::weak_ptr<TextFieldDelegate> _delegate;
};

} // namespace plat::ui
