/*
 * Builds a clear panel from a web view and a spinner, and removes it again. create constructs the
 * object and then runs build, which makes the panel the web view's delegate; load events then
 * start and stop the spinner. Hiding always ends in hideAndCleanUp, with or without the fade.
 */
#include "UIWebViewIOS.h"

#include "plat/NotificationCenter.h"
#include "plat/ui/Animation.h"

namespace {

constexpr const char* kOrientationChanged = "UIDeviceOrientationDidChangeNotification";

} // namespace

std::shared_ptr<UIWebViewIOS> UIWebViewIOS::create(const plat::Rect& frame)
{
    auto panel = std::make_shared<UIWebViewIOS>(frame);
    // build calls shared_from_this, which throws until a shared_ptr owns the object, so this
    // cannot move into the constructor. It also makes _webView, which loadHtmlString uses
    // unchecked.
    panel->build();
    return panel;
}

UIWebViewIOS::UIWebViewIOS(const plat::Rect& frame) : plat::ui::View(frame)
{
}

UIWebViewIOS::~UIWebViewIOS()
{
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

void UIWebViewIOS::build()
{
    using namespace plat::ui;
    setBackgroundColor(Color::clear());
    const plat::Size size = frame().size;

    _webView = std::make_shared<WebView>();
    _webView->setFrame(plat::Rect{{0.0, 0.0}, size});
    _webView->setBackgroundColor(Color::clear());
    _webView->scrollView().setBounces(false);
    // The page holds the panel only weakly, as a delegate.
    _webView->setDelegate(std::static_pointer_cast<UIWebViewIOS>(shared_from_this()));
    addSubview(_webView);

    _indicatorView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    const plat::Size spinner = _indicatorView->intrinsicContentSize();
    // Added after the page, the spinner lies above it. In a 300 by 200 panel a 20 by 20 spinner
    // starts at (140, 90).
    _indicatorView->setFrame(
        plat::Rect{{size.width / 2.0 - spinner.width / 2.0, size.height / 2.0 - spinner.height / 2.0}, spinner});
    addSubview(_indicatorView);
}

void UIWebViewIOS::loadHtmlString(const std::string& html)
{
    _webView->loadHTMLString(html, kBaseURL);
}

void UIWebViewIOS::hide(bool animated)
{
    if (animated) {
        // The clean-up below may release the panel's last owner before the fade ends; lock then
        // gives null and the completion does nothing.
        std::weak_ptr<View> weak = weak_from_this();
        plat::ui::Animation::run(
            kHideDuration, 0.0, [this] { setAlpha(0.0); },
            [weak](bool) {
                if (auto panel = weak.lock()) {
                    static_cast<UIWebViewIOS*>(panel.get())->hideAndCleanUp();
                }
            });
    }
    hideAndCleanUp();
}

void UIWebViewIOS::hideAndCleanUp()
{
    plat::NotificationCenter::defaultCenter().removeObserver(this, kOrientationChanged);
    removeFromSuperview();
}

void UIWebViewIOS::webViewDidStartLoad(plat::ui::WebView&)
{
    _indicatorView->startAnimating();
}

void UIWebViewIOS::webViewDidFinishLoad(plat::ui::WebView&)
{
    _indicatorView->stopAnimating();
}

void UIWebViewIOS::webViewDidFailLoadWithError(plat::ui::WebView&, const plat::Error&)
{
    _indicatorView->stopAnimating();
}
