#include "Start/BQStartHandle.h"

#include <sys/stat.h>

#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"

namespace cv {

const char* const BQStartHandle::kConfigInfoKey = "Ostrel_configInfo";

std::string BQStartHandle::resourceFolderPath()
{
    std::string folder = plat::DeviceDirectories::getDocumentsDirectory() + "/Corvanel";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string BQStartHandle::downloadedBundlePath()
{
    return plat::DeviceDirectories::getDocumentsDirectory() + "/Corvanel/CorvanelResources.bundle";
}

bool BQStartHandle::storeConfigReply(const Value& reply)
{
    const Text code = textOf(reply.find("code"));
    const Value* data = reply.find("data");
    if (code != "1000" || data == nullptr || !data->isDict()) {
        return false;
    }
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.set(kConfigInfoKey, *data);
    defaults.synchronize();
    return true;
}

} // namespace cv
