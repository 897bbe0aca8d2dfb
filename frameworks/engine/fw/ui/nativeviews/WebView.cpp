/*
 * Shows a web page through two layers: WebView hands its calls to a WebViewImpl, which passes them
 * to a reference-counted native wrapper. News comes back through four lambdas set on the wrapper,
 * which run the callbacks stored in the widget by way of callKeeping. The impl lives exactly as
 * long as the widget, but the wrapper can outlive both, so the lambdas have to be cleared before
 * the impl lets go of it.
 */
#include "ui/nativeviews/WebView.h"

#include <new>

#include "2d/Node.h"
#include "base/fwCreate.h"
#include "platform/FileUtils.h"
#include "platform/ios/UIWebViewWrapper.h"
#include "ui/nativeviews/NativeViewPlacement.h"
#include "ui/nativeviews/WebViewImpl.h"

namespace fw::experimental::ui {

// ---- WebView

WebView* WebView::create()
{
    return createInitialized<WebView>(&WebView::init);
}

// The impl exists from construction until the destructor, so the forwarding methods use _impl
// without a null check. The widget owns it through a raw pointer.
WebView::WebView() : _impl(new WebViewImpl(this))
{
}

WebView::~WebView()
{
    delete _impl;
    _impl = nullptr;
}

std::string WebView::getDescription() const
{
    return "WebView";
}

void WebView::setJavascriptInterfaceScheme(const std::string& scheme)
{
    _impl->setJavascriptInterfaceScheme(scheme);
}

void WebView::loadHTMLString(const std::string& string, const std::string& baseURL)
{
    _impl->loadHTMLString(string, baseURL);
}

void WebView::loadURL(const std::string& url)
{
    _impl->loadURL(url);
}

void WebView::loadFile(const std::string& fileName)
{
    _impl->loadFile(fileName);
}

void WebView::stopLoading()
{
    _impl->stopLoading();
}

void WebView::reload()
{
    _impl->reload();
}

bool WebView::canGoBack()
{
    return _impl->canGoBack();
}

bool WebView::canGoForward()
{
    return _impl->canGoForward();
}

void WebView::goBack()
{
    _impl->goBack();
}

void WebView::goForward()
{
    _impl->goForward();
}

void WebView::evaluateJS(const std::string& js)
{
    _impl->evaluateJS(js);
}

void WebView::setScalesPageToFit(bool scalesPageToFit)
{
    _impl->setScalesPageToFit(scalesPageToFit);
}

void WebView::setBounces(bool bounce)
{
    _impl->setBounces(bounce);
}

void WebView::showNativeView(bool shown)
{
    _impl->setVisible(shown);
}

void WebView::placeNativeView(const fw::ui::NativeViewFrame& frame)
{
    _impl->setFrame(frame);
}

// Page scaling and bouncing are not copied, so a clone that needs them must have them set again.
void WebView::copyKindProperties(WebView& webView)
{
    _onShouldStartLoading = webView._onShouldStartLoading;
    _onDidFinishLoading = webView._onDidFinishLoading;
    _onDidFailLoading = webView._onDidFailLoading;
    _onJSCallback = webView._onJSCallback;
    // The scheme goes through the clone's own impl into its own wrapper; the two widgets share no
    // native object.
    _impl->setJavascriptInterfaceScheme(webView._impl->getJavascriptInterfaceScheme());
}

// ---- WebViewImpl

namespace {

// Runs one of the widget's callbacks with the widget kept alive, so that the
// callback may remove it. The callback is copied first: it may replace itself.
template <class Result, class Callback>
Result callKeeping(WebView* webView, const Callback& callback, const std::string& url, Result none)
{
    // Without a callback the caller's default is the answer.
    if (!callback) {
        return none;
    }
    Callback copy = callback;
    webView->retain();
    // The result is held in a local because the release below may destroy the widget.
    Result result = copy(webView, url);
    webView->release();
    return result;
}

// The form for callbacks without a result, since a void result cannot be stored across the
// release.
template <class Callback>
void callKeeping(WebView* webView, const Callback& callback, const std::string& url)
{
    if (!callback) {
        return;
    }
    Callback copy = callback;
    webView->retain();
    copy(webView, url);
    webView->release();
}

} // namespace

WebViewImpl::WebViewImpl(WebView* webView) : _webView(webView)
{
    _uiWebViewWrapper = UIWebViewWrapper::webViewWrapper();
    // The wrapper may otherwise belong only to an autorelease pool and vanish when that drains.
    // The destructor's release balances this retain.
    _uiWebViewWrapper->retain();
    _uiWebViewWrapper->setViewLayerSource(&fw::ui::directorNativeViewLayer);
    // The lambdas hold the widget without retaining it: the widget owns the impl, which holds the
    // wrapper, so a retained widget would form a cycle and never go. They read the callback member
    // when they run, so a callback set or replaced later takes effect.
    _uiWebViewWrapper->shouldStartLoading = [webView](const std::string& url) {
        // The default of true lets navigation go ahead when no callback is set.
        return callKeeping(webView, webView->_onShouldStartLoading, url, true);
    };
    _uiWebViewWrapper->didFinishLoading = [webView](const std::string& url) {
        callKeeping(webView, webView->_onDidFinishLoading, url);
    };
    _uiWebViewWrapper->didFailLoading = [webView](const std::string& url) {
        callKeeping(webView, webView->_onDidFailLoading, url);
    };
    _uiWebViewWrapper->onJsCallback = [webView](const std::string& url) {
        callKeeping(webView, webView->_onJSCallback, url);
    };
}

WebViewImpl::~WebViewImpl()
{
    // The wrapper outlives this when an autorelease pool still holds it: it
    // must not call back into the widget that is going.
    _uiWebViewWrapper->shouldStartLoading = nullptr;
    _uiWebViewWrapper->didFinishLoading = nullptr;
    _uiWebViewWrapper->didFailLoading = nullptr;
    _uiWebViewWrapper->onJsCallback = nullptr;
    // This comes last, because the wrapper may be gone once it is released.
    _uiWebViewWrapper->release();
}

void WebViewImpl::setFrame(const fw::ui::NativeViewFrame& frame)
{
    // Narrowing to float keeps fractions of a point: an x of 10.5 stays 10.5, where the video
    // player's frame is cast to whole numbers.
    _uiWebViewWrapper->setFrame(static_cast<float>(frame.x), static_cast<float>(frame.y),
                                static_cast<float>(frame.width), static_cast<float>(frame.height));
}

void WebViewImpl::setVisible(bool visible)
{
    _uiWebViewWrapper->setVisible(visible);
}

void WebViewImpl::setJavascriptInterfaceScheme(const std::string& scheme)
{
    _uiWebViewWrapper->setJavascriptInterfaceScheme(scheme);
}

const std::string& WebViewImpl::getJavascriptInterfaceScheme() const
{
    return _uiWebViewWrapper->getJavascriptInterfaceScheme();
}

void WebViewImpl::loadHTMLString(const std::string& string, const std::string& baseURL)
{
    _uiWebViewWrapper->loadHTMLString(string, baseURL);
}

void WebViewImpl::loadURL(const std::string& url)
{
    _uiWebViewWrapper->loadUrl(url);
}

void WebViewImpl::loadFile(const std::string& fileName)
{
    // The wrapper is given a full path, so the search paths are applied here, at the time of the
    // load.
    _uiWebViewWrapper->loadFile(FileUtils::getInstance()->fullPathForFilename(fileName));
}

void WebViewImpl::stopLoading()
{
    _uiWebViewWrapper->stopLoading();
}

void WebViewImpl::reload()
{
    _uiWebViewWrapper->reload();
}

bool WebViewImpl::canGoBack()
{
    return _uiWebViewWrapper->canGoBack();
}

bool WebViewImpl::canGoForward()
{
    return _uiWebViewWrapper->canGoForward();
}

void WebViewImpl::goBack()
{
    _uiWebViewWrapper->goBack();
}

void WebViewImpl::goForward()
{
    _uiWebViewWrapper->goForward();
}

void WebViewImpl::evaluateJS(const std::string& js)
{
    _uiWebViewWrapper->evaluateJS(js);
}

void WebViewImpl::setScalesPageToFit(bool scalesPageToFit)
{
    _uiWebViewWrapper->setScalesPageToFit(scalesPageToFit);
}

void WebViewImpl::setBounces(bool bounces)
{
    _uiWebViewWrapper->setBounces(bounces);
}

} // namespace fw::experimental::ui
