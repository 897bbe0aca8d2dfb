/*
 * Maps a host set and a server role to a fixed base address. Three constant tables share one
 * layout: basesOf chooses the table, domain chooses the field, and the caller appends the path.
 * The address check stands apart from the tables, and judges text that comes from elsewhere, such
 * as the address BQParameters reads from the host override file.
 */
#include "Foundation/BQHostSets.h"

#include <cctype>

namespace cv {

namespace {

// The tables below fill these fields by position. A new role must go in at the same place in the
// struct and in each table; as the fields share one type, two swapped lines would still compile.
struct RoleBases {
    const char* user;
    const char* service;
    const char* config;
    const char* active;
    const char* pay;
    const char* ad;
    const char* errorLog;
    const char* normalLog;
};

// The TW user service listens on a bare address and its own port; it used to
// be reached in the clear, which would send passwords readable on the way.
const RoleBases kTW = {
    "https://203.0.113.46:10266//",
    "https://tw-service.ostrel-sdk.com",
    "https://tw-config.ostrel-sdk.com",
    "https://tw-active.ostrel-sdk.com",
    "https://tw-pay.ostrel-sdk.com",
    "https://tw-ad.ostrel-sdk.com",
    "https://tw-log.ostrel-sdk.com/errorlog/sdk",
    "https://tw-log.ostrel-sdk.com/log/db",
};

const RoleBases kTalvaro = {
    "https://talvaro-user.ostrel-sdk.com",
    "https://talvaro-service.ostrel-sdk.com",
    "https://talvaro-config.ostrel-sdk.com",
    "https://talvaro-active.ostrel-sdk.com",
    "https://talvaro-pay.ostrel-sdk.com",
    "https://talvaro-ad.ostrel-sdk.com",
    "https://talvaro-log.ostrel-sdk.com/errorlog/sdk",
    "https://talvaro-log.ostrel-sdk.com/log/db",
};

const RoleBases kDefault = {
    "https://user.ostrel-sdk.com",
    "https://service.ostrel-sdk.com",
    "https://config.ostrel-sdk.com",
    "https://active.ostrel-sdk.com",
    "https://pay.ostrel-sdk.com",
    "https://ad.ostrel-sdk.com",
    "https://log.ostrel-sdk.com/errorlog/sdk",
    "https://log.ostrel-sdk.com/log/db",
};

const RoleBases& basesOf(HostSet set)
{
    switch (set) {
    case HostSet::TW:
        return kTW;
    case HostSet::Talvaro:
        return kTalvaro;
    case HostSet::Default:
        break;
    }
    // Default leaves the switch by its break, so this return also covers a value outside the
    // enumeration.
    return kDefault;
}

} // namespace

std::string BQHostSets::domain(HostSet set, HostRole role)
{
    const RoleBases& b = basesOf(set);
    switch (role) {
    case HostRole::User:
        return b.user;
    case HostRole::Service:
        return b.service;
    case HostRole::Config:
        return b.config;
    case HostRole::Active:
        return b.active;
    case HostRole::Pay:
        return b.pay;
    case HostRole::Ad:
        return b.ad;
    case HostRole::ErrorLog:
        return b.errorLog;
    case HostRole::NormalLog:
        return b.normalLog;
    }
    return std::string();
}

std::string BQHostSets::webSite()
{
    return "https://www.ostrel.com";
}
std::string BQHostSets::regionalWebSite()
{
    return "https://www.ostrel-qy.com";
}

bool BQHostSets::isSecureAddress(const std::string& address)
{
    static const char scheme[] = "https://";
    const size_t schemeLength = sizeof(scheme) - 1;
    // The scheme alone has no host and is refused too; this also keeps the read at index
    // schemeLength inside the text.
    if (address.size() <= schemeLength) {
        return false;
    }
    for (size_t i = 0; i < schemeLength; ++i) {
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) {
            return false;
        }
    }
    // A host must follow; no blank or control character may appear anywhere.
    const char first = address[schemeLength];
    if (first == '/' || first == '?' || first == '#' || first == ':') {
        return false;
    }
    for (unsigned char c : address) {
        if (c <= ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace cv
