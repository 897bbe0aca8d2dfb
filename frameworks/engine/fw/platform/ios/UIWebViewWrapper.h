// The engine's side of a native web page: it makes the page's view on first
// use, lays it on the GL view's native view layer, places it, loads into it
// and passes the page's questions and news back as four callbacks, each
// given the address as UTF-8 text. Operations that need no view (stop,
// reload, back, forward, bounce) do nothing before the view exists.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Ref.h"

namespace fw {

class NativeViewLayer;

class UIWebViewWrapper : public Ref {
public:
    // Autoreleased.
    static UIWebViewWrapper* webViewWrapper();
    ~UIWebViewWrapper() override;

    // Where the view goes: asked each time the view is set up and has no
    // place yet (the director's GL view's host, for a widget).
    void setViewLayerSource(std::function<NativeViewLayer*()> source) { _layerSource = std::move(source); }

    // Makes the view when there is none, then lays it on the host when it
    // lies on nothing.
    void setupWebView();
    bool hasWebView() const;

    // In points; sets the view up first when needed. The same frame again
    // changes nothing.
    void setFrame(float x, float y, float width, float height);
    void setVisible(bool visible);
    void setBounces(bool bounces);
    void setScalesPageToFit(bool scales);

    // Links of this scheme (compared letter for letter) are not followed:
    // onJsCallback hears the whole address instead. Empty: none.
    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    const std::string& getJavascriptInterfaceScheme() const { return _jsScheme; }

    // Text that does not read as a URL loads nothing.
    void loadUrl(const std::string& url);
    // An absolute path; an empty one loads nothing.
    void loadFile(const std::string& path);
    // The base address follows baseURLForPath.
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // The script's result is dropped: no script runs on this host.
    void evaluateJS(const std::string& js);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;

    // A base address from a path: an absolute path as it is, any other behind
    // the resource root and "/"; every space as "%20"; a "/" at the end.
    static std::string baseURLForPath(const std::string& path);

    // Asked before each load; a load without the callback goes ahead.
    std::function<bool(const std::string& url)> shouldStartLoading;
    std::function<void(const std::string& url)> didFinishLoading;
    std::function<void(const std::string& url)> didFailLoading;
    std::function<void(const std::string& url)> onJsCallback;

    // The platform's side of it (platform/ios/NativeViews-ios.h).
    struct Native;
    Native& native() { return *_native; }

private:
    UIWebViewWrapper();

    std::unique_ptr<Native> _native;
    std::function<NativeViewLayer*()> _layerSource;
    std::string _jsScheme;
};

} // namespace fw
