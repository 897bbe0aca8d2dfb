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
// version must not run. The file is then written with the current version,
// unless its read was refused (no regular file, or one past the settings
// files' bound stands there: that is left as it is). Answers whether the
// version was new.
bool checkClientVersion(const std::string& currentVersion);

// Adds "res" and "src" after the bundle's root and puts the hot-update
// folder's "src", "res" and itself in front, so the order becomes: Download/src,
// Download/res, Download/, the bundle's root, its "res", its "src".
void setLaunchSearchPaths();
