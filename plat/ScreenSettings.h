// What the host reports in place of the device's screen and status bar: the
// screen's bounds and scale, the device idiom, the status bar's orientation
// and visibility, and the idle timer (off keeps the screen on). Set by the embedding program or
// tests.
#pragma once

#include "plat/Geometry.h"

namespace plat {

enum class DeviceIdiom { Unspecified, Phone, Pad, TV, CarPlay };

enum class StatusBarOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class ScreenSettings {
public:
    // A scale of 0 (the default) means the screen does not report one.
    static void setScale(float scale);
    static float getScale();
    static bool reportsScale();
    // The scale, 1 when the screen reports none.
    static float getEffectiveScale();

    // The main screen's bounds in points, at (0, 0); 375 x 667 until set.
    // Sizes that are not positive and finite are ignored.
    static void setBounds(Size size);
    static Rect getBounds();

    static void setIdiom(DeviceIdiom idiom);
    static DeviceIdiom getIdiom();

    static void setStatusBarOrientation(StatusBarOrientation orientation);
    static StatusBarOrientation getStatusBarOrientation();

    // The application hides the status bar; shown until then.
    static void setStatusBarHidden(bool hidden);
    static bool isStatusBarHidden();

    // True while the screen is kept on.
    static void setIdleTimerDisabled(bool disabled);
    static bool isIdleTimerDisabled();
};

} // namespace plat
