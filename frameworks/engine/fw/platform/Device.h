// The device's services as the engine and the scripts use them: the screen
// density, the accelerometer, keeping the screen on, vibration, and drawing a
// text with a system or bundled font into an RGBA bitmap for label textures.
#pragma once

#include <functional>

#include "base/Data.h"

namespace fw {

class Event;
struct FontDefinition;

class Device {
public:
    // Dots per inch of the main screen; worked out once per process.
    static int getDPI();

    // Starts or stops the accelerometer events (main thread).
    static void setAccelerometerEnabled(bool isEnabled);
    // Seconds between accelerometer samples.
    static void setAccelerometerInterval(float interval);
    // Where the acceleration events go; the director installs its event
    // dispatcher here. Until something is installed they reach nobody.
    static void setAccelerometerEventDispatch(std::function<void(Event*)> dispatch);

    // True keeps the screen from dimming and locking while the game runs.
    static void setKeepScreenOn(bool keepScreenOn);

    // The duration is not used: the device vibrates for its own fixed time.
    static void vibrate(float duration);

    // Draws text (UTF-8) in the definition's style into a bitmap of
    // width x height x 4 bytes, premultiplied RGBA, top row first. align: low
    // four bits 1 left, 2 right, 3 centre; high four bits 1 top, 2 bottom,
    // 3 centre (0x33 centres both ways). An empty Data on any failure, and
    // then width, height and hasPremultipliedAlpha are left as they were.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, unsigned align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    Device() = delete;
};

// The engine's version text.
const char* fwVersion();

} // namespace fw
