/*
 * Wraps one native web view, made on first need by setupWebView, and passes its page events to the
 * wrapper's callbacks through a separate delegate object. Loading, scripts, scaling and the frame
 * create the view when it is missing; visibility, bounces, history, stop and reload act only on an
 * existing one. The delegate points back at the wrapper without owning it, so the destructor cuts
 * that link before it lets the view go. The URL helpers at the end check or escape addresses
 * before they reach the view.
 */
#include "platform/ios/UIWebViewWrapper.h"

#include <new>

#include "base/fwLog.h"
#include "plat/TextCodec.h"
#include "platform/FileUtils.h"
#include "platform/ios/NativeViews-ios.h"

namespace fw {

// The page's delegate. The wrapper may be let go from inside one of its own
// callbacks (a widget removed by its handler): each callback is copied out
// before it runs, and nothing of the wrapper is touched after it.
class UIWebViewWrapperDelegate : public plat::ui::WebViewDelegate {
public:
    explicit UIWebViewWrapperDelegate(UIWebViewWrapper* owner) : _owner(owner) {}
    // After this, loads are allowed without asking and the other page events are dropped.
    void forget() { _owner = nullptr; }

    // Answers whether the page may load the URL. The script scheme is tested first, so such URLs
    // never reach shouldStartLoading, and they are refused even when no onJsCallback is set.
    bool webViewShouldStartLoad(plat::ui::WebView&, const std::string& url, plat::ui::WebViewNavigationType) override
    {
        if (!_owner) {
            return true;
        }
        const std::string& jsScheme = _owner->getJavascriptInterfaceScheme();
        // The empty test matters: scheme() answers an empty string for a URL without a scheme,
        // which would otherwise equal an unset script scheme and block the load.
        if (!jsScheme.empty() && nativeurl::scheme(url) == jsScheme) {
            auto callback = _owner->onJsCallback;
            if (callback) {
                callback(url);
            }
            return false;
        }
        auto callback = _owner->shouldStartLoading;
        return callback ? callback(url) : true;
    }

    void webViewDidFinishLoad(plat::ui::WebView& web) override
    {
        if (!_owner || !_owner->didFinishLoading) {
            return;
        }
        // Falls back from the request's URL to the base URL and then to "about:blank", so the
        // callback always gets a non-empty address.
        std::string url = web.requestURL();
        if (url.empty()) {
            url = web.baseURL().empty() ? std::string("about:blank") : web.baseURL();
        }
        auto callback = _owner->didFinishLoading;
        callback(url);
    }

    void webViewDidFailLoadWithError(plat::ui::WebView&, const plat::Error& error) override
    {
        if (!_owner || !_owner->didFailLoading) {
            return;
        }
        // A failure that does not name its URL is not reported.
        if (const std::string* url = error.userInfo.findString("NSErrorFailingURLStringKey")) {
            auto callback = _owner->didFailLoading;
            callback(*url);
        }
    }

private:
    UIWebViewWrapper* _owner;
};

UIWebViewWrapper::UIWebViewWrapper() : _native(std::make_unique<Native>())
{
}

// Null when allocation fails. The object comes back autoreleased, so a caller that keeps it must
// retain it.
UIWebViewWrapper* UIWebViewWrapper::webViewWrapper()
{
    auto* wrapper = new (std::nothrow) UIWebViewWrapper();
    if (wrapper) {
        wrapper->autorelease();
    }
    return wrapper;
}

UIWebViewWrapper::~UIWebViewWrapper()
{
    // The delegate is shared and could outlive the wrapper, so its pointer is cleared before the
    // view is touched.
    if (_native->delegate) {
        _native->delegate->forget();
    }
    if (_native->uiWebView) {
        _native->uiWebView->setDelegate({});
        _native->uiWebView->removeFromSuperview();
    }
}

bool UIWebViewWrapper::hasWebView() const
{
    return _native->uiWebView != nullptr;
}

// The view and its delegate are made once, but attaching is tried on each call while the view has
// no superview. A view made before the layer existed is thus placed by a later load, script or
// scaling call.
void UIWebViewWrapper::setupWebView()
{
    auto& web = _native->uiWebView;
    if (!web) {
        web = std::make_shared<plat::ui::WebView>();
        _native->delegate = std::make_shared<UIWebViewWrapperDelegate>(this);
        web->setDelegate(_native->delegate);
    }
    if (web->superview() == nullptr && _layerSource) {
        if (NativeViewLayer* host = _layerSource()) {
            host->native().view->addSubview(web);
        }
    }
}

void UIWebViewWrapper::setFrame(float x, float y, float width, float height)
{
    if (!_native->uiWebView) {
        setupWebView();
    }
    const plat::Rect frame{{x, y}, {width, height}};
    // Repeating the current frame leaves the native view untouched; a difference in any of the
    // four numbers sets it.
    const plat::Rect& now = _native->uiWebView->frame();
    if (now.origin.x != frame.origin.x || now.origin.y != frame.origin.y || now.size.width != frame.size.width ||
        now.size.height != frame.size.height) {
        _native->uiWebView->setFrame(frame);
    }
}

void UIWebViewWrapper::setVisible(bool visible)
{
    if (_native->uiWebView) {
        _native->uiWebView->setHidden(!visible);
    }
}

// Not remembered: without a web view the call has no effect, unlike setScalesPageToFit, which
// makes one.
void UIWebViewWrapper::setBounces(bool bounces)
{
    if (_native->uiWebView) {
        _native->uiWebView->scrollView().setBounces(bounces);
    }
}

void UIWebViewWrapper::setScalesPageToFit(bool scales)
{
    setupWebView();
    _native->uiWebView->setScalesPageToFit(scales);
}

// The URL must come already escaped: one with a plain space is refused, and the page shown before
// stays.
void UIWebViewWrapper::loadUrl(const std::string& url)
{
    setupWebView();
    if (!nativeurl::isValid(url)) {
        log("UIWebViewWrapper: \"%s\" is not a URL; nothing loads", url.c_str());
        return;
    }
    _native->uiWebView->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& path)
{
    setupWebView();
    if (path.empty()) {
        log("UIWebViewWrapper: no file to load");
        return;
    }
    // No validity check is needed, because fileURL escapes the raw path itself.
    _native->uiWebView->loadRequest(nativeurl::fileURL(path));
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    setupWebView();
    // baseURLForPath escapes only spaces, so a path with, say, an accented letter still fails the
    // check below.
    std::string base = baseURLForPath(baseURL);
    if (!nativeurl::isValid(base)) {
        base.clear(); // the page then has no base address
    }
    _native->uiWebView->loadHTMLString(html, base);
}

// The script runs in the current page and its result is dropped.
void UIWebViewWrapper::evaluateJS(const std::string& js)
{
    setupWebView();
    _native->uiWebView->stringByEvaluatingJavaScriptFromString(js);
}

void UIWebViewWrapper::stopLoading()
{
    if (_native->uiWebView) {
        _native->uiWebView->stopLoading();
    }
}

void UIWebViewWrapper::reload()
{
    if (_native->uiWebView) {
        _native->uiWebView->reload();
    }
}

void UIWebViewWrapper::goBack()
{
    if (_native->uiWebView) {
        _native->uiWebView->goBack();
    }
}

void UIWebViewWrapper::goForward()
{
    if (_native->uiWebView) {
        _native->uiWebView->goForward();
    }
}

bool UIWebViewWrapper::canGoBack() const
{
    return _native->uiWebView && _native->uiWebView->canGoBack();
}

bool UIWebViewWrapper::canGoForward() const
{
    return _native->uiWebView && _native->uiWebView->canGoForward();
}

// Makes a base address from a path, taking a relative one from the resource root. With root
// "/app/res/", "my pages" gives "/app/res/my%20pages/", and an empty path gives "/app/res/".
std::string UIWebViewWrapper::baseURLForPath(const std::string& path)
{
    std::string joined;
    if (!path.empty() && path[0] == '/') {
        joined = path;
    } else {
        std::string root = FileUtils::getInstance()->getDefaultResourceRootPath();
        // Trailing slashes are stripped so that the join below puts exactly one between root and
        // path.
        while (!root.empty() && root.back() == '/') {
            root.pop_back();
        }
        joined = root + "/" + path;
    }
    std::string url;
    url.reserve(joined.size());
    // A percent sign passes through unchanged, so a path that is already escaped is not escaped
    // twice.
    for (char c : joined) {
        if (c == ' ') {
            url += "%20";
        } else {
            url += c;
        }
    }
    // Relative links resolve against everything up to the last slash, so without this one the last
    // folder would be lost.
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url;
}

namespace nativeurl {

namespace {

// ASCII only and independent of the locale: the bytes of accented letters fail here, and so make
// isValid refuse the text.
bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUnreserved(char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(char c)
{
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

} // namespace

// Checks characters and escapes only, not structure: "foo" passes without a scheme, while an empty
// text, a space or a broken escape fails.
bool isValid(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both hex digits must lie within the text: "%41" has size 3 and passes, "%4" has size
            // 2 and is refused before any read past the end.
            if (i + 2 >= text.size() || plat::hexDigitValue(text[i + 1]) < 0 || plat::hexDigitValue(text[i + 2]) < 0) {
                return false;
            }
            // Skips the two digits; the loop's own step then moves past the last of them.
            i += 2;
            continue;
        }
        const bool gen = c == ':' || c == '/' || c == '?' || c == '#' || c == '[' || c == ']' || c == '@';
        if (!isUnreserved(c) && !isSubDelim(c) && !gen) {
            return false;
        }
    }
    return true;
}

std::string scheme(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !isAlpha(text[0])) {
        return std::string();
    }
    for (size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return std::string();
        }
    }
    return text.substr(0, colon);
}

std::string fileURL(const std::string& path)
{
    // The unreserved bytes, the sub-delimiters and a path's own separators.
    return "file://" + plat::percentEncode(path, "-._~!$&'()*+,;=/:@");
}

} // namespace nativeurl

} // namespace fw
