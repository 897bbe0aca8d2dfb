// The layer over the game's GL surface that native views (web pages, movies)
// are laid on, in points with the origin at the top left: on the device, the
// GL view's own view. The application's GL view owns one and hands it out
// through GLView::getNativeViewLayer; the native views' wrappers add their
// views to it and take them away again. Native text inputs, which also
// take the keyboard, sit on the view through NativeViewHost instead.
#pragma once

#include <cstddef>
#include <memory>

namespace fw {

class NativeViewLayer {
public:
    NativeViewLayer();
    ~NativeViewLayer();
    NativeViewLayer(const NativeViewLayer&) = delete;
    NativeViewLayer& operator=(const NativeViewLayer&) = delete;

    // How many native views lie on it now.
    size_t getNativeViewCount() const;

    // The platform's side of it (platform/ios/NativeViews-ios.h).
    struct Native;
    Native& native() { return *_native; }

private:
    std::unique_ptr<Native> _native;
};

} // namespace fw
