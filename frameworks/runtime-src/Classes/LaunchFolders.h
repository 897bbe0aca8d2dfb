// The writable folder's side of the launch: the hot-update folder
// "Download/", whose downloads belong to one installed version of the game,
// and the search paths that put them before the bundle's own files.
#pragma once

#include <string>

// The version the game reports when the bundle names none.
constexpr const char* kFallbackClientVersion = "0.0.1";

// The writable path followed by "Download/".
std::string hotUpdateFolder();

// Compares `currentVersion` (empty: the fallback) with "versionID" of
// "ClientVersionInfo.txt" in the writable folder. A different version (also
// no file, an unreadable one or one without "versionID") removes the
// hot-update folder and "UserData.txt", as what was downloaded for another
// version must not run. The file is then written with the current version.
// What stands there that cannot be read as the record (no regular file, a
// link to none or to nothing, a file past the settings files' bound) is
// first moved aside to "ClientVersionInfo.txt.damaged" (or the next free
// set-aside name, or in place of the oldest set-aside), named in one log
// line, so the next launch finds its version; when it cannot be moved, it
// stays and no record is written. A file that cannot be opened stays as it
// is until the new record replaces it, in one line. Either line says a new
// record is written only when one was. Answers whether the version was new.
bool checkClientVersion(const std::string& currentVersion);

// Adds "res" and "src" after the bundle's root and puts the hot-update
// folder's "src", "res" and itself in front, so the order becomes: Download/src,
// Download/res, Download/, the bundle's root, its "res", its "src".
void setLaunchSearchPaths();
