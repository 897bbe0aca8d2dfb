// Where a widget's native view (a web page, a movie) goes over the GL view:
// the widget's bottom-left and top-right corners in world space, mapped
// through the GL view's scale factors onto its frame, divided by the
// platform view's content scale factor and flipped to a top-left origin.
// Only the two corners count, so the native view follows the widget's
// position and scale but not its rotation or skew.
#pragma once

namespace fw {
class Node;
class NativeViewLayer;
} // namespace fw

namespace fw::ui {

struct NativeViewFrame {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// False, with the frame untouched, when there is no GL view or its content
// scale factor is not positive.
bool nativeViewFrameOf(const Node& widget, NativeViewFrame* frame);

// The director's GL view's native view layer, or null.
NativeViewLayer* directorNativeViewLayer();

} // namespace fw::ui
