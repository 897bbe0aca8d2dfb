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
//
// Only a regular file is replaced. A path that is a symbolic link keeps its
// link, and the regular file it leads to is replaced, as an in-place write
// would. Anything else at the path, or at the link's end (a folder, a FIFO,
// a device, a socket), and a link that leads nowhere, is refused: nothing is
// written and one line naming the path says why, in the log or, when error
// is given, in *error for the caller's own line (errno is then EPERM). Other
// failures leave errno set and, when error is given, their reason in it.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, int mode = -1,
                         std::string* error = nullptr);

// The most a settings file may hold: a game's Info.plist and its other
// property lists and configurations, a resource bundle's string table. Far
// past any real one (those take kilobytes), and little to hold in memory.
// The engine's file utilities take the same bound for the files they read.
constexpr size_t kMaxSettingsFileBytes = 4 * 1024 * 1024;
// No bound on the size of a file read whole.
constexpr size_t kAnyFileSize = SIZE_MAX;

// Why a file was not read.
enum class ReadFailure {
    None,
    Missing,    // nothing at the path
    NotAFile,   // a folder, a device, a FIFO, a socket stands there
    TooLarge,   // more than the bound
    Unreadable, // it could not be opened or read
};

// Opens a regular file for reading, never waiting: whatever stands at the
// path is looked at before it is opened (opening a FIFO waits for its
// writer, opening some devices acts on them), and what was opened is looked
// at again, so one put in the file's place meanwhile is refused as well.
// The descriptor, or -1 with the reason in *error (naming the file) and its
// kind in *failure.
int openRegularFile(const std::string& path, std::string* error = nullptr, ReadFailure* failure = nullptr);

// Reads a whole regular file into *bytes. False, with the reason in *error
// (naming the file, never showing its bytes) and its kind in *failure, when
// it cannot be opened or read, when it is no regular file (a folder, a
// device, a FIFO: a stream would throw on a folder or never end on a
// device), or when it holds more than maxBytes. It is opened as
// openRegularFile opens it. A file larger than the bound is refused by its
// size before a byte is read; one that grows while it is read is refused as
// soon as it passes the bound, so at most maxBytes + 1 bytes are ever read.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* error = nullptr,
                   size_t maxBytes = kAnyFileSize, ReadFailure* failure = nullptr);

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
