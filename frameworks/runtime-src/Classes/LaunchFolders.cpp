#include "LaunchFolders.h"

#include <cerrno>
#include <cstring>

#include "base/Value.h"
#include "base/fwLog.h"
#include "plat/AtomicFile.h"
#include "platform/FileUtils.h"

namespace {
const char* const kVersionFile = "ClientVersionInfo.txt";
const char* const kVersionKey = "versionID";
const char* const kUserDataFile = "UserData.txt";

enum class RecordRead {
    Read,    // *stored holds its version, or none
    Damaged, // no record stands there: moved aside
    Unread,  // a file that could not be opened or read: left as it is
};

// Reads the record's version into *stored (none when it holds none or there
// is none). Damaged, with *why naming it, when something stands at the path
// that is no record to read: no regular file (a folder, a FIFO, a device, a
// link to one or a link that leads nowhere) or a file past the settings
// files' bound (refused by its size before it is read). Unread when a file
// there could not be opened or read, which says nothing of what it holds.
RecordRead readVersionRecord(const std::string& path, fw::Value* stored, std::string* why)
{
    std::string text;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!plat::readWholeFile(path, &text, why, plat::kMaxSettingsFileBytes, &failure)) {
        if (failure == plat::ReadFailure::Unreadable) {
            return RecordRead::Unread;
        }
        // No record yet, or something to set aside.
        return plat::somethingUnreadableStandsAt(path, failure, why) ? RecordRead::Damaged : RecordRead::Read;
    }
    // Within the bound, so its size fits the reader's.
    const fw::ValueMap map =
        fw::FileUtils::getInstance()->getValueMapFromData(text.data(), static_cast<int>(text.size()));
    auto found = map.find(kVersionKey);
    if (found != map.end()) {
        *stored = found->second;
    }
    return RecordRead::Read;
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
    // What the line says of the record that could not be read, completed
    // once the write has answered, so it says a new record is written only
    // when one is.
    std::string said;
    switch (readVersionRecord(versionFile, &stored, &why)) {
    case RecordRead::Read:
        break;
    case RecordRead::Damaged: {
        // What cannot be read as the record is moved aside as it stands, and
        // a record is written in its place: left there, it would count as a
        // new version at every launch, and each would delete the downloads
        // and the player's data again. A link goes aside itself, so nothing
        // is written where it leads. When every set-aside name is taken, the
        // oldest set-aside gives its place, so the record can always be
        // written again.
        std::string aside;
        std::string error;
        bool replaced = false;
        if (plat::setAside(versionFile, &aside, &error, &replaced)) {
            said = why + "; moved to " + plat::asideWords(aside, replaced);
        } else {
            fw::log("%s; it stays as it stands, and no record is written: %s", why.c_str(), error.c_str());
            writeRecord = false;
        }
        break;
    }
    case RecordRead::Unread:
        // Its version is not known, so it counts as a new one; the file may
        // be good, so it stays until a new record replaces it. When none
        // can be written either, the next launch reads it again instead of
        // meeting no record and counting a new version once more.
        said = why + "; the version is not known, so it counts as a new one";
        break;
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
        errno = 0;
        const bool written = files->writeToFile(record, versionFile);
        const int writeError = errno;
        if (!said.empty()) {
            if (written) {
                fw::log("%s, and a new record is written", said.c_str());
            } else {
                fw::log("%s, and no new record could be written%s%s", said.c_str(), writeError != 0 ? ": " : "",
                        writeError != 0 ? std::strerror(writeError) : "");
            }
        }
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
