// The device-identifier helper: a stable identifier for the device that
// survives restarts, for callers that have none of their own yet. It is a
// UUID made once and kept in the library folder, unless one is configured.
#pragma once

#include <optional>
#include <string>

namespace plat {

class DeviceIdentifier {
public:
    static std::string value();
    // A configured identifier replaces the kept one; nothing returns to it.
    static void setConfigured(std::optional<std::string> identifier);

    // A new random UUID in upper-case text.
    static std::string makeUUID();
};

} // namespace plat
