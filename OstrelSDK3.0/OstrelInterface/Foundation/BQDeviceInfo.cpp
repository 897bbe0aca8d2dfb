/*
 * Answers questions about the device by passing on what the platform reports, turned into text
 * where a text is wanted. Model names come from a fixed table, pixel sizes are worked out from the
 * screen's bounds and scale, and the connection text follows the reachability status. No result is
 * kept, so a changed scale or network shows in the next call.
 */
#include "Foundation/BQDeviceInfo.h"

#include <cstdio>

#include "plat/DeviceInfo.h"
#include "plat/Reachability.h"
#include "plat/ScreenSettings.h"

namespace cv {

namespace {

// Compared as whole texts, in this order.
const std::pair<const char*, const char*> kModels[] = {
    {"iPhone1,1", "iPhone 2G (A1203)"},
    {"iPhone1,2", "iPhone 3G (A1241/A1324)"},
    {"iPhone2,1", "iPhone 3GS (A1303/A1325)"},
    {"iPhone3,1", "iPhone 4 (A1332)"},
    {"iPhone3,2", "iPhone 4 (A1332)"},
    {"iPhone3,3", "iPhone 4 (A1349)"},
    {"iPhone4,1", "iPhone 4S (A1387/A1431)"},
    {"iPhone5,1", "iPhone 5 (A1428)"},
    {"iPhone5,2", "iPhone 5 (A1429/A1442)"},
    {"iPhone5,3", "iPhone 5c (A1456/A1532)"},
    {"iPhone5,4", "iPhone 5c (A1507/A1516/A1526/A1529)"},
    {"iPhone6,1", "iPhone 5s (A1453/A1533)"},
    {"iPhone6,2", "iPhone 5s (A1457/A1518/A1528/A1530)"},
    {"iPhone7,1", "iPhone 6 Plus (A1522/A1524)"},
    {"iPhone7,2", "iPhone 6 (A1549/A1586)"},
    {"iPhone8,1", "iPhone 7 Plus"},
    {"iPhone8,2", "iPhone 7"},
    {"iPod1,1", "iPod Touch 1G (A1213)"},
    {"iPod2,1", "iPod Touch 2G (A1288)"},
    {"iPod3,1", "iPod Touch 3G (A1318)"},
    {"iPod4,1", "iPod Touch 4G (A1367)"},
    {"iPod5,1", "iPod Touch 5G (A1421/A1509)"},
    {"iPad1,1", "iPad 1G (A1219/A1337)"},
    {"iPad2,1", "iPad 2 (A1395)"},
    {"iPad2,2", "iPad 2 (A1396)"},
    {"iPad2,3", "iPad 2 (A1397)"},
    {"iPad2,4", "iPad 2 (A1395+New Chip)"},
    {"iPad2,5", "iPad Mini 1G (A1432)"},
    {"iPad2,6", "iPad Mini 1G (A1454)"},
    {"iPad2,7", "iPad Mini 1G (A1455)"},
    {"iPad3,1", "iPad 3 (A1416)"},
    {"iPad3,2", "iPad 3 (A1403)"},
    {"iPad3,3", "iPad 3 (A1430)"},
    {"iPad3,4", "iPad 4 (A1458)"},
    {"iPad3,5", "iPad 4 (A1459)"},
    {"iPad3,6", "iPad 4 (A1460)"},
    {"iPad4,1", "iPad Air (A1474)"},
    {"iPad4,2", "iPad Air (A1475)"},
    {"iPad4,3", "iPad Air (A1476)"},
    {"iPad4,4", "iPad Mini 2G (A1489)"},
    {"iPad4,5", "iPad Mini 2G (A1490)"},
    {"iPad4,6", "iPad Mini 2G (A1491)"},
    {"i386", "iPhone Simulator"},
    {"x86_64", "iPhone Simulator"},
};

// The pattern must take exactly one double. A result longer than 63 characters would be cut to fit
// the buffer.
std::string format(const char* pattern, double a)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

} // namespace

std::string BQDeviceInfo::deviceName()
{
    return plat::DeviceInfo::name();
}

std::string BQDeviceInfo::modelName(const std::string& machine)
{
    for (const auto& model : kModels) {
        if (machine == model.first) {
            return model.second;
        }
    }
    // An identifier without a row comes back unchanged, so callers get the raw machine text and
    // not an empty one.
    return machine;
}

// The lookup is apart in modelName, which takes any identifier and asks nothing of the platform.
std::string BQDeviceInfo::deviceModel()
{
    return modelName(plat::DeviceInfo::machine());
}

std::string BQDeviceInfo::deviceSystem()
{
    return plat::DeviceInfo::systemName();
}

std::string BQDeviceInfo::deviceSystemVersion()
{
    return plat::DeviceInfo::systemVersion();
}

// The screen in pixels, always with its origin at zero: bounds of 375 by 667 points at a scale of
// 2 give 750 by 1334.
plat::Rect BQDeviceInfo::deviceRatioInfo()
{
    const plat::Size points = plat::ScreenSettings::getBounds().size;
    const double scale = deviceScale();
    return plat::Rect{{0, 0}, {points.width * scale, points.height * scale}};
}

// In points and not pixels, unlike deviceRatioInfo: the same screen gives "375x667" here, whatever
// its scale.
std::string BQDeviceInfo::deviceScreenInfo()
{
    const plat::Size points = plat::ScreenSettings::getBounds().size;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0fx%.0f", points.width, points.height);
    return buf;
}

std::string BQDeviceInfo::deviceWidthdpi()
{
    // A precision dot without digits counts as zero, so a width of 750 prints as "750". The number
    // is a count of pixels, not a density.
    return format("%.f", deviceRatioInfo().size.width);
}

std::string BQDeviceInfo::deviceHeightdpi()
{
    // Taken from the same rectangle as the width, so the two texts agree as long as the screen
    // does not change between the calls.
    return format("%.f", deviceRatioInfo().size.height);
}

double BQDeviceInfo::deviceScale()
{
    return plat::ScreenSettings::getEffectiveScale();
}

Text BQDeviceInfo::serviceProvider()
{
    return plat::Reachability::carrierName();
}

Text BQDeviceInfo::connectType()
{
    // There is no default case, so a compiler can warn when a status is added without a branch
    // here; the return after the switch covers values outside the listed ones.
    switch (plat::Reachability::status()) {
    case plat::Reachability::Status::NotReachable:
        // No connection gives a missing text and not an empty one, so describe would print it as
        // "(null)".
        return std::nullopt;
    case plat::Reachability::Status::ReachableViaWiFi:
        return std::string("WiFi");
    case plat::Reachability::Status::ReachableViaWWAN:
        // On mobile data the platform's own text is passed on, so callers cannot count on a fixed
        // set of answers beyond "WiFi".
        return plat::Reachability::radioAccessTechnology();
    }
    return std::nullopt;
}

double BQDeviceInfo::deviceFreeSpace()
{
    // Handed on in the platform's own unit, without conversion or rounding.
    return plat::DeviceInfo::freeDiskSpace();
}

} // namespace cv
