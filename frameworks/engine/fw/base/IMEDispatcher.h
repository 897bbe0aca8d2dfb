// Hands the system keyboard's input to the one text-input delegate attached
// at the moment, and its show/hide notices to every live delegate. It keeps
// plain pointers: each delegate registers and unregisters itself.
#pragma once

#include <cstddef>

namespace fw {

class IMEDelegate;
struct IMEKeyboardNotificationInfo;

class IMEDispatcher {
public:
    // Created on first use, lives until the process ends. Main thread only.
    static IMEDispatcher* sharedDispatcher();

    // Null and already registered delegates are ignored; new ones go first.
    void addDelegate(IMEDelegate* delegate);
    // Forgets the delegate; when it is the attached one, none is attached
    // afterwards (it is being destroyed, so it is not told).
    void removeDelegate(IMEDelegate* delegate);

    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // Dropped when text is null, count is 0 or nothing is attached.
    void dispatchInsertText(const char* text, size_t count);
    void dispatchDeleteBackward();

    // Every registered delegate hears these, newest first, attached or not.
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

private:
    IMEDispatcher();
    ~IMEDispatcher();

    struct Impl;
    Impl* _impl;
};

} // namespace fw
