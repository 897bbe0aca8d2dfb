// The interface of every object that can take typed text (text fields, edit
// boxes): it registers with the text-input dispatcher for its whole life and
// answers the dispatcher's attach, detach, text and keyboard calls.
#pragma once

#include <string>

#include "base/EventKeyboard.h"
#include "math/Geometry.h"

namespace fw {

// What the view learns from a keyboard show or hide notification, in view
// coordinates: the keyboard's rectangle before and after its animation.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

class IMEDelegate {
public:
    // Unregisters; when it was attached, no delegate is attached afterwards.
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();
    // The text the delegate holds; an empty string unless overridden.
    virtual const std::string& getContentText();

protected:
    friend class IMEDispatcher;

    // Registers with the dispatcher.
    IMEDelegate();
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    // Only a delegate that overrides this can ever be attached.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // text holds count bytes of UTF-8, not terminated.
    virtual void insertText(const char* text, size_t count) {}
    virtual void deleteBackward() {}
    virtual void controlKey(EventKeyboard::KeyCode keyCode) {}

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) {}
};

} // namespace fw
