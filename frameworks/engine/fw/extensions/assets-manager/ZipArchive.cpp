#include "extensions/assets-manager/ZipArchive.h"

#include <unzip.h>

#include <cstdio>
#include <memory>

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

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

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

} // namespace

bool unzipArchive(const std::string& path)
{
    size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        return false;
    }
    const std::string root = path.substr(0, separator + 1);
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(path.c_str()));
    unz_global_info64 global{};
    if (!zip || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
        log("unzipArchive: %s is not a zip archive", path.c_str());
        return false;
    }
    FileUtils* fileUtils = FileUtils::getInstance();
    int status = unzGoToFirstFile(zip.get());
    for (uint64_t i = 0; i < global.number_entry; ++i) {
        if (status != UNZ_OK) {
            log("unzipArchive: %s lists fewer entries than it claims", path.c_str());
            return false;
        }
        unz_file_info64 info{};
        char name[kMaxEntryName];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            log("unzipArchive: an entry of %s cannot be read", path.c_str());
            return false;
        }
        std::string entry(name, info.size_filename);
        std::string destination = zipEntryDestination(root, entry);
        if (destination.empty()) {
            log("unzipArchive: %s holds the entry \"%s\", which would land outside %s", path.c_str(), entry.c_str(),
                root.c_str());
            return false;
        }
        if (isSeparator(destination.back())) {
            if (!fileUtils->createDirectory(destination.substr(0, destination.size() - 1))) {
                log("unzipArchive: cannot make the folder %s", destination.c_str());
                return false;
            }
        } else {
            // Archives need not list a file's folders before it.
            if (!fileUtils->createDirectory(FileUtils::basename(destination)) || !unpackFile(zip.get(), destination)) {
                log("unzipArchive: cannot unpack %s from %s", entry.c_str(), path.c_str());
                return false;
            }
        }
        if (i + 1 < global.number_entry) {
            status = unzGoToNextFile(zip.get());
        }
    }
    return true;
}

} // namespace fw::extension
