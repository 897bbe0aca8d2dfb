// Shares a link or a picture to the social network through its share
// dialog, and tells one completion whether it went out. The completion is
// kept: a share started without one reports to the last one given. One
// process-wide instance; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "plat/SocialDialogs.h"
#include "plat/ui/Image.h"
#include "plat/ui/ViewController.h"

namespace cv {

class CVFacebookShare : public plat::SocialDialogDelegate, public std::enable_shared_from_this<CVFacebookShare> {
public:
    using Completion = std::function<void(bool shared)>;

    static CVFacebookShare& shareInstance();
    // The instance goes, with its completion (tests).
    static void destroyInstance();

    // The link is shared as it is, as data. When the dialog cannot be shown
    // it is tried once more in automatic mode.
    void corvanelFacebookShareFromLinkComplete(plat::ui::ViewController* from, const std::string& link,
                                               Completion complete = nullptr);
    // The picture, marked as made by the player, in the native dialog.
    void corvanelFacebookShareLocalImageCompletion(plat::ui::ViewController* from, const plat::ui::Image& image,
                                                   Completion completion = nullptr);
    // Gives the dialog the content and this object as delegate and shows
    // it; answers whether it could be shown.
    bool shareWithContent(plat::SocialDialog& dialog, const Value& content);

    const Completion& shareCallback() const { return _shareCallback; }

    void socialDialogDidComplete(plat::SocialDialogKind kind, const Value& results) override;
    void socialDialogDidFail(plat::SocialDialogKind kind, const plat::Error& error) override;
    void socialDialogDidCancel(plat::SocialDialogKind kind) override;

    CVFacebookShare() = default;

private:
    void report(bool shared);

    Completion _shareCallback;
};

} // namespace cv
