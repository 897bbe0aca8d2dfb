// A multi-line editable text. Tapping it starts editing: it becomes the
// first responder and the keyboard rises; each typed piece (the return key
// types a line break) is offered to the delegate before it goes in, and the
// delegate hears every change.
#pragma once

#include <memory>
#include <string>

#include "plat/ui/Label.h"
#include "plat/ui/TextField.h"
#include "plat/ui/TextHolder.h"

namespace plat::ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    // The replacement is about to take bytes [location, location + length)
    // of the text; false keeps the text as it is.
    virtual bool textViewShouldChangeTextInRange(TextView&, size_t /*location*/, size_t /*length*/,
                                                 const std::string& /*replacement*/)
    {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public TextHolder<View> {
public:
    TextView();

    // Tells the delegate nothing, as a program's change.
    void setText(std::string text);
    ReturnKeyType returnKeyType() const { return _returnKey; }
    void setReturnKeyType(ReturnKeyType type) { _returnKey = type; }
    bool isEditable() const { return _editable; }
    void setEditable(bool editable);
    // Space between the frame and the text; 8 above and below by default.
    const EdgeInsets& textContainerInset() const { return _inset; }
    void setTextContainerInset(const EdgeInsets& inset);

    // Held weakly: the delegate is usually the view around the text view.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { _delegate = std::move(delegate); }
    std::shared_ptr<TextViewDelegate> delegate() const { return _delegate.lock(); }

    bool isEditing() const { return isFirstResponder(); }

    // What the keyboard does: the typed text goes in at the end when the
    // delegate allows it (the view starts editing first when it is not).
    // False when the view cannot edit.
    bool insertText(const std::string& typed);
    // The return key: a line break typed.
    bool pressReturn() { return insertText("\n"); }
    // The delete key: the last character goes when the delegate allows it.
    // False when not editing.
    bool deleteBackward();

    // The size that shows the whole text (at least one line) at the width,
    // insets included; the height given does not bound it.
    Size sizeThatFits(Size size) const;

    bool canBecomeFirstResponder() const override { return _editable; }
    bool handleTap(View* hit) override;
    std::string refusesTaps() const override;
    Size intrinsicContentSize() const override;
    std::vector<std::string> texts() const override { return {_text}; }

protected:
    bool wantsKeyboard() const override { return true; }
    bool shouldBecomeFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    ReturnKeyType _returnKey = ReturnKeyType::Default;
    bool _editable = true;
    EdgeInsets _inset{8.0, 5.0, 8.0, 5.0};
    std::weak_ptr<TextViewDelegate> _delegate;
};

} // namespace plat::ui
