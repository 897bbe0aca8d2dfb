// Facts the system reports about the device: its user-visible name, the
// system's name and version, the hardware machine identifier, the free disk
// space, the physical memory, and the advertising and vendor identifiers. Each answers the host's
// own fact until the embedding program or a test sets another; reset()
// returns to the host's answers.
#pragma once

#include <optional>
#include <string>

namespace plat {

class DeviceInfo {
public:
    // The host's name until set.
    static std::string name();
    static void setName(std::optional<std::string> name);

    // "iOS" and "13.0" until set: the system the SDK and the app shell are
    // written against.
    static std::string systemName();
    static void setSystemName(std::optional<std::string> name);
    static std::string systemVersion();
    static void setSystemVersion(std::optional<std::string> version);

    // The kernel's hardware machine text ("x86_64" on this host).
    static std::string machine();
    static void setMachine(std::optional<std::string> machine);

    // Free bytes of the file system holding the documents folder; 0 when it
    // cannot be asked.
    static double freeDiskSpace();
    static void setFreeDiskSpace(std::optional<double> bytes);

    // The machine's physical memory in bytes; 0 when it cannot be asked.
    static unsigned long long physicalMemory();
    static void setPhysicalMemory(std::optional<unsigned long long> bytes);

    // The advertising identifier: all zeros until set, which is what the
    // device reports when the user limits ad tracking.
    static std::string advertisingIdentifier();
    static void setAdvertisingIdentifier(std::optional<std::string> identifier);

    // The identifier for the vendor: one fresh UUID per run until set.
    static std::string vendorIdentifier();
    static void setVendorIdentifier(std::optional<std::string> identifier);

    static void reset();
};

} // namespace plat
