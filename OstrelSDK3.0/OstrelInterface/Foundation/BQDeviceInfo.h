// What the SDK reports about the device: model, system, screen, carrier,
// network type and free disk space. Every call asks the system again.
#pragma once

#include <string>

#include "Core/CVValue.h"
#include "plat/Geometry.h"

namespace cv {

class BQDeviceInfo {
public:
    static std::string deviceName();
    // The marketing name of the hardware machine identifier; an identifier
    // not in the table comes back unchanged.
    static std::string deviceModel();
    static std::string modelName(const std::string& machine);
    static std::string deviceSystem();
    static std::string deviceSystemVersion();
    // The screen's size in pixels, at (0, 0).
    static plat::Rect deviceRatioInfo();
    // The screen's size in points as "WxH".
    static std::string deviceScreenInfo();
    static std::string deviceWidthdpi();
    static std::string deviceHeightdpi();
    static double deviceScale();
    // The carrier's name; nothing without one.
    static Text serviceProvider();
    // Nothing when the network cannot be reached, "WiFi" through Wi-Fi, else
    // the radio access technology's text.
    static Text connectType();
    // Free bytes where the application keeps its files.
    static double deviceFreeSpace();
};

} // namespace cv
