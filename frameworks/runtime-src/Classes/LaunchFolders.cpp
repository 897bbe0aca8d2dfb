#include "LaunchFolders.h"

#include "base/Value.h"
#include "platform/FileUtils.h"

namespace {
const char* const kVersionFile = "ClientVersionInfo.txt";
const char* const kVersionKey = "versionID";
const char* const kUserDataFile = "UserData.txt";
} // namespace

std::string hotUpdateFolder()
{
    return fw::FileUtils::getInstance()->getWritablePath() + "Download/";
}

bool checkClientVersion(const std::string& currentVersion)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    const fw::Value current(currentVersion.empty() ? std::string(kFallbackClientVersion) : currentVersion);
    const std::string versionFile = writable + kVersionFile;

    bool unchanged = false;
    bool refused = false;
    if (files->isFileExist(versionFile)) {
        const fw::ValueMap stored = files->getValueMapFromSettingsFile(versionFile, &refused);
        auto found = stored.find(kVersionKey);
        unchanged = found != stored.end() && found->second == current;
    }
    if (!unchanged) {
        const std::string downloads = hotUpdateFolder();
        if (files->isDirectoryExist(downloads)) {
            files->removeDirectory(downloads);
        }
        const std::string userData = writable + kUserDataFile;
        if (files->isFileExist(userData)) {
            files->removeFile(userData);
        }
    }
    // What the removals and the write answer does not stop the launch. A
    // record whose read was refused (a device, a FIFO or a folder in its
    // place, or a file past the bound) is left as it stands: it was named
    // in the log, and what is there is not the launch's to replace.
    if (!refused) {
        fw::ValueMap record;
        record[kVersionKey] = current;
        files->writeToFile(record, versionFile);
    }
    return !unchanged;
}

void setLaunchSearchPaths()
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string downloads = hotUpdateFolder();
    files->addSearchPath("res");
    files->addSearchPath("src");
    files->addSearchPath(downloads, true);
    files->addSearchPath(downloads + "res", true);
    files->addSearchPath(downloads + "src", true);
}
