/*
 * Builds a share dialog for a link or a picture, shows it with this object as its delegate, and
 * turns the dialog's later answer into true or false for the stored completion. Both entry points
 * store the completion before showing and then go through shareWithContent; the answer comes back
 * through one of the three socialDialog methods, which log it and call report. A failure and a
 * cancel both arrive as false.
 */
#include "Share/CVFacebookShare.h"

#include "Core/CVSharedSlot.h"
#include "plat/Log.h"

namespace cv {

CVFacebookShare& CVFacebookShare::shareInstance()
{
    return sharedObject<CVFacebookShare>();
}

void CVFacebookShare::destroyInstance()
{
    takeSharedObject<CVFacebookShare>();
}

void CVFacebookShare::corvanelFacebookShareFromLinkComplete(plat::ui::ViewController* from, const std::string& link,
                                                            Completion complete)
{
    if (complete) {
        _shareCallback = std::move(complete);
    }
    plat::SocialDialog dialog(plat::SocialDialogKind::Share);
    dialog.setFromViewController(from);
    const Value content = Value::dict({{"contentURL", link}});
    plat::log("facebook share");
    if (!shareWithContent(dialog, content)) {
        dialog.setMode(plat::ShareDialogMode::Automatic);
        shareWithContent(dialog, content);
    }
}

void CVFacebookShare::corvanelFacebookShareLocalImageCompletion(plat::ui::ViewController* from,
                                                                const plat::ui::Image& image, Completion completion)
{
    if (completion) {
        _shareCallback = std::move(completion);
    }
    const Value photo =
        Value::dict({{"width", image.pixelWidth()}, {"height", image.pixelHeight()}, {"userGenerated", true}});
    plat::SocialDialog dialog(plat::SocialDialogKind::Share);
    dialog.setFromViewController(from);
    dialog.setMode(plat::ShareDialogMode::Native);
    shareWithContent(dialog, Value::dict({{"photos", Value::array({photo})}}));
}

bool CVFacebookShare::shareWithContent(plat::SocialDialog& dialog, const Value& content)
{
    dialog.setContent(content);
    // The dialog gets a weak reference, which is empty unless a shared_ptr owns this object, so an
    // instance on the stack would hear no answer.
    dialog.setDelegate(weak_from_this());
    return dialog.show();
}

void CVFacebookShare::socialDialogDidComplete(plat::SocialDialogKind, const Value&)
{
    plat::log("facebook share success");
    report(true);
}

void CVFacebookShare::socialDialogDidFail(plat::SocialDialogKind, const plat::Error& error)
{
    plat::log("facebook share fail - %s", error.localizedDescription().c_str());
    report(false);
}

void CVFacebookShare::socialDialogDidCancel(plat::SocialDialogKind)
{
    plat::log("facebook share fail");
    report(false);
}

void CVFacebookShare::report(bool shared)
{
    // Kept for the next share that comes without a completion.
    if (_shareCallback) {
        // Calls a copy, because the callback may start a new share that replaces _shareCallback
        // while the old function is still running.
        Completion callback = _shareCallback;
        callback(shared);
    }
}

} // namespace cv
