// A page from the web or from HTML text. Loading is done by the host that
// shows pages (the test driver here): it reports the start, the end or the
// failure of each load, and the delegate hears of them.
#pragma once

#include <memory>
#include <string>

#include "plat/Error.h"
#include "plat/ui/View.h"

namespace plat::ui {

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const Error&) {}
};

class WebView : public View {
public:
    WebView() = default;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { _delegate = std::move(delegate); }

    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void reload();
    void stopLoading();

    // The last request's address; empty after loading HTML text.
    const std::string& requestURL() const { return _url; }
    const std::string& html() const { return _html; }
    const std::string& baseURL() const { return _baseURL; }
    bool isLoading() const { return _loading; }
    // How many loads were asked for.
    int loadCount() const { return _loads; }

    // The host's side. Each answers false when no load is under way.
    bool startLoad();
    // Reports the start first when it was not reported.
    bool finishLoad();
    bool failLoad(const Error& error);

private:
    std::weak_ptr<WebViewDelegate> _delegate;
    std::string _url;
    std::string _html;
    std::string _baseURL;
    bool _loading = false;
    bool _started = false;
    int _loads = 0;
};

} // namespace plat::ui
