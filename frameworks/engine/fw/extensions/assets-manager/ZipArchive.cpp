#include "extensions/assets-manager/ZipArchive.h"

#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "base/fwLog.h"
#include "extensions/assets-manager/ZipEntryPath.h"
#include "platform/FileUtils.h"

namespace fw::extension {

namespace {

// Longest entry name taken; a longer one fails rather than being cut to
// another name.
constexpr size_t kMaxEntryName = 512;
constexpr size_t kCopyBlock = 8192;
// A file being unpacked is written under its name with this ending first.
const char* const kPartEnding = ".unzip-part";
// The folder beside an archive where its files are unpacked first.
const char* const kStagingEnding = ".unpacking";

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

// Copies the current entry to destination through a part file.
bool unpackFile(unzFile zip, const std::string& destination)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    std::string part = destination + kPartEnding;
    FILE* out = std::fopen(part.c_str(), "wb");
    bool ok = out != nullptr;
    char block[kCopyBlock];
    while (ok) {
        int read = unzReadCurrentFile(zip, block, sizeof block);
        if (read < 0) {
            ok = false;
        } else if (read == 0) {
            break;
        } else {
            ok = std::fwrite(block, 1, static_cast<size_t>(read), out) == static_cast<size_t>(read);
        }
    }
    if (out && std::fclose(out) != 0) {
        ok = false;
    }
    // Closing the entry is where a checksum that does not match shows.
    if (unzCloseCurrentFile(zip) != UNZ_OK) {
        ok = false;
    }
    if (ok && std::rename(part.c_str(), destination.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        std::remove(part.c_str());
    }
    return ok;
}

// An entry checked by name, with where it lands and where it is staged.
struct PlannedEntry {
    std::string name;
    std::string destination;
    std::string staged;
    bool folder = false;
    bool skipped = false; // an empty name passed over
};

// Lists every entry and checks its name before anything is written; false
// (with a log line) for an archive that cannot be read or an entry that
// would land outside root.
bool planEntries(unzFile zip, const std::string& path, const std::string& root, const std::string& staging,
                 EmptyEntryNames emptyNames, std::vector<PlannedEntry>& plan)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        log("unzipArchive: %s is not a zip archive", path.c_str());
        return false;
    }
    int status = unzGoToFirstFile(zip);
    for (uint64_t i = 0; i < global.number_entry; ++i) {
        if (status != UNZ_OK) {
            log("unzipArchive: %s lists fewer entries than it claims", path.c_str());
            return false;
        }
        unz_file_info64 info{};
        char name[kMaxEntryName];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            log("unzipArchive: an entry of %s cannot be read", path.c_str());
            return false;
        }
        PlannedEntry entry;
        entry.name.assign(name, info.size_filename);
        if (entry.name.empty() && emptyNames == EmptyEntryNames::Skip) {
            entry.skipped = true;
            plan.push_back(std::move(entry));
            status = unzGoToNextFile(zip);
            continue;
        }
        entry.destination = zipEntryDestination(root, entry.name);
        if (entry.destination.empty()) {
            log("unzipArchive: %s holds the entry \"%s\", which would land outside %s", path.c_str(),
                entry.name.c_str(), root.c_str());
            return false;
        }
        entry.staged = zipEntryDestination(staging, entry.name);
        entry.folder = isZipSeparator(entry.destination.back());
        plan.push_back(std::move(entry));
        status = unzGoToNextFile(zip);
    }
    return true;
}

} // namespace

bool unzipArchive(const std::string& path, EmptyEntryNames emptyNames)
{
    size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        return false;
    }
    const std::string root = path.substr(0, separator + 1);
    // Every file is unpacked beside the archive first and moved into place
    // only when all of them unpacked whole: a damaged entry or a full disk
    // leaves the folder as it was. What an interrupted run left is cleared.
    const std::string staging = path + kStagingEnding;
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(path.c_str()));
    if (!zip) {
        log("unzipArchive: %s is not a zip archive", path.c_str());
        return false;
    }
    std::vector<PlannedEntry> plan;
    if (!planEntries(zip.get(), path, root, staging + "/", emptyNames, plan)) {
        return false;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    bool ok = unzGoToFirstFile(zip.get()) == UNZ_OK || plan.empty();
    for (size_t i = 0; ok && i < plan.size(); ++i) {
        const PlannedEntry& entry = plan[i];
        if (i > 0 && unzGoToNextFile(zip.get()) != UNZ_OK) {
            ok = false;
        } else if (entry.skipped) {
            continue;
        } else if (entry.folder) {
            ok = fileUtils->createDirectory(entry.staged.substr(0, entry.staged.size() - 1));
        } else {
            // Archives need not list a file's folders before it.
            ok = fileUtils->createDirectory(FileUtils::basename(entry.staged)) && unpackFile(zip.get(), entry.staged);
        }
        if (!ok) {
            log("unzipArchive: cannot unpack %s from %s", entry.name.c_str(), path.c_str());
        }
    }
    for (size_t i = 0; ok && i < plan.size(); ++i) {
        const PlannedEntry& entry = plan[i];
        if (entry.skipped) {
            continue;
        }
        if (entry.folder) {
            ok = fileUtils->createDirectory(entry.destination.substr(0, entry.destination.size() - 1));
        } else {
            ok = fileUtils->createDirectory(FileUtils::basename(entry.destination)) &&
                 std::rename(entry.staged.c_str(), entry.destination.c_str()) == 0;
        }
        if (!ok) {
            log("unzipArchive: cannot put %s from %s in place", entry.name.c_str(), path.c_str());
        }
    }
    std::filesystem::remove_all(staging, ignored);
    return ok;
}

} // namespace fw::extension
