#include "plat/DeviceDirectories.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::mutex s_mutex;
std::string s_appName = "farrowind";
std::string s_resourceRoot;
std::string s_documents;
std::string s_caches;
std::string s_library;
std::string s_temporary;
std::atomic<unsigned> s_generation{1};

std::string withoutTrailingSlash(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

std::string absolute(const std::string& dir)
{
    if (dir.empty() || dir[0] == '/') {
        return withoutTrailingSlash(dir);
    }
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) {
        return withoutTrailingSlash(dir);
    }
    return withoutTrailingSlash(std::string(cwd) + "/" + dir);
}

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr && found->pw_dir) {
        return found->pw_dir;
    }
    return "/tmp";
}

// $VAR when it names an absolute folder (as the base-directory rules ask),
// else the fallback under the home folder.
std::string xdgDirectory(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return withoutTrailingSlash(value);
    }
    return homeDirectory() + "/" + fallbackUnderHome;
}

std::string programDirectory()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return absolute(".");
    }
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

void makeDirectories(const std::string& dir)
{
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            ::mkdir(dir.substr(0, pos).c_str(), 0700);
        }
    }
}

void changed()
{
    s_generation.fetch_add(1);
}

} // namespace

void DeviceDirectories::setApplicationName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_appName = name;
}

std::string DeviceDirectories::getApplicationName()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_appName;
}

void DeviceDirectories::setResourceRoot(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_resourceRoot = absolute(dir);
    changed();
}

std::string DeviceDirectories::getResourceRoot()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_resourceRoot.empty()) {
        s_resourceRoot = programDirectory();
    }
    return s_resourceRoot;
}

void DeviceDirectories::setDocumentsDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_documents = absolute(dir);
    changed();
}

std::string DeviceDirectories::getDocumentsDirectory()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_documents.empty()) {
        s_documents = xdgDirectory("XDG_DATA_HOME", ".local/share") + "/" + s_appName;
    }
    // Documents always exist on the device; here the folder is made on demand.
    makeDirectories(s_documents);
    return s_documents;
}

void DeviceDirectories::setCachesDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_caches = absolute(dir);
    changed();
}

std::string DeviceDirectories::getCachesDirectory()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_caches.empty()) {
        s_caches = xdgDirectory("XDG_CACHE_HOME", ".cache") + "/" + s_appName;
    }
    return s_caches;
}

void DeviceDirectories::setLibraryDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_library = absolute(dir);
    changed();
}

std::string DeviceDirectories::getLibraryDirectory()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_library.empty()) {
        s_library = xdgDirectory("XDG_STATE_HOME", ".local/state") + "/" + s_appName;
    }
    makeDirectories(s_library);
    return s_library;
}

void DeviceDirectories::setTemporaryDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_temporary = absolute(dir);
    changed();
}

std::string DeviceDirectories::getTemporaryDirectory()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_temporary.empty()) {
        std::error_code ec;
        std::string system = std::filesystem::temp_directory_path(ec).string();
        s_temporary = (ec ? std::string("/tmp") : withoutTrailingSlash(system)) + "/" + s_appName + "-" +
                      std::to_string(::getuid());
    }
    makeDirectories(s_temporary);
    return s_temporary;
}

void DeviceDirectories::setRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    std::string base = absolute(root);
    s_resourceRoot = base + "/Bundle";
    s_documents = base + "/Documents";
    s_library = base + "/Library";
    s_caches = base + "/Library/Caches";
    s_temporary = base + "/tmp";
    for (const std::string* dir : {&s_resourceRoot, &s_documents, &s_caches, &s_temporary}) {
        makeDirectories(*dir);
    }
    changed();
}

std::string DeviceDirectories::getAppStoreReceiptPath()
{
    return getLibraryDirectory() + "/StoreKit/receipt";
}

unsigned DeviceDirectories::generation()
{
    return s_generation.load();
}

} // namespace plat
