// The network's reachability and the cellular facts the telephony kit gives:
// whether the network can be reached and how, the radio access technology and
// the carrier's name. Never probes a remote host: until set, the host counts
// as reachable through Wi-Fi when its routing table has a default route.
#pragma once

#include <optional>
#include <string>

namespace plat {

class Reachability {
public:
    enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

    static Status status();
    static void setStatus(std::optional<Status> status);

    // The system's text for the current radio access technology (for
    // example "CTRadioAccessTechnologyLTE"); nothing without a cellular radio.
    static std::optional<std::string> radioAccessTechnology();
    static void setRadioAccessTechnology(std::optional<std::string> technology);

    // The subscriber's carrier; nothing without a SIM.
    static std::optional<std::string> carrierName();
    static void setCarrierName(std::optional<std::string> name);

    static void reset();
};

} // namespace plat
