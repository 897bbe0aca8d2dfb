// Where the application's folders are on this host, as the app sandbox lays
// them out on the device: the bundle (read-only resources), the documents
// folder (the writable path), the library folder, the caches folder and the
// temporary folder. Set at start-up, or per test with setRoot.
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

    // The library folder, for the application's private files (the secure
    // store among them). Defaults to $XDG_STATE_HOME/<app>, else
    // ~/.local/state/<app>; created on first use, private to the user.
    static void setLibraryDirectory(const std::string& dir);
    static std::string getLibraryDirectory();

    // The temporary folder. Defaults to <system temporary folder>/<app>-<uid>;
    // created on first use, private to the user.
    static void setTemporaryDirectory(const std::string& dir);
    static std::string getTemporaryDirectory();

    // Lays out a whole sandbox below one folder: Bundle, Documents, Library,
    // Library/Caches and tmp. Tests give each case a fresh one.
    static void setRoot(const std::string& root);

    // Where the store's receipt of the application's purchases is kept:
    // <library>/StoreKit/receipt, beside the store's other state (on the
    // device the system keeps it in the bundle; here the game folder may be
    // read-only, or a source tree).
    static std::string getAppStoreReceiptPath();

    // Changes whenever a folder is set, so holders of paths can follow.
    static unsigned generation();
    // Whether a folder was set since *seen was taken, bringing *seen up to
    // date: a holder of a path keeps *seen and rebuilds its path on true.
    static bool movedSince(unsigned* seen);
};

} // namespace plat
