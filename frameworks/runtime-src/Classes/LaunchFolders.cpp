#include "LaunchFolders.h"

#include "base/Value.h"
#include "base/fwLog.h"
#include "plat/AtomicFile.h"
#include "platform/FileUtils.h"

namespace {
const char* const kVersionFile = "ClientVersionInfo.txt";
const char* const kVersionKey = "versionID";
const char* const kUserDataFile = "UserData.txt";

// Reads the record's version into *stored (none when it holds none). False
// when something stands at the path that is no record to read: no regular
// file (a folder, a FIFO, a device, a link to one or a link that leads
// nowhere), a file past the settings files' bound (refused by its size
// before it is read) or one that cannot be opened; *why then names it.
bool readVersionRecord(const std::string& path, fw::Value* stored, std::string* why)
{
    std::string text;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!plat::readWholeFile(path, &text, why, plat::kMaxSettingsFileBytes, &failure)) {
        // No record yet, or something to set aside.
        return !plat::somethingUnreadableStandsAt(path, failure, why);
    }
    // Within the bound, so its size fits the reader's.
    const fw::ValueMap map =
        fw::FileUtils::getInstance()->getValueMapFromData(text.data(), static_cast<int>(text.size()));
    auto found = map.find(kVersionKey);
    if (found != map.end()) {
        *stored = found->second;
    }
    return true;
}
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

    fw::Value stored;
    std::string why;
    bool writeRecord = true;
    if (!readVersionRecord(versionFile, &stored, &why)) {
        // What cannot be read as the record is moved aside as it stands, and
        // a record is written in its place: left there, it would count as a
        // new version at every launch, and each would delete the downloads
        // and the player's data again. A link goes aside itself, so nothing
        // is written where it leads.
        std::string aside;
        std::string error;
        if (plat::setAside(versionFile, &aside, &error)) {
            fw::log("%s; moved to %s, and a new record is written", why.c_str(), aside.c_str());
        } else {
            fw::log("%s; it stays as it stands, and no record is written: %s", why.c_str(), error.c_str());
            writeRecord = false;
        }
    }
    const bool unchanged = stored == current;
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
    // What the removals and the write answer does not stop the launch.
    if (writeRecord) {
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
