// One accelerometer sample: the three axes in g and the sample's timestamp
// in seconds. The device layer fills one and hands copies out in events.
#pragma once

#include "base/Ref.h"

namespace fw {

class Acceleration : public Ref {
public:
    Acceleration() = default;
    // Copies the sample only; the copy is a fresh object with its own count.
    Acceleration(const Acceleration& other) : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp) {}
    Acceleration& operator=(const Acceleration& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

} // namespace fw
