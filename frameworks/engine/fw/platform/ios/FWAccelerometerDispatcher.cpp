/*
 * Holds one shared dispatcher that carries sensor samples to a callback installed by the engine.
 * Enabling it registers a callback with the accelerometer source; each sample then fills the
 * reused Acceleration, has its axes swapped for the screen orientation, and leaves as an
 * EventAcceleration. The callback lives apart from the instance, so it survives the dispatcher's
 * destruction and may be set before its creation.
 */
#include "platform/ios/FWAccelerometerDispatcher.h"

#include <new>
#include <utility>

#include "base/EventAcceleration.h"
#include "plat/ScreenSettings.h"

namespace fw {

namespace {
FWAccelerometerDispatcher* s_shared = nullptr;

// A function-local static is built on first use, so installing a dispatch does not depend on the
// order in which static objects are constructed.
FWAccelerometerDispatcher::EventDispatch& eventDispatch()
{
    static FWAccelerometerDispatcher::EventDispatch dispatch;
    return dispatch;
}
} // namespace

void FWAccelerometerDispatcher::setEventDispatch(EventDispatch dispatch)
{
    eventDispatch() = std::move(dispatch);
}

FWAccelerometerDispatcher* FWAccelerometerDispatcher::sharedAccelerometerDispatcher()
{
    if (!s_shared) {
        auto* dispatcher = new (std::nothrow) FWAccelerometerDispatcher();
        // The destructor copes with a half-built object, as it checks both members before using
        // them. The shared pointer stays null after a failure, so the next call tries again.
        if (dispatcher && !dispatcher->init()) {
            delete dispatcher;
            dispatcher = nullptr;
        }
        s_shared = dispatcher;
    }
    return s_shared;
}

void FWAccelerometerDispatcher::destroySharedAccelerometerDispatcher()
{
    // The destructor stops the updates and clears the shared pointer itself, and deleting null
    // does nothing.
    delete s_shared;
}

bool FWAccelerometerDispatcher::init()
{
    _acceleration = new (std::nothrow) Acceleration();
    _motionManager = host::AccelerometerSource::getInstance();
    if (!_acceleration || !_motionManager) {
        return false;
    }
    _motionManager->setUpdateInterval(kDefaultInterval);
    return true;
}

FWAccelerometerDispatcher::~FWAccelerometerDispatcher()
{
    // An instance whose init failed was never shared, so it must not clear the pointer.
    if (s_shared == this) {
        s_shared = nullptr;
    }
    if (_motionManager) {
        _motionManager->stopUpdates();
    }
    if (_acceleration) {
        _acceleration->release();
    }
}

void FWAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled)
{
    if (!isEnabled) {
        _motionManager->stopUpdates();
        return;
    }
    // The samples come on the main queue; they find the dispatcher through
    // the shared pointer, so none reaches one that is gone.
    _motionManager->startUpdates([](const host::AccelerometerSample& sample) {
        if (s_shared) {
            s_shared->accelerometer(sample);
        }
    });
}

void FWAccelerometerDispatcher::setAccelerometerInterval(double interval)
{
    _motionManager->setUpdateInterval(interval);
}

void FWAccelerometerDispatcher::accelerometer(const host::AccelerometerSample& sample)
{
    _acceleration->x = sample.x;
    _acceleration->y = sample.y;
    _acceleration->z = sample.z;
    _acceleration->timestamp = sample.timestamp;

    // The sensor's axes are the device's; the game's follow the screen.
    const double x0 = _acceleration->x;
    // Both readings are saved first because the cases below overwrite x and y in turn. In
    // LandscapeRight a sample of (0.5, -1) becomes (1, 0.5).
    const double y0 = _acceleration->y;
    switch (plat::ScreenSettings::getStatusBarOrientation()) {
    case plat::StatusBarOrientation::PortraitUpsideDown:
        _acceleration->x = -y0;
        _acceleration->y = -x0;
        break;
    case plat::StatusBarOrientation::LandscapeRight:
        _acceleration->x = -y0;
        _acceleration->y = x0;
        break;
    case plat::StatusBarOrientation::LandscapeLeft:
        _acceleration->x = y0;
        _acceleration->y = -x0;
        break;
    case plat::StatusBarOrientation::Portrait:
    case plat::StatusBarOrientation::Unknown:
        break;
    }

    EventAcceleration event(*_acceleration);
    // A copy: a listener may install another dispatch.
    const EventDispatch dispatch = eventDispatch();
    if (dispatch) {
        dispatch(&event);
    }
}

} // namespace fw
