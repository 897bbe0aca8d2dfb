// Where the application's folders are on this host: the bundle (read-only
// resources), the documents folder (the writable path) and the caches folder.
// Set at start-up, before the file utilities or user defaults are first used.
#pragma once

#include <string>

namespace plat {

class DeviceDirectories {
public:
    // The name used for the default folders ("farrowind" unless set).
    static void setApplicationName(const std::string& name);
    static std::string getApplicationName();

    // The bundle's resource root. Defaults to the folder of the running
    // program. A relative folder is taken from the current directory.
    static void setResourceRoot(const std::string& dir);
    static std::string getResourceRoot();

    // The documents folder. Defaults to $XDG_DATA_HOME/<app>, else
    // ~/.local/share/<app>; created on first use.
    static void setDocumentsDirectory(const std::string& dir);
    static std::string getDocumentsDirectory();

    // The caches folder. Defaults to $XDG_CACHE_HOME/<app>, else
    // ~/.cache/<app>. Not created: only read from.
    static void setCachesDirectory(const std::string& dir);
    static std::string getCachesDirectory();
};

} // namespace plat
