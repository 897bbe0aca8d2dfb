// The publisher's built-in host sets: one for the regions "TW" and
// "Ferrasol", one for "Talvaro", and a default one for every other region.
// Each names the base address of every server role, and two web sites serve
// the legal pages. Every address the SDK talks to is https.
#pragma once

#include <string>

namespace cv {

enum class HostSet { TW, Talvaro, Default };

// The publisher's eight services.
enum class HostRole { User, Service, Config, Active, Pay, Ad, ErrorLog, NormalLog };

class BQHostSets {
public:
    // The role's base in the set, without a trailing slash, except the TW
    // user base, which ends in "//" (so its addresses carry three slashes
    // before the path). The log bases include their paths ("/errorlog/sdk",
    // "/log/db").
    static std::string domain(HostSet set, HostRole role);
    static std::string configDomain(HostSet set) { return domain(set, HostRole::Config); }

    // The publisher's web site, and its regional site (Ferrasol's pages).
    static std::string webSite();
    static std::string regionalWebSite();

    // True for an absolute https address with a host: the only kind the SDK
    // sends to or accepts from the host override file.
    static bool isSecureAddress(const std::string& address);
};

} // namespace cv
