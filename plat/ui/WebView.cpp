#include "plat/ui/WebView.h"

namespace plat::ui {

void WebView::loadRequest(const std::string& url)
{
    _url = url;
    _html.clear();
    _baseURL.clear();
    _loading = true;
    _started = false;
    ++_loads;
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    _url.clear();
    _html = html;
    _baseURL = baseURL;
    _loading = true;
    _started = false;
    ++_loads;
}

void WebView::reload()
{
    if (!_url.empty() || !_html.empty()) {
        _loading = true;
        _started = false;
        ++_loads;
    }
}

void WebView::stopLoading()
{
    _loading = false;
    _started = false;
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
