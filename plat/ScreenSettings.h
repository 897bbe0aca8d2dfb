// What the host reports in place of the device's screen and status bar: the
// screen's bounds and scale, the device idiom, the status-bar orientation,
// the device's physical orientation and the idle timer (off keeps the screen
// on). Set by the embedding program or tests.
#pragma once

#include "plat/Geometry.h"

namespace plat {

enum class DeviceIdiom { Unspecified, Phone, Pad, TV, CarPlay };

enum class StatusBarOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

// Posted (with no object) when the device turns.
extern const char* const kDeviceOrientationDidChangeNotification;

inline bool isPortrait(StatusBarOrientation o)
{
    return o == StatusBarOrientation::Portrait || o == StatusBarOrientation::PortraitUpsideDown;
}
inline bool isLandscape(StatusBarOrientation o)
{
    return o == StatusBarOrientation::LandscapeLeft || o == StatusBarOrientation::LandscapeRight;
}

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

    // How the device is held; Portrait until set.
    static void setDeviceOrientation(DeviceOrientation orientation);
    static DeviceOrientation getDeviceOrientation();

    // True while the screen is kept on.
    static void setIdleTimerDisabled(bool disabled);
    static bool isIdleTimerDisabled();

    // Back to the host's answers: 375 x 667 points, no scale, unspecified
    // idiom, portrait, idle timer on.
    static void reset();
};

} // namespace plat
