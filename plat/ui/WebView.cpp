/*
 * Every way of asking for a page ends in begin(), which asks the delegate, records the page and
 * gives the load a number from _loads. The load then stays open until finishLoad() or failLoad()
 * closes it, called by the host, by a fetch's end or by a turn of the main loop. Late answers
 * carry their load's number and are dropped once a newer load began or loading stopped. The
 * history and the shown text change only when a load finishes, so a refused or failed load leaves
 * both as they were.
 */
#include "plat/ui/WebView.h"

#include <algorithm>

#include "plat/MainLoop.h"
#include "plat/URLError.h"
#include "plat/URLSession.h"
#include "plat/ui/HtmlText.h"
#include "plat/ui/TextMetrics.h"

namespace plat::ui {

namespace {

// The page's text: its distance from the view's edges, its font.
constexpr double kTextInset = 8.0;
// Shared by the label and by the measuring in layoutSubviews(), so the label's frame is as high as
// its text needs.
const Font kTextFont = Font::system(14.0);

} // namespace

// One page's fetch: the answer's body, which the session bounds, for the
// view that asked.
struct WebView::Fetch : URLSessionDelegate {
    // Weak, so a slow answer does not keep a discarded view alive; stopFetch() empties it to
    // silence the fetch.
    std::weak_ptr<View> view;
    // The view's _loads when the fetch began; fetched() compares the two.
    int load = 0;
    std::string body;
    // Stays 0 when no response arrived, which fetched() counts as a failed load.
    long status = 0;
    std::shared_ptr<URLSessionTask> task;

    void didReceiveResponse(URLSessionTask&, const HTTPURLResponse& response) override { status = response.statusCode; }
    void didReceiveData(URLSessionTask&, const std::string& bytes) override { body += bytes; }
    void didCompleteWithError(URLSessionTask&, const Error* error) override
    {
        // Letting go of the task first breaks the ring of task, session and fetch.
        task.reset();
        // The lock holds the view through the call. A view that is gone, or was detached by
        // stopFetch(), gives null here and the end is ignored.
        const std::shared_ptr<View> shown = view.lock();
        if (auto* web = dynamic_cast<WebView*>(shown.get())) {
            // fetched() drops the view's _fetch before it reads body, so this reference relies on
            // the session's hold on its delegate during the call.
            web->fetched(load, error, status, body);
        }
    }
};

// The scroll view exists from the start because scrollView() hands out a reference to it, but it
// joins the view tree only with the first text.
WebView::WebView() : _scrollView(std::make_shared<ScrollView>())
{
}

WebView::~WebView()
{
    stopFetch();
}

void WebView::stopFetch()
{
    if (_fetch) {
        // Detached before the cancel, so an end delivered by the cancelling cannot reach the view.
        _fetch->view.reset();
        // The fetch lets go of its task: the session keeps the fetch (its
        // delegate) until the task's end is delivered, and a fetch holding
        // the task would keep all three alive if that end never came.
        if (const std::shared_ptr<URLSessionTask> task = std::move(_fetch->task)) {
            task->cancel();
        }
        _fetch.reset();
    }
}

void WebView::fetch(const std::string& url)
{
    stopFetch();
    _fetchedText.clear();
    const int load = _loads;
    std::weak_ptr<View> weak = weak_from_this();
    // Failures found before any transfer are posted, so the delegate hears of them after the
    // caller's loadRequest() has returned. By then the view may be gone, a newer load may have
    // begun or this one may have been stopped; each of the three is checked.
    const auto failLater = [weak, load](Error error) {
        MainLoop::post([weak, load, error]() {
            const std::shared_ptr<View> shown = weak.lock();
            auto* web = dynamic_cast<WebView*>(shown.get());
            if (web != nullptr && web->_loads == load && web->_loading) {
                web->failLoad(error);
            }
        });
    };
    // An address shorter than eight characters compares unequal too, and the match is exact in
    // case.
    if (url.compare(0, 8, "https://") != 0) {
        // Only pages from servers whose certificate is checked are fetched.
        failLater(makeURLError(URLErrorUnsupportedURL, url, "only https pages are fetched"));
        return;
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->view = weak;
    fetch->load = load;
    URLRequest request;
    request.setURL(url);
    request.setCachePolicy(_cachePolicy);
    request.setTimeoutInterval(30.0);
    request.setDeadlineInterval(_deadline);
    // The session stops at the bound (inflated bytes counted), so a page that
    // inflates far past it never reaches memory.
    request.setMaximumAnswerBytes(static_cast<int64_t>(kMaxPageBytes));
    auto session = URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration(), fetch);
    fetch->task = session->dataTaskWithRequest(request);
    if (!fetch->task) {
        failLater(makeURLError(URLErrorUnknown, url, "no task could be made"));
        return;
    }
    _fetch = fetch;
    startLoad();
    fetch->task->resume();
    session->finishTasksAndInvalidate();
}

void WebView::fetched(int load, const Error* error, long status, const std::string& body)
{
    // The number alone is not enough: stopLoading() leaves _loads as it is and only clears
    // _loading.
    if (load != _loads || !_loading) {
        return;
    }
    // The delegate called below may release the last owner of the view; this holds it until the
    // method returns.
    std::shared_ptr<View> keep = weak_from_this().lock();
    // The transfer has ended, so the stopFetch() inside finishLoad() or failLoad() finds nothing
    // to cancel.
    _fetch.reset();
    if (error != nullptr) {
        failLoad(*error);
    } else if (status < 200 || status >= 300) {
        failLoad(makeURLError(URLErrorBadServerResponse, _url, "status " + std::to_string(status)));
    } else {
        // Parked here until finishLoad() moves it into showText().
        _fetchedText = htmlToText(body, kMaxTextBytes);
        finishLoad();
    }
}

void WebView::showText(std::string text)
{
    _pageText = std::move(text);
    // Without a label an empty text needs no views. Once the label exists, an empty text still
    // goes through, so that the former page's text disappears.
    if (!_textLabel && _pageText.empty()) {
        return;
    }
    if (!_textLabel) {
        _textLabel = std::make_shared<Label>();
        _textLabel->setNumberOfLines(0);
        _textLabel->setFont(kTextFont);
        _textLabel->setTextColor(Color::white(0.2, 1.0));
        _scrollView->addSubview(_textLabel);
        addSubview(_scrollView);
    }
    _textLabel->setText(_pageText);
    // A new page starts at its top, wherever the former one was scrolled to.
    _scrollView->setContentOffset(Point{0, 0});
    setNeedsLayout();
}

void WebView::layoutSubviews()
{
    if (!_textLabel) {
        return;
    }
    const Size size = bounds().size;
    _scrollView->setFrame(Rect{{0, 0}, size});
    // A view 320 points wide leaves 304 for the text; one narrower than both insets gets 0 rather
    // than a negative width.
    const double width = std::max(0.0, size.width - 2 * kTextInset);
    const Size text = TextMetrics::current().measureWrapped(_pageText, kTextFont, width, 0, 0.0);
    _textLabel->setFrame(Rect{{kTextInset, kTextInset}, {width, text.height}});
    // The insets count in the height as well: a text 100 points high makes 116 points to scroll.
    _scrollView->setContentSize(Size{size.width, text.height + 2 * kTextInset});
}

std::string WebView::addressOf(const Page& page)
{
    if (page.html.empty() && !page.url.empty()) {
        return page.url;
    }
    return page.baseURL.empty() ? std::string("about:blank") : page.baseURL;
}

bool WebView::begin(const Page& page, WebViewNavigationType type, int historyIndex)
{
    if (auto d = _delegate.lock()) {
        std::shared_ptr<View> keep = weak_from_this().lock();
        // Asked before any member changes, so a refusal leaves the load under way, its number and
        // its fetch untouched.
        if (!d->webViewShouldStartLoad(*this, addressOf(page), type)) {
            return false;
        }
    }
    _url = page.url;
    _html = page.html;
    _baseURL = page.baseURL;
    _loading = true;
    _started = false;
    _pendingIndex = historyIndex;
    ++_loads;
    if (_fetches) {
        // HTML text wins over an address, and a page with neither also finishes without a fetch.
        // Without _fetches the load just stays open for the host to end.
        if (!page.html.empty() || page.url.empty()) {
            stopFetch();
            const int load = _loads;
            std::weak_ptr<View> weak = weak_from_this();
            MainLoop::post([weak, load]() {
                const std::shared_ptr<View> shown = weak.lock();
                auto* web = dynamic_cast<WebView*>(shown.get());
                if (web != nullptr && web->_loads == load && web->_loading) {
                    web->finishLoad();
                }
            });
        } else {
            fetch(page.url);
        }
    }
    return true;
}

void WebView::loadRequest(const std::string& url)
{
    // A fresh request carries the default cache policy and deadline, so those of an earlier
    // request do not linger.
    URLRequest request;
    request.setURL(url);
    loadRequest(request);
}

void WebView::loadRequest(const URLRequest& request)
{
    if (!request.URL()) {
        return;
    }
    // Set before the load begins, so that its fetch takes them; a refused
    // load leaves the former ones.
    const URLRequest::CachePolicy formerPolicy = _cachePolicy;
    const double formerDeadline = _deadline;
    _cachePolicy = request.cachePolicy();
    _deadline = request.deadlineInterval();
    if (!begin(Page{*request.URL(), std::string(), std::string()}, WebViewNavigationType::Other, -1)) {
        _cachePolicy = formerPolicy;
        _deadline = formerDeadline;
    }
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    begin(Page{std::string(), html, baseURL}, WebViewNavigationType::Other, -1);
}

bool WebView::followLink(const std::string& url)
{
    // The cache policy and deadline of the last request stay in force for the linked page.
    return begin(Page{url, std::string(), std::string()}, WebViewNavigationType::LinkClicked, -1);
}

void WebView::reload()
{
    if (!_url.empty() || !_html.empty()) {
        // _pendingIndex equals _current after a finished load, so the page is loaded again in its
        // own place. After a new page failed it is still -1, and a successful reload adds that
        // page to the history.
        begin(Page{_url, _html, _baseURL}, WebViewNavigationType::Reload, _pendingIndex);
    }
}

void WebView::stopLoading()
{
    stopFetch();
    _loading = false;
    _started = false;
}

void WebView::goBack()
{
    if (canGoBack()) {
        // _current itself moves only in finishLoad(), so a refused or failed step back keeps the
        // place in the history.
        begin(_history[_current - 1], WebViewNavigationType::BackForward, _current - 1);
    }
}

void WebView::goForward()
{
    if (canGoForward()) {
        begin(_history[_current + 1], WebViewNavigationType::BackForward, _current + 1);
    }
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script)
{
    _scripts.push_back(script);
    return std::string();
}

bool WebView::startLoad()
{
    if (!_loading) {
        return false;
    }
    // Reported once a load: finishLoad() and failLoad() also come through here, and begin() clears
    // the flag.
    if (!_started) {
        _started = true;
        std::shared_ptr<View> keep = weak_from_this().lock();
        if (auto d = _delegate.lock()) {
            d->webViewDidStartLoad(*this);
        }
    }
    return true;
}

bool WebView::finishLoad()
{
    if (!startLoad()) {
        return false;
    }
    std::shared_ptr<View> keep = weak_from_this().lock();
    // A load the host ended needs no fetch any more.
    stopFetch();
    // Cleared before the delegate is told, so it can begin another load from its callback without
    // this method undoing that.
    _loading = false;
    _started = false;
    if (_pendingIndex >= 0 && _pendingIndex < static_cast<int>(_history.size())) {
        _current = _pendingIndex;
    } else {
        // A new page: whatever lay ahead of the current one is forgotten.
        _history.resize(static_cast<size_t>(_current + 1));
        _history.push_back(Page{_url, _html, _baseURL});
        _current = static_cast<int>(_history.size()) - 1;
    }
    _pendingIndex = _current;
    showText(!_html.empty() ? htmlToText(_html, kMaxTextBytes) : std::move(_fetchedText));
    // A moved-from string has no defined content, and HTML text leaves the string unused, so it is
    // emptied either way.
    _fetchedText.clear();
    if (auto d = _delegate.lock()) {
        d->webViewDidFinishLoad(*this);
    }
    return true;
}

// The text and the history stay those of the last finished page, while requestURL() already names
// the failed one.
bool WebView::failLoad(const Error& error)
{
    if (!startLoad()) {
        return false;
    }
    std::shared_ptr<View> keep = weak_from_this().lock();
    // A load the host ended needs no fetch any more.
    stopFetch();
    _loading = false;
    _started = false;
    if (auto d = _delegate.lock()) {
        d->webViewDidFailLoadWithError(*this, error);
    }
    return true;
}

} // namespace plat::ui
