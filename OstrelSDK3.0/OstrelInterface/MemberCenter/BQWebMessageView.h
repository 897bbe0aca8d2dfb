// A titled window showing one web page (the service terms, a notice) over
// a view at the SDK's window size, fading in over 0.25 s. Its white back
// button takes it away, and only it. Only https pages are loaded: any other
// address leaves the page empty. The page is always fetched afresh, never
// from a local cache, and fails when it has not all come within
// BQAnswerLimits::kPageSeconds; a spinner runs while it loads and stays when
// the load fails. A page that is not loaded or fails logs one line naming
// its scheme and host.
#pragma once

#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/View.h"
#include "plat/ui/WebView.h"

namespace cv {

class BQWebMessageView : public plat::ui::View, public plat::ui::WebViewDelegate {
public:
    static constexpr double kFadeDuration = 0.25;

    static std::shared_ptr<BQWebMessageView> init();

    // Over the parent (the root view when null).
    void showMessageViewTitleAndMessageUrl(plat::ui::View* parent, const std::string& title, const Text& url);
    void closeView();

    void webViewDidStartLoad(plat::ui::WebView& web) override;
    void webViewDidFinishLoad(plat::ui::WebView& web) override;
    void webViewDidFailLoadWithError(plat::ui::WebView& web, const plat::Error& error) override;

    const std::shared_ptr<plat::ui::WebView>& webView() const { return _webView; }
    const std::shared_ptr<plat::ui::ImageView>& titleBarView() const { return _titleBarView; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }

    BQWebMessageView() = default;

private:
    std::string _url;
    std::shared_ptr<plat::ui::WebView> _webView;
    std::shared_ptr<plat::ui::ImageView> _titleBarView;
    std::shared_ptr<plat::ui::Button> _backButton;
};

} // namespace cv
