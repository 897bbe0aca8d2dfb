#include "network/DownloadDestination.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileUtils.h"
#include "platform/TextCodec.h"

namespace fw::network {

namespace {

// An extended attribute: the partial file holds nothing but the bytes.
constexpr const char* kValidatorAttribute = "user.fw.download.validator";
constexpr size_t kMaxValidatorLength = 1024;

} // namespace

std::string downloadDestination(const std::string& storagePath)
{
    static const std::string kFileScheme = "file://";
    if (storagePath.empty()) {
        return "";
    }
    if (storagePath.compare(0, kFileScheme.size(), kFileScheme) == 0) {
        std::string rest = storagePath.substr(kFileScheme.size());
        if (rest.compare(0, 10, "localhost/") == 0) {
            rest.erase(0, 9);
        }
        if (rest.empty() || rest[0] != '/') {
            return "";
        }
        // "%20" and the like stand for their bytes.
        return codec::percentDecode(rest);
    }
    if (storagePath[0] == '/') {
        return storagePath;
    }
    std::string root = FileUtils::getInstance()->getWritablePath();
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    return root + storagePath;
}

bool putFileInPlace(const std::string& from, const std::string& to, std::error_code& error)
{
    namespace fs = std::filesystem;
    error.clear();
    if (to.empty()) {
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    // A file, a link or an empty folder gives way; a folder with files in it
    // is never deleted to make room for a download.
    std::error_code ignored;
    fs::remove(to, ignored);
    fs::rename(from, to, error);
    if (!error) {
        return true;
    }
    error.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error;
}

bool replaceFileAtomically(const std::string& from, const std::string& to, std::error_code& error)
{
    namespace fs = std::filesystem;
    error.clear();
    fs::rename(from, to, error);
    if (!error) {
        return true;
    }
    // Another file system: a copy beside the target, then one rename.
    std::string sibling = to + ".XXXXXX";
    int fd = ::mkstemp(sibling.data());
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    ::close(fd);
    error.clear();
    fs::copy_file(from, sibling, fs::copy_options::overwrite_existing, error);
    if (!error) {
        fs::rename(sibling, to, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(sibling, ignored);
        return false;
    }
    return true;
}

std::string savedValidator(const std::string& partialFile)
{
    char value[kMaxValidatorLength];
    ssize_t length = ::getxattr(partialFile.c_str(), kValidatorAttribute, value, sizeof(value));
    if (length <= 0) {
        return "";
    }
    std::string validator(value, static_cast<size_t>(length));
    // It goes out as a header field: nothing that could end the line.
    if (validator.find_first_of("\r\n", 0) != std::string::npos || validator.find('\0') != std::string::npos) {
        return "";
    }
    return validator;
}

void saveValidator(const std::string& partialFile, const std::string& validator)
{
    if (validator.empty() || validator.size() > kMaxValidatorLength) {
        ::removexattr(partialFile.c_str(), kValidatorAttribute);
        return;
    }
    // A file system without extended attributes keeps the bytes alone; a
    // resume then goes without the check.
    ::setxattr(partialFile.c_str(), kValidatorAttribute, validator.data(), validator.size(), 0);
}

} // namespace fw::network
