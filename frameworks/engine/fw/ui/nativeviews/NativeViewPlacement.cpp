/*
 * Works out where a native view must lie to cover a widget, and finds the layer for such views.
 * Both functions ask the director for its current GL view on each call and keep no state, so a
 * result holds only until the view or the widget changes.
 */
#include "ui/nativeviews/NativeViewPlacement.h"

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "platform/GLView.h"

namespace fw::ui {

bool nativeViewFrameOf(const Node& widget, NativeViewFrame* frame)
{
    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    if (!glview) {
        return false;
    }
    const float scale = glview->getContentScaleFactor();
    // Also rejects NaN, before anything is divided by the scale or written to the frame.
    if (!(scale > 0.0f)) {
        return false;
    }
    const Size& frameSize = glview->getFrameSize();
    const Size& winSize = director->getWinSize();
    const float sx = glview->getScaleX();
    const float sy = glview->getScaleY();
    const Size& size = widget.getContentSize();
    const Vec2 bottomLeft = widget.convertToWorldSpace(Vec2(0.0f, 0.0f));
    const Vec2 topRight = widget.convertToWorldSpace(Vec2(size.width, size.height));

    // The products in single precision, the division by the scale in double.
    const float left = frameSize.width / 2 + (bottomLeft.x - winSize.width / 2) * sx;
    // World y grows upwards and native y downwards, so the top comes from the upper corner,
    // subtracted. With a frame height of 640, a window height of 320, sy 2 and a corner at y 300,
    // top is 320 - 140 * 2 = 40.
    const float top = frameSize.height / 2 - (topRight.y - winSize.height / 2) * sy;
    const float width = (topRight.x - bottomLeft.x) * sx;
    const float height = (topRight.y - bottomLeft.y) * sy;
    frame->x = static_cast<double>(left) / scale;
    frame->y = static_cast<double>(top) / scale;
    frame->width = static_cast<double>(width) / scale;
    frame->height = static_cast<double>(height) / scale;
    return true;
}

NativeViewLayer* directorNativeViewLayer()
{
    GLView* glview = Director::getInstance()->getOpenGLView();
    return glview ? glview->getNativeViewLayer() : nullptr;
}

} // namespace fw::ui
