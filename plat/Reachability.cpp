/*
 * Answers reachability, radio technology and carrier from three optional values that a setter
 * fills and reset() empties, all behind one mutex. Where no status has been set, status() falls
 * back on the kernel's routing table and reads it afresh at each call, so the answer can change
 * without a setter.
 */
#include "plat/Reachability.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace plat {

namespace {
std::mutex s_mutex;
std::optional<Reachability::Status> s_status;
std::optional<std::string> s_technology;
std::optional<std::string> s_carrier;

// A default route (destination 0.0.0.0, flags up) in the kernel's routing
// table means some network is there.
bool hasDefaultRoute()
{
    std::ifstream in("/proc/net/route");
    if (!in) {
        return true; // cannot tell: assume the usual, a connected host
    }
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway;
        unsigned flags = 0;
        // The first four columns are interface, destination, gateway and flags; the first three
        // are read as text and the flags as hex. A row with destination 00000000 and flags 0003
        // passes, since 3 & 1 is 1; flags 0002 would not.
        if (fields >> iface >> destination >> gateway >> std::hex >> flags && destination == "00000000" &&
            (flags & 1u) != 0) {
            return true;
        }
    }
    return false;
}
} // namespace

Reachability::Status Reachability::status()
{
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_status) {
            return *s_status;
        }
    }
    // Read after the lock is released, so that reading the file holds up no other caller.
    return hasDefaultRoute() ? Status::ReachableViaWiFi : Status::NotReachable;
}

void Reachability::setStatus(std::optional<Status> status)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_status = status;
}

std::optional<std::string> Reachability::radioAccessTechnology()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_technology;
}

void Reachability::setRadioAccessTechnology(std::optional<std::string> technology)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_technology = std::move(technology);
}

std::optional<std::string> Reachability::carrierName()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_carrier;
}

void Reachability::setCarrierName(std::optional<std::string> name)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_carrier = std::move(name);
}

void Reachability::reset()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_status.reset();
    s_technology.reset();
    s_carrier.reset();
}

} // namespace plat
