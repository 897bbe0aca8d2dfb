// The transparent HTML panel that the scripts open over the game: a page
// filling the panel, with a grey spinner in its middle while the page loads.
// It has no border and no close button and stays at the frame it was given.
// The platform bridge makes it, lays it on the GL view and takes it away.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/View.h"
#include "plat/ui/WebView.h"

class UIWebViewIOS : public plat::ui::View, public plat::ui::WebViewDelegate {
public:
    // The base address every HTML text is loaded with.
    static constexpr const char* kBaseURL = "Dunmere announcement";
    // The fade that goes with closing; the panel leaves at once regardless.
    static constexpr double kHideDuration = 0.3;

    // A clear panel with the frame, its page filling it and its spinner
    // centred; the page reports its loads to the panel.
    static std::shared_ptr<UIWebViewIOS> create(const plat::Rect& frame);

    explicit UIWebViewIOS(const plat::Rect& frame);
    ~UIWebViewIOS() override;

    void loadHtmlString(const std::string& html);
    // Takes the panel off the screen at once; animated, it also fades out.
    void hide(bool animated);
    // Leaves the superview; harmless when called again.
    void hideAndCleanUp();

    const std::shared_ptr<plat::ui::WebView>& webView() const { return _webView; }
    const std::shared_ptr<plat::ui::ActivityIndicatorView>& indicatorView() const { return _indicatorView; }

    void webViewDidStartLoad(plat::ui::WebView&) override;
    void webViewDidFinishLoad(plat::ui::WebView&) override;
    // A failed load shows nothing but the stopped spinner.
    void webViewDidFailLoadWithError(plat::ui::WebView&, const plat::Error&) override;

private:
    void build();

    std::shared_ptr<plat::ui::WebView> _webView;
    std::shared_ptr<plat::ui::ActivityIndicatorView> _indicatorView;
};
