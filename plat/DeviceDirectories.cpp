#include "plat/DeviceDirectories.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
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
}

std::string DeviceDirectories::getCachesDirectory()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_caches.empty()) {
        s_caches = xdgDirectory("XDG_CACHE_HOME", ".cache") + "/" + s_appName;
    }
    return s_caches;
}

} // namespace plat
