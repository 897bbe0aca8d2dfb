/*
 * Keeps the list of live text-input delegates and the one that is attached, and routes keyboard
 * input and notices to them. A delegate's base constructor and destructor maintain the list, while
 * attaching and detaching go through a handshake: the can-calls are asked first, then the state
 * changes, then the did-calls report it. Typed text reaches the attached delegate alone; keyboard
 * notices go to the whole list.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <list>
#include <vector>

#include "base/IMEDelegate.h"

namespace fw {

// ---- IMEDelegate ---------------------------------------------------------

IMEDelegate::IMEDelegate()
{
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate()
{
    // The derived part is already gone here, so a virtual call would reach only the base versions;
    // removeDelegate just compares and drops the pointer.
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText()
{
    // Static because the caller receives a reference, which must outlive this call.
    static const std::string empty;
    return empty;
}

// ---- IMEDispatcher -------------------------------------------------------

struct IMEDispatcher::Impl {
    std::list<IMEDelegate*> delegates;
    IMEDelegate* attached = nullptr;

    bool contains(IMEDelegate* delegate) const
    {
        return std::find(delegates.begin(), delegates.end(), delegate) != delegates.end();
    }
};

IMEDispatcher::IMEDispatcher() : _impl(new Impl)
{
}

IMEDispatcher::~IMEDispatcher()
{
    delete _impl;
}

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    // The first delegate's constructor creates it, so it is destroyed after
    // every delegate that lives in static storage.
    static IMEDispatcher instance;
    return &instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (!delegate || _impl->contains(delegate)) {
        return;
    }
    _impl->delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    auto it = std::find(_impl->delegates.begin(), _impl->delegates.end(), delegate);
    if (it == _impl->delegates.end()) {
        return;
    }
    // Cleared along with the list entry, otherwise the next typed text would go to a destroyed
    // object.
    if (_impl->attached == delegate) {
        _impl->attached = nullptr;
    }
    _impl->delegates.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || !_impl->contains(delegate)) {
        return false;
    }
    IMEDelegate* old = _impl->attached;
    if (old) {
        // Attaching the attached delegate again succeeds without asking it or sending a second
        // notice.
        if (old == delegate) {
            return true;
        }
        // Both sides are asked before anything changes, so a refusal from either leaves the old
        // delegate attached and unnotified.
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        // Emptied before the notice, so the old delegate already finds itself detached inside
        // didDetachWithIME.
        _impl->attached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    _impl->attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    // With delegate known to be non-null, the comparison also covers the case where nothing is
    // attached.
    if (!delegate || _impl->attached != delegate || !delegate->canDetachWithIME()) {
        return false;
    }
    _impl->attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t count)
{
    if (!text || count == 0 || !_impl->attached) {
        return;
    }
    _impl->attached->insertText(text, count);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_impl->attached) {
        _impl->attached->deleteBackward();
    }
}

namespace {

// Walks a copy of the list so a delegate may create or destroy delegates from
// its notice; one destroyed meanwhile is skipped.
template <class Call>
void notifyAll(const std::list<IMEDelegate*>& delegates, Call call)
{
    // Erasing a list node invalidates iterators to it, so the walk must not run on the live list.
    const std::vector<IMEDelegate*> snapshot(delegates.begin(), delegates.end());
    for (IMEDelegate* delegate : snapshot) {
        // The pointer is only compared until it is found in the live list. With A, B and C
        // registered, if A's notice destroys B, then B is skipped and C is still called; a
        // delegate created during A's notice is not in the copy and waits for the next notice.
        if (std::find(delegates.begin(), delegates.end(), delegate) != delegates.end()) {
            call(delegate);
        }
    }
}

} // namespace

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(_impl->delegates, [&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(_impl->delegates, [&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(_impl->delegates, [&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(_impl->delegates, [&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

} // namespace fw
