// The base of widgets whose content is a native view lying over the GL view
// (a web page, a movie): the native view shows only while the widget is
// visible and in a running scene, and is put on the widget's screen
// rectangle whenever the widget's transform changes.
#pragma once

#include <cstdint>

#include "ui/Widget.h"
#include "ui/nativeviews/NativeViewPlacement.h"

namespace fw::ui {

class NativeViewWidget : public Widget {
public:
    // Hiding always reaches the native view; showing only while running.
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    // Places the native view when the transform changed.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ~NativeViewWidget() override = default;

    virtual void showNativeView(bool shown) = 0;
    virtual void placeNativeView(const NativeViewFrame& frame) = 0;
};

} // namespace fw::ui
