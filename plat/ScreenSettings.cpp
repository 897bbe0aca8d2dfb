/*
 * Keeps the screen and device facts in file-level variables that setters replace and getters hand
 * back; no setter tells anyone of a change. The bounds sit behind a mutex, so that a reader gets a
 * width and a height from the same call. Unusable input is treated in two ways: a bad scale
 * becomes "none reported", while bad bounds leave the earlier ones standing.
 */
#include "plat/ScreenSettings.h"

#include <cmath>
#include <mutex>

namespace plat {

const char* const kDeviceOrientationDidChangeNotification = "DeviceOrientationDidChange";

namespace {
float s_scale = 0.0f;
DeviceIdiom s_idiom = DeviceIdiom::Unspecified;
StatusBarOrientation s_orientation = StatusBarOrientation::Portrait;
DeviceOrientation s_deviceOrientation = DeviceOrientation::Portrait;
bool s_idleTimerDisabled = false;
bool s_statusBarHidden = false;
std::mutex s_boundsMutex;
Size s_bounds{375.0, 667.0};
} // namespace

void ScreenSettings::setScale(float scale)
{
    // Zero, negative, infinite and NaN scales are all stored as 0, so reportsScale() need only
    // compare with 0: after setScale(-2) getScale() gives 0 and getEffectiveScale() 1.
    s_scale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

float ScreenSettings::getScale()
{
    return s_scale;
}

bool ScreenSettings::reportsScale()
{
    return s_scale > 0.0f;
}

float ScreenSettings::getEffectiveScale()
{
    return reportsScale() ? s_scale : 1.0f;
}

void ScreenSettings::setBounds(Size size)
{
    // Both sides must pass: 0 x 667 or a NaN width changes nothing.
    if (!(std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0)) {
        return;
    }
    std::lock_guard<std::mutex> lock(s_boundsMutex);
    s_bounds = size;
}

Rect ScreenSettings::getBounds()
{
    std::lock_guard<std::mutex> lock(s_boundsMutex);
    return Rect{Point{}, s_bounds};
}

void ScreenSettings::setIdiom(DeviceIdiom idiom)
{
    s_idiom = idiom;
}

DeviceIdiom ScreenSettings::getIdiom()
{
    return s_idiom;
}

void ScreenSettings::setStatusBarOrientation(StatusBarOrientation orientation)
{
    s_orientation = orientation;
}

StatusBarOrientation ScreenSettings::getStatusBarOrientation()
{
    return s_orientation;
}

void ScreenSettings::setStatusBarHidden(bool hidden)
{
    s_statusBarHidden = hidden;
}

bool ScreenSettings::isStatusBarHidden()
{
    return s_statusBarHidden;
}

void ScreenSettings::setDeviceOrientation(DeviceOrientation orientation)
{
    s_deviceOrientation = orientation;
}

DeviceOrientation ScreenSettings::getDeviceOrientation()
{
    return s_deviceOrientation;
}

void ScreenSettings::setIdleTimerDisabled(bool disabled)
{
    s_idleTimerDisabled = disabled;
}

bool ScreenSettings::isIdleTimerDisabled()
{
    return s_idleTimerDisabled;
}

void ScreenSettings::reset()
{
    // Goes through setBounds() for its lock. The size repeats the initial value of s_bounds, and
    // the two must stay equal.
    setBounds(Size{375.0, 667.0});
    s_scale = 0.0f;
    s_idiom = DeviceIdiom::Unspecified;
    s_orientation = StatusBarOrientation::Portrait;
    s_deviceOrientation = DeviceOrientation::Portrait;
    s_idleTimerDisabled = false;
    s_statusBarHidden = false;
}

} // namespace plat
