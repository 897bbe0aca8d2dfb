// Turns the accelerometer's samples into acceleration events: each sample is
// copied into one reused Acceleration, turned to match the status bar's
// orientation, and dispatched at once on the main thread.
#pragma once

#include <functional>

#include "platform/linux-host/AccelerometerSource.h"

namespace fw {

class Acceleration;
class Event;

class FWAccelerometerDispatcher {
public:
    static constexpr double kDefaultInterval = 0.02;

    // Where the events go. The director installs its event dispatcher's
    // dispatch here; until something is installed the events reach nobody.
    using EventDispatch = std::function<void(Event*)>;
    static void setEventDispatch(EventDispatch dispatch);

    // Created on first use; null when it cannot be made.
    static FWAccelerometerDispatcher* sharedAccelerometerDispatcher();
    // Stops the samples and forgets the shared instance.
    static void destroySharedAccelerometerDispatcher();

    // Samples are handed over on the main thread's next pass.
    void setAccelerometerEnabled(bool isEnabled);
    void setAccelerometerInterval(double interval);
    // One sample from the sensor, on the main thread.
    void accelerometer(const host::AccelerometerSample& sample);

    FWAccelerometerDispatcher(const FWAccelerometerDispatcher&) = delete;
    FWAccelerometerDispatcher& operator=(const FWAccelerometerDispatcher&) = delete;

private:
    FWAccelerometerDispatcher() = default;
    ~FWAccelerometerDispatcher();
    bool init();

    Acceleration* _acceleration = nullptr;
    // The sensor; shared with nobody else in the engine, stopped on destruction.
    host::AccelerometerSource* _motionManager = nullptr;
};

} // namespace fw
