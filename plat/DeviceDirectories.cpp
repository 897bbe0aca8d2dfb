/*
 * Keeps the paths of the application's folders for the whole process, each set by hand or worked
 * out on first request. A path stays empty until then; a getter fills it from environment
 * variables, the user's home or the program's location, and later calls return the same text.
 * Setters make paths absolute and raise a generation number. Code that caches something under a
 * folder passes its last seen number to movedSince, then asks for the path again when told of a
 * move.
 */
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

// Guards the strings below and is not recursive. The default choosers run with it held, so they
// read s_appName directly; calling getApplicationName there would deadlock.
std::mutex s_mutex;
std::string s_appName = "farrowind";
std::string s_resourceRoot;
std::string s_documents;
std::string s_caches;
std::string s_library;
std::string s_temporary;
// Starts at 1 so that a holder whose own counter begins at 0 is told of a move on its first check.
std::atomic<unsigned> s_generation{1};

std::string withoutTrailingSlash(std::string dir)
{
    // The size test keeps the root: "/" stays "/", while "/a//" becomes "/a".
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

std::string absolute(const std::string& dir)
{
    // An empty path stays empty, which folderOrDefault takes as not set, so setting "" brings the
    // default back at the next request.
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
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return absolute(".");
    }
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    // "/opt/game/run" gives "/opt/game"; for "/run" the slash is at 0 and the cut would leave
    // nothing, hence "/".
    return slash == 0 ? "/" : exe.substr(0, slash);
}

void makeDirectories(const std::string& dir)
{
    // Creates parents first: "/a/b" makes "/a", then "/a/b". Folders already there merely make
    // mkdir fail, which is passed over.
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

// The application's own folder below a base folder; the caller holds s_mutex.
std::string appFolder(const char* variable, const char* fallbackUnderHome)
{
    return xdgDirectory(variable, fallbackUnderHome) + "/" + s_appName;
}

void setFolder(std::string& folder, const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    folder = absolute(dir);
    // Raised after the path is stored and under the lock, so whoever sees the new number gets the
    // new path from the getter.
    changed();
}

enum class FolderUse { AsIs, Made };

// The folder as set, or its default chosen the first time it is asked for;
// a Made folder is created when missing, as the device would have it.
template <class Default>
std::string folderOrDefault(std::string& folder, FolderUse use, Default chooseDefault)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (folder.empty()) {
        folder = chooseDefault();
    }
    if (use == FolderUse::Made) {
        makeDirectories(folder);
    }
    return folder;
}

} // namespace

void DeviceDirectories::setApplicationName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Defaults already chosen keep the earlier name, so this belongs before the first folder
    // request.
    s_appName = name;
}

std::string DeviceDirectories::getApplicationName()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_appName;
}

void DeviceDirectories::setResourceRoot(const std::string& dir)
{
    setFolder(s_resourceRoot, dir);
}

std::string DeviceDirectories::getResourceRoot()
{
    return folderOrDefault(s_resourceRoot, FolderUse::AsIs, [] { return programDirectory(); });
}

void DeviceDirectories::setDocumentsDirectory(const std::string& dir)
{
    setFolder(s_documents, dir);
}

std::string DeviceDirectories::getDocumentsDirectory()
{
    // Documents always exist on the device; here the folder is made on demand.
    return folderOrDefault(s_documents, FolderUse::Made, [] { return appFolder("XDG_DATA_HOME", ".local/share"); });
}

void DeviceDirectories::setCachesDirectory(const std::string& dir)
{
    setFolder(s_caches, dir);
}

std::string DeviceDirectories::getCachesDirectory()
{
    return folderOrDefault(s_caches, FolderUse::AsIs, [] { return appFolder("XDG_CACHE_HOME", ".cache"); });
}

void DeviceDirectories::setLibraryDirectory(const std::string& dir)
{
    setFolder(s_library, dir);
}

std::string DeviceDirectories::getLibraryDirectory()
{
    return folderOrDefault(s_library, FolderUse::Made, [] { return appFolder("XDG_STATE_HOME", ".local/state"); });
}

void DeviceDirectories::setTemporaryDirectory(const std::string& dir)
{
    setFolder(s_temporary, dir);
}

std::string DeviceDirectories::getTemporaryDirectory()
{
    return folderOrDefault(s_temporary, FolderUse::Made, [] {
        std::error_code ec;
        std::string system = std::filesystem::temp_directory_path(ec).string();
        // The user id keeps users sharing one temporary folder apart, as in "/tmp/farrowind-1000".
        return (ec ? std::string("/tmp") : withoutTrailingSlash(system)) + "/" + s_appName + "-" +
               std::to_string(::getuid());
    });
}

void DeviceDirectories::setRoot(const std::string& root)
{
    // One lock over all five paths: no getter sees a half-moved set, and the generation rises
    // once.
    std::lock_guard<std::mutex> lock(s_mutex);
    std::string base = absolute(root);
    s_resourceRoot = base + "/Bundle";
    s_documents = base + "/Documents";
    s_library = base + "/Library";
    s_caches = base + "/Library/Caches";
    s_temporary = base + "/tmp";
    // The library folder needs no entry, being made as the parent of the caches.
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

bool DeviceDirectories::movedSince(unsigned* seen)
{
    // Loaded once, so a move arriving after this line is reported by the next call.
    const unsigned now = s_generation.load();
    if (*seen == now) {
        return false;
    }
    *seen = now;
    return true;
}

} // namespace plat
