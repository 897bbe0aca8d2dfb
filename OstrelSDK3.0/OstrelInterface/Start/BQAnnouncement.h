// The publisher's announcement: a square window with a blue title bar, a
// close button and the announcement page in a web view. The start-up shows
// it last and goes on only when the player closes it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/View.h"
#include "plat/ui/WebView.h"

namespace cv {

class BQAnnouncement : public plat::ui::View, public plat::ui::WebViewDelegate {
public:
    using Block = std::function<void(bool closed)>;

    static constexpr double kFadeDuration = 0.25;
    static constexpr double kCornerRadius = 10.0;
    static constexpr double kWebMargin = 10.0;

    // Builds the window over the superview (the root view when null),
    // loads the page (a text that is no URL loads nothing; a page not all
    // come within BQAnswerLimits::kPageSeconds fails) and fades in. The
    // block hears YES once, when the player closes it.
    static std::shared_ptr<BQAnnouncement> showMessageViewAndMessageUrl(plat::ui::View* superview,
                                                                        const std::string& url, Block block);

    // The block hears YES (the first time only); the window goes.
    void closeView();

    void webViewDidFinishLoad(plat::ui::WebView& web) override;
    // Logs one line naming the page's scheme and host and why it failed;
    // the window stays, empty, until the player closes it.
    void webViewDidFailLoadWithError(plat::ui::WebView& web, const plat::Error& error) override;

    const std::shared_ptr<plat::ui::WebView>& messageWebview() const { return _messageWebview; }
    const std::shared_ptr<plat::ui::Button>& closeButton() const { return _closeButton; }
    const std::shared_ptr<plat::ui::ImageView>& titleBar() const { return _titleBar; }
    const std::string& webURL() const { return _webURL; }

private:
    void build(plat::ui::View* superview);

    std::string _webURL;
    Block _block;
    std::shared_ptr<plat::ui::WebView> _messageWebview;
    std::shared_ptr<plat::ui::Button> _closeButton;
    std::shared_ptr<plat::ui::ImageView> _titleBar;
};

} // namespace cv
