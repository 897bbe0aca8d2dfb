// Replaces a file's content all at once: the bytes go to a temporary file
// beside the target, which is then renamed over it, so a crash or a full disk
// never leaves a half-written file where a good one was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// False when anything failed; the target is then untouched and no temporary
// file is left behind. A mode of -1 keeps a replaced file's permissions (a new
// file gets the usual ones); any other mode is given to the file exactly,
// which is how private files stay private.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, int mode = -1);

// The most a settings file may hold: a game's Info.plist and its other
// property lists and configurations, a resource bundle's string table. Far
// past any real one (those take kilobytes), and little to hold in memory.
// The engine's file utilities take the same bound for the files they read.
constexpr size_t kMaxSettingsFileBytes = 4 * 1024 * 1024;
// No bound on the size of a file read whole.
constexpr size_t kAnyFileSize = SIZE_MAX;

// Reads a whole regular file into *bytes. False, with the reason in *error
// (naming the file, never showing its bytes), when it cannot be opened or
// read, when it is no regular file (a folder, a device, a FIFO: a stream
// would throw on a folder or never end on a device), or when it holds more
// than maxBytes. Nothing waits on a FIFO or a device: whatever stands at the
// path is looked at before it is opened, and what was opened again after,
// without waiting. A file larger than the bound is refused by its size
// before a byte is read; one that grows while it is read is refused as soon
// as it passes the bound, so at most maxBytes + 1 bytes are ever read.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* error = nullptr,
                   size_t maxBytes = kAnyFileSize);

// Removes the temporary files that writes of the path left behind when their
// process was killed mid-write ("<path>.tmp.<pid>.<n>" of a process that no
// longer runs). Returns how many were removed.
int removeStaleTemporaryFiles(const std::string& path);

// Called on the writing thread after each replacement is in place, with the
// path written; null for none. For tests that kill a process at each moment
// its saving leaves something new on disk.
using ReplacementObserver = void (*)(const std::string& path);
void setReplacementObserver(ReplacementObserver observer);

} // namespace plat
