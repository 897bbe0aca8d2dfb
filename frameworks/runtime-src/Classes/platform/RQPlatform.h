// The edition's platform bridge, the class of the process-wide bridge. Its
// sign-in, purchase and commands over the publisher's SDK come with the
// edition's adapter; until then it answers as the device's bridge.
#pragma once

#include "IOSPlatform.h"

class RQPlatform : public IOSPlatform {
public:
    RQPlatform() = default;
};
