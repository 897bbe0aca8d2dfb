// Replaces a file's content all at once: the bytes go to a temporary file
// beside the target, which is then renamed over it, so a crash or a full disk
// never leaves a half-written file where a good one was.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// False when anything failed; the target is then untouched and no temporary
// file is left behind. A mode of -1 keeps a replaced file's permissions (a new
// file gets the usual ones); any other mode is given to the file exactly,
// which is how private files stay private.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, int mode = -1);

// Reads a whole regular file into *bytes. False, with the reason in *error,
// when it cannot be opened or read, or is no regular file (a folder, a
// device): a stream would throw on a folder or never end on a device.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* error = nullptr);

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
