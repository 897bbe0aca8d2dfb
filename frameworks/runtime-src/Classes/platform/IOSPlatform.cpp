#include "IOSPlatform.h"

#include <cstdio>
#include <limits>

#include "LaunchFolders.h"
#include "app/Application.h"
#include "base/fwLog.h"
#include "plat/DeviceInfo.h"
#include "plat/Reachability.h"

namespace {

// The bundle's "CFBundleShortVersionString"; empty without an application.
std::string shortVersion()
{
    fw::Application* application = fw::Application::getInstance();
    return application ? application->getVersion() : std::string();
}

// The network probed once, when the bridge is made.
const char* networkType()
{
    switch (plat::Reachability::status()) {
    case plat::Reachability::Status::ReachableViaWWAN:
        return "3G";
    case plat::Reachability::Status::ReachableViaWiFi:
        return "wifi";
    case plat::Reachability::Status::NotReachable:
        break;
    }
    return "unkown";
}

// The physical memory in MiB, worked in single precision and cut toward zero.
int memoryInMiB()
{
    const float mib = static_cast<float>(plat::DeviceInfo::physicalMemory()) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
    return mib < static_cast<float>(std::numeric_limits<int>::max()) ? static_cast<int>(mib)
                                                                      : std::numeric_limits<int>::max();
}

} // namespace

IOSPlatform::IOSPlatform()
{
    std::string version = shortVersion();
    if (version.empty()) {
        // Most game folders name no version, and the launch would take the
        // fallback anyway; an item that is never set would only log a miss.
        version = kFallbackClientVersion;
        fw::log("No CFBundleShortVersionString in the game folder's Info.plist, or no Info.plist (both "
                "optional): the client version is %s",
                kFallbackClientVersion);
    }
    setConfigItems("ClientVersion=" + version);
    setConfigItems(std::string("NetworkType=") + networkType());
    char memory[32];
    std::snprintf(memory, sizeof memory, "MemoryAvail=%d", memoryInMiB());
    setConfigItems(memory);
}
