#include "Foundation/BQHostSets.h"

namespace cv {

std::string BQHostSets::configDomain(HostSet set)
{
    switch (set) {
    case HostSet::TW: return "https://tw-config.ostrel-sdk.com";
    case HostSet::Talvaro: return "https://talvaro-config.ostrel-sdk.com";
    case HostSet::Default: return "https://config.ostrel-sdk.com";
    }
    return std::string();
}

} // namespace cv
