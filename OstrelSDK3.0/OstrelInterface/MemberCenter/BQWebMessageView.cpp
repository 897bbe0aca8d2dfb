#include "MemberCenter/BQWebMessageView.h"

#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"

namespace cv {

using layout::equal;
using plat::ui::Attribute;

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
    _closeButton = BQViewLayoutConstraint::addCloseButtonWithTargetAction(*this, this, [weakSelf]() {
        if (auto self = weakSelf.lock()) {
            static_cast<BQWebMessageView&>(*self).closeView();
        }
    });

    _webView = std::make_shared<plat::ui::WebView>();
    layout::addConstrained(*this, _webView);
    addConstraint(equal(*_webView, Attribute::Top, _titleBarView.get(), Attribute::Bottom));
    for (Attribute a : {Attribute::Left, Attribute::Right, Attribute::Bottom}) {
        addConstraint(equal(*_webView, a, this, a));
    }
    if (url && url->compare(0, 8, "https://") == 0) {
        _webView->loadRequest(*url);
    } else {
        BQDebugLog::write("showMessageView", "not an https page: " + cv::describe(url));
    }

    setAlpha(0);
    plat::ui::View::animate(kFadeDuration, [weakSelf]() {
        if (auto self = weakSelf.lock()) {
            self->setAlpha(1);
        }
    });
}

void BQWebMessageView::closeView()
{
    removeFromSuperview();
}

} // namespace cv
