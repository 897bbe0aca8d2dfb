// The web view's link to its native view: it owns the platform's wrapper,
// puts it on the screen rectangle the widget hands it, and turns the
// wrapper's callbacks into the widget's. Used by WebView alone.
#pragma once

#include <string>

namespace fw {
class UIWebViewWrapper;
} // namespace fw

namespace fw::ui {
struct NativeViewFrame;
} // namespace fw::ui

namespace fw::experimental::ui {

class WebView;

class WebViewImpl {
public:
    explicit WebViewImpl(WebView* webView);
    virtual ~WebViewImpl();
    WebViewImpl(const WebViewImpl&) = delete;
    WebViewImpl& operator=(const WebViewImpl&) = delete;

    // Puts the native view on the widget's screen rectangle.
    void setFrame(const fw::ui::NativeViewFrame& frame);
    virtual void setVisible(bool visible);

    void setJavascriptInterfaceScheme(const std::string& scheme);
    const std::string& getJavascriptInterfaceScheme() const;
    void loadHTMLString(const std::string& string, const std::string& baseURL);
    void loadURL(const std::string& url);
    void loadFile(const std::string& fileName);
    void stopLoading();
    void reload();
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    void evaluateJS(const std::string& js);
    void setScalesPageToFit(bool scalesPageToFit);
    void setBounces(bool bounces);

private:
    UIWebViewWrapper* _uiWebViewWrapper = nullptr;
    WebView* _webView = nullptr;
};

} // namespace fw::experimental::ui
