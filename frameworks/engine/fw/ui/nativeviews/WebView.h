// A web page shown by the platform's own web view over the GL scene, at the
// place and size the widget has in the scene. The widget draws nothing
// itself: loads, navigation and settings go down to the native view, and
// the page's news comes back through four callbacks. The native view is
// made by the first load, script, scaling setting or placement, and goes
// with the widget.
#pragma once

#include <functional>
#include <string>

#include "ui/WidgetKind.h"
#include "ui/nativeviews/NativeViewWidget.h"

namespace fw::experimental::ui {

class WebViewImpl;

class WebView : public fw::ui::WidgetKind<WebView, fw::ui::NativeViewWidget> {
public:
    // Asked before each navigation; false keeps the page where it is.
    using ShouldStartLoadingCallback = std::function<bool(WebView* sender, const std::string& url)>;
    using Callback = std::function<void(WebView* sender, const std::string& url)>;

    // Null when allocation or init fails.
    static WebView* create();
    WebView();

    // "WebView".
    std::string getDescription() const override;

    // Links of this scheme (compared letter for letter) are not followed: the
    // JavaScript callback hears the whole address instead.
    void setJavascriptInterfaceScheme(const std::string& scheme);
    // The base address: an absolute path as it is, any other (the empty one
    // too) under the resource root; spaces as "%20", "/" at the end.
    void loadHTMLString(const std::string& string, const std::string& baseURL = "");
    // Text that does not read as a URL loads nothing.
    void loadURL(const std::string& url);
    // Found through the search paths; a file that is not there loads nothing.
    void loadFile(const std::string& fileName);
    // These five do nothing before the native view exists.
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    void setBounces(bool bounce);
    // False before the native view exists.
    bool canGoBack();
    bool canGoForward();
    // No result comes back.
    void evaluateJS(const std::string& js);
    void setScalesPageToFit(bool scalesPageToFit);

    void setOnShouldStartLoading(const ShouldStartLoadingCallback& callback) { _onShouldStartLoading = callback; }
    void setOnDidFinishLoading(const Callback& callback) { _onDidFinishLoading = callback; }
    void setOnDidFailLoading(const Callback& callback) { _onDidFailLoading = callback; }
    void setOnJSCallback(const Callback& callback) { _onJSCallback = callback; }
    ShouldStartLoadingCallback getOnShouldStartLoading() const { return _onShouldStartLoading; }
    Callback getOnDidFinishLoading() const { return _onDidFinishLoading; }
    Callback getOnDidFailLoading() const { return _onDidFailLoading; }
    Callback getOnJSCallback() const { return _onJSCallback; }

protected:
    ~WebView() override;

    // A clone has a native view of its own; it takes the callbacks and the
    // JavaScript scheme, not the page.
    void copyKindProperties(WebView& model) override;
    void showNativeView(bool shown) override;
    void placeNativeView(const fw::ui::NativeViewFrame& frame) override;

private:
    friend class WebViewImpl;

    ShouldStartLoadingCallback _onShouldStartLoading;
    Callback _onDidFinishLoading;
    Callback _onDidFailLoading;
    Callback _onJSCallback;
    WebViewImpl* _impl = nullptr;
};

} // namespace fw::experimental::ui
