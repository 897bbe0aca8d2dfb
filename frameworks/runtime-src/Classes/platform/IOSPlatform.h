// The device's platform bridge. Made once, as the process-wide bridge's base,
// it sets the three device items: ClientVersion (the bundle's short version),
// NetworkType ("3G", "wifi" or "unkown") and MemoryAvail (physical memory in
// MiB).
#pragma once

#include "IPlatform.h"

class IOSPlatform : public IPlatform {
public:
    IOSPlatform();
};
