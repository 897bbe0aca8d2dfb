// The publisher's built-in host sets: one for the regions "TW" and
// "Ferrasol", one for "Talvaro", and a default one for every other region.
// Each names the base address (scheme and host) of every server role.
#pragma once

#include <string>

namespace cv {

enum class HostSet { TW, Talvaro, Default };

class BQHostSets {
public:
    // The configuration and data server's base, without a trailing slash.
    static std::string configDomain(HostSet set);
};

} // namespace cv
