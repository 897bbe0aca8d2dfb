// What the host reports in place of the device's screen and status bar: the
// screen's bounds and scale, the device idiom, the status bar's orientation
// and visibility, the device's physical orientation and the idle timer (off
// keeps the screen on). Set by the embedding program or tests.
#pragma once

#include "plat/Geometry.h"

namespace plat {

enum class DeviceIdiom { Unspecified, Phone, Pad, TV, CarPlay };

// The interface's orientation, which the status bar shows, with the
// device's values: landscape right (3) has the home button on the right.
enum class StatusBarOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};
using InterfaceOrientation = StatusBarOrientation;

// The device's orientation masks: bit n stands for interface orientation n.
namespace OrientationMask {
constexpr unsigned kPortrait = 1u << 1;
constexpr unsigned kPortraitUpsideDown = 1u << 2;
constexpr unsigned kLandscapeRight = 1u << 3;
constexpr unsigned kLandscapeLeft = 1u << 4;
constexpr unsigned kLandscape = kLandscapeLeft | kLandscapeRight;
constexpr unsigned kAll = kPortrait | kPortraitUpsideDown | kLandscape;
constexpr unsigned kAllButUpsideDown = kPortrait | kLandscape;
} // namespace OrientationMask

// The mask bit of one orientation; 0 for Unknown and values outside 1 to 4.
constexpr unsigned orientationMaskOf(InterfaceOrientation orientation)
{
    const int value = static_cast<int>(orientation);
    return value >= 1 && value <= 4 ? 1u << value : 0u;
}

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

    // The application hides the status bar; shown until then.
    static void setStatusBarHidden(bool hidden);
    static bool isStatusBarHidden();

    // How the device is held; Portrait until set.
    static void setDeviceOrientation(DeviceOrientation orientation);
    static DeviceOrientation getDeviceOrientation();

    // True while the screen is kept on.
    static void setIdleTimerDisabled(bool disabled);
    static bool isIdleTimerDisabled();

    // Back to the host's answers: 375 x 667 points, no scale, unspecified
    // idiom, portrait, status bar shown, idle timer on.
    static void reset();
};

} // namespace plat
