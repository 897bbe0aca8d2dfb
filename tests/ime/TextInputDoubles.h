// Stand-ins for the classes that take typed text: a text field that opens
// and closes the keyboard through the GL view when it attaches and detaches,
// and an edit box that follows the keyboard's notices. Both write what
// happens to them into one shared journal.
#pragma once

#include <string>
#include <vector>

#include "base/IMEDelegate.h"

namespace fw::test {

using Journal = std::vector<std::string>;

// The GL view's keyboard switch, as the text field uses it.
struct FakeGLView {
    std::vector<bool> keyboardStates;
    void setIMEKeyboardState(bool open) { keyboardStates.push_back(open); }
};

class TextFieldDouble : public IMEDelegate {
public:
    TextFieldDouble(std::string name, Journal& journal, FakeGLView* view = nullptr)
        : _name(std::move(name)), _journal(journal), _view(view)
    {
    }

    bool allowAttach = true;
    bool allowDetach = true;
    std::string text;

    bool attachWithIME() override
    {
        const bool attached = IMEDelegate::attachWithIME();
        if (attached && _view) {
            _view->setIMEKeyboardState(true);
        }
        return attached;
    }
    bool detachWithIME() override
    {
        const bool detached = IMEDelegate::detachWithIME();
        if (detached && _view) {
            _view->setIMEKeyboardState(false);
        }
        return detached;
    }
    const std::string& getContentText() override { return text; }

protected:
    bool canAttachWithIME() override { return allowAttach; }
    void didAttachWithIME() override { _journal.push_back(_name + ".didAttach"); }
    bool canDetachWithIME() override { return allowDetach; }
    void didDetachWithIME() override { _journal.push_back(_name + ".didDetach"); }
    void insertText(const char* bytes, size_t count) override
    {
        text.append(bytes, count);
        _journal.push_back(_name + ".insert " + std::string(bytes, count));
    }
    void deleteBackward() override { _journal.push_back(_name + ".deleteBackward"); }

private:
    std::string _name;
    Journal& _journal;
    FakeGLView* _view;
};

class EditBoxDouble : public IMEDelegate {
public:
    EditBoxDouble(std::string name, Journal& journal) : _name(std::move(name)), _journal(journal) {}

    IMEKeyboardNotificationInfo* lastInfo = nullptr;

protected:
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { note("willShow", info); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { note("didShow", info); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { note("willHide", info); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { note("didHide", info); }

private:
    void note(const char* what, IMEKeyboardNotificationInfo& info)
    {
        lastInfo = &info;
        _journal.push_back(_name + "." + what);
    }

    std::string _name;
    Journal& _journal;
};

} // namespace fw::test
