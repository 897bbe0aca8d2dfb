#include "plat/ScreenSettings.h"

#include <cmath>

namespace plat {

namespace {
float s_scale = 0.0f;
DeviceIdiom s_idiom = DeviceIdiom::Unspecified;
StatusBarOrientation s_orientation = StatusBarOrientation::Portrait;
bool s_idleTimerDisabled = false;
} // namespace

void ScreenSettings::setScale(float scale)
{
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

void ScreenSettings::setIdleTimerDisabled(bool disabled)
{
    s_idleTimerDisabled = disabled;
}

bool ScreenSettings::isIdleTimerDisabled()
{
    return s_idleTimerDisabled;
}

} // namespace plat
