// The platform's side of the native views: the view that a NativeViewLayer
// stands for, the pages and movies behind the wrappers, and the URL texts
// they are loaded with. Only the platform layer, the application layer and
// tests include this: it brings the system's view kit in.
#pragma once

#include <memory>
#include <string>

#include "plat/NotificationCenter.h"
#include "plat/ui/MoviePlayerController.h"
#include "plat/ui/View.h"
#include "plat/ui/WebView.h"
#include "platform/NativeViewLayer.h"
#include "platform/ios/UIVideoViewWrapperIos.h"
#include "platform/ios/UIWebViewWrapper.h"

namespace fw {

struct NativeViewLayer::Native {
    std::shared_ptr<plat::ui::View> view = std::make_shared<plat::ui::View>();
};

class UIWebViewWrapperDelegate;

struct UIWebViewWrapper::Native {
    // Null until setupWebView.
    std::shared_ptr<plat::ui::WebView> uiWebView;
    std::shared_ptr<UIWebViewWrapperDelegate> delegate;
};

struct UIVideoViewWrapperIos::Native {
    // Null until a source is set.
    std::shared_ptr<plat::ui::MoviePlayerController> moviePlayer;
};

namespace nativeurl {

// Whether the text reads as a URL: nothing but the characters a URL may hold,
// and every '%' led into two hex digits. Texts that fail load nothing.
bool isValid(const std::string& text);
// The scheme of a valid URL text (what comes before its first ':' when that
// is a letter followed by letters, digits, '+', '-' or '.'); empty without one.
std::string scheme(const std::string& text);
// "file://" and the path, every byte a path may not hold in a URL escaped.
std::string fileURL(const std::string& path);

} // namespace nativeurl

} // namespace fw
