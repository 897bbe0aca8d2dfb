#include "plat/ui/WebView.h"

namespace plat::ui {

WebView::WebView() : _scrollView(std::make_shared<ScrollView>())
{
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
    return true;
}

void WebView::loadRequest(const std::string& url)
{
    if (begin(Page{url, std::string(), std::string()}, WebViewNavigationType::Other, -1)) {
        _cachePolicy = URLRequest::CachePolicy::UseProtocolCachePolicy;
    }
}

void WebView::loadRequest(const URLRequest& request)
{
    if (request.URL() && begin(Page{*request.URL(), std::string(), std::string()}, WebViewNavigationType::Other, -1)) {
        _cachePolicy = request.cachePolicy();
    }
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    begin(Page{std::string(), html, baseURL}, WebViewNavigationType::Other, -1);
}

bool WebView::followLink(const std::string& url)
{
    return begin(Page{url, std::string(), std::string()}, WebViewNavigationType::LinkClicked, -1);
}

void WebView::reload()
{
    if (!_url.empty() || !_html.empty()) {
        begin(Page{_url, _html, _baseURL}, WebViewNavigationType::Reload, _pendingIndex);
    }
}

void WebView::stopLoading()
{
    _loading = false;
    _started = false;
}

void WebView::goBack()
{
    if (canGoBack()) {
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
    if (auto d = _delegate.lock()) {
        d->webViewDidFinishLoad(*this);
    }
    return true;
}

bool WebView::failLoad(const Error& error)
{
    if (!startLoad()) {
        return false;
    }
    std::shared_ptr<View> keep = weak_from_this().lock();
    _loading = false;
    _started = false;
    if (auto d = _delegate.lock()) {
        d->webViewDidFailLoadWithError(*this, error);
    }
    return true;
}

} // namespace plat::ui
