/*
 * Puts up a page window and follows its load. The show method builds the title bar, back button
 * and web view, starts the request and the fade, and the web view then reports back through the
 * delegate methods, which turn the spinner on and off or log a failure. The object must already be
 * owned by a shared_ptr, as init() gives it, because the show method takes weak and shared
 * pointers to itself.
 */
#include "MemberCenter/BQWebMessageView.h"

#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQAnswerLimits.h"
#include "plat/Log.h"

namespace cv {

using namespace layout;

std::shared_ptr<BQWebMessageView> BQWebMessageView::init()
{
    return std::make_shared<BQWebMessageView>();
}

void BQWebMessageView::showMessageViewTitleAndMessageUrl(plat::ui::View* parent, const std::string& title,
                                                         const Text& url)
{
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*this, parent);
    BQViewLayoutConstraint::addWhiteBackground(*this);
    _titleBarView = BQViewLayoutConstraint::addTitleBarWithTitle(*this, title);
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    // The view holds the button and the button holds this handler, so a strong capture would form
    // a cycle and keep the window alive. The locked pointer also keeps the view alive while
    // closeView() takes it off its parent.
    _backButton = BQViewLayoutConstraint::addWhiteBackButtonWithTargetAction(*this, this, [weakSelf]() {
        if (auto self = weakSelf.lock()) {
            static_cast<BQWebMessageView&>(*self).closeView();
        }
    });

    _webView = std::make_shared<plat::ui::WebView>();
    _webView->setDelegate(std::static_pointer_cast<BQWebMessageView>(shared_from_this()));
    _webView->setFetchesPages(true);
    layout::addConstrained(*this, _webView);
    addConstraint(equal(*_webView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_webView, Attribute::Right, this, Attribute::Right, -scaled(12)));
    addConstraint(equal(*_webView, Attribute::Bottom, this, Attribute::Bottom));
    // No top constraint is set: the bottom edge and this height together fix the vertical place.
    _webView->addConstraint(layout::equalTo(*_webView, Attribute::Height, BQViewLayoutConstraint::contentViewSize()));
    if (url && url->compare(0, 8, "https://") == 0) {
        // Notices change under the same address: never show a stale copy.
        plat::URLRequest request;
        request.setURL(*url);
        request.setCachePolicy(plat::URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
        // A page that trickles in ends as the SDK's calls do, not at the
        // session's far longer default.
        request.setDeadlineInterval(BQAnswerLimits::kPageSeconds);
        // Kept for the failure log, so it is set before the load can report anything.
        _url = *url;
        _webView->loadRequest(request);
    } else {
        BQDebugLog::write("showMessageView", "not an https page: " + cv::describe(url));
        plat::log("BQWebMessageView: the page's address (%s) is not https; nothing is loaded",
                  BQRedaction::serverOf(url.value_or(std::string())).c_str());
    }

    setAlpha(0);
    plat::ui::View::animate(kFadeDuration, [weakSelf]() {
        if (auto self = weakSelf.lock()) {
            self->setAlpha(1);
        }
    });
}

void BQWebMessageView::webViewDidStartLoad(plat::ui::WebView&)
{
    BQViewLayoutConstraint::showActivity(*this);
}

void BQWebMessageView::webViewDidFinishLoad(plat::ui::WebView&)
{
    BQViewLayoutConstraint::hideActivity(*this);
    bringSubviewToFront(_webView.get());
}

void BQWebMessageView::webViewDidFailLoadWithError(plat::ui::WebView&, const plat::Error& error)
{
    plat::log("BQWebMessageView: the page from %s failed: %s (%s %lld)", BQRedaction::serverOf(_url).c_str(),
              error.localizedDescription().c_str(), error.domain.c_str(), static_cast<long long>(error.code));
}

void BQWebMessageView::closeView()
{
    removeFromSuperview();
}

} // namespace cv
