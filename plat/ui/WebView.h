// A page from the web or from HTML text. Loading is done by the host that
// shows pages (the test driver here), or by the view itself when it fetches
// pages: either reports the start, the end or the failure of each load, and
// the delegate hears of them. Before any load begins, the delegate may
// refuse it. Pages that finished loading make up the back and forward
// history. A finished page shows its text (its HTML reduced to text and
// line breaks, htmlToText), scrollable; no styles or pictures are drawn and
// no script runs: the scripts the caller evaluates are kept for the host to
// look at.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plat/Error.h"
#include "plat/URLRequest.h"
#include "plat/ui/Label.h"
#include "plat/ui/ScrollView.h"
#include "plat/ui/View.h"

namespace plat::ui {

class WebView;

// Why a load was asked for.
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before each load with its address (the base address, or
    // "about:blank" without one, for HTML text); false refuses it and the
    // page stays as it is.
    virtual bool webViewShouldStartLoad(WebView&, const std::string& url, WebViewNavigationType)
    {
        (void)url;
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const Error&) {}
};

class WebView : public View {
public:
    // The most of a fetched page's answer that is read (a longer one fails
    // its load) and of the text shown.
    static constexpr size_t kMaxPageBytes = 1024 * 1024;
    static constexpr size_t kMaxTextBytes = 64 * 1024;

    WebView();
    ~WebView() override;

    // Whether the view fetches the pages asked for by address itself: an
    // https page through a URL session (its server's certificate checked,
    // the transfer ended at kMaxPageBytes of the answer, inflated bytes
    // counted, or at the last request's deadline, a status other than 2xx
    // failing the load);
    // any other address fails its load as unsupported. HTML text finishes
    // loading on the main loop's next turn. Off by default: a host finishes
    // loads.
    void setFetchesPages(bool fetches) { _fetches = fetches; }
    bool fetchesPages() const { return _fetches; }
    // The text the finished page shows; empty before one finished.
    const std::string& pageText() const { return _pageText; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { _delegate = std::move(delegate); }

    // Each asks the delegate first (as Other); a refused load changes nothing.
    void loadRequest(const std::string& url);
    // The request's address, with its cache policy kept for the host (a
    // page asked for with ReloadIgnoringLocalCacheData is fetched afresh)
    // and its overall deadline, which the view's fetches keep until the
    // next request (a plain address: the default). A request without an
    // address loads nothing.
    void loadRequest(const URLRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // The current page again (asked as Reload); nothing before a page loaded
    // or was asked for.
    void reload();
    void stopLoading();

    // The history: pages that finished loading. Going back or forward asks
    // the delegate (as BackForward) and loads that page again.
    bool canGoBack() const { return _current > 0; }
    bool canGoForward() const { return _current >= 0 && _current + 1 < static_cast<int>(_history.size()); }
    void goBack();
    void goForward();

    // No script runs: the script is kept and the answer is empty.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return _scripts; }

    bool scalesPageToFit() const { return _scalesPageToFit; }
    void setScalesPageToFit(bool scales) { _scalesPageToFit = scales; }
    // The scroller the page moves in (its bounce, its offset).
    ScrollView& scrollView() { return *_scrollView; }
    const ScrollView& scrollView() const { return *_scrollView; }

    // The last request's address; empty after loading HTML text.
    const std::string& requestURL() const { return _url; }
    // The cache policy and the overall deadline of the last request (the
    // defaults for an address).
    URLRequest::CachePolicy requestCachePolicy() const { return _cachePolicy; }
    double requestDeadline() const { return _deadline; }
    const std::string& html() const { return _html; }
    const std::string& baseURL() const { return _baseURL; }
    bool isLoading() const { return _loading; }
    // How many loads began (after the delegate let them).
    int loadCount() const { return _loads; }

    // The host's side. Each answers false when no load is under way.
    bool startLoad();
    // Reports the start first when it was not reported.
    bool finishLoad();
    bool failLoad(const Error& error);

    void layoutSubviews() override;
    // The page follows a link to the address (a tap, or its script moving
    // the location): asked as LinkClicked, loaded when the delegate lets it.
    // Answers whether the load began.
    bool followLink(const std::string& url);

private:
    struct Fetch;
    friend struct Fetch;
    // Starts fetching the page of the current load (or fails it).
    void fetch(const std::string& url);
    // A fetch of load number `load` ended.
    void fetched(int load, const Error* error, long status, const std::string& body);
    void stopFetch();
    void showText(std::string text);

    struct Page {
        std::string url;
        std::string html;
        std::string baseURL;
    };
    static std::string addressOf(const Page& page);
    // Asks the delegate, then starts loading the page. historyIndex is where
    // the page already stands in the history, or -1 for a new one.
    bool begin(const Page& page, WebViewNavigationType type, int historyIndex);

    std::weak_ptr<WebViewDelegate> _delegate;
    std::shared_ptr<ScrollView> _scrollView;
    std::string _url;
    URLRequest::CachePolicy _cachePolicy = URLRequest::CachePolicy::UseProtocolCachePolicy;
    double _deadline = URLRequest::kDefaultDeadline;
    std::string _html;
    std::string _baseURL;
    bool _loading = false;
    bool _started = false;
    int _loads = 0;
    std::vector<Page> _history;
    int _current = -1;
    // Where the page being loaded goes in the history when it finishes.
    int _pendingIndex = -1;
    bool _scalesPageToFit = false;
    std::vector<std::string> _scripts;
    bool _fetches = false;
    std::shared_ptr<Fetch> _fetch;
    // The text of the page being fetched, shown when it finishes.
    std::string _fetchedText;
    std::string _pageText;
    std::shared_ptr<Label> _textLabel;
};

} // namespace plat::ui
