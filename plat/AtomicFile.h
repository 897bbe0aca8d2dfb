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
// at again, so one put in the file's place meanwhile is refused as well. A
// link that leads round in a circle is no file either. Unreadable is left
// for a failure that tells nothing of what the file holds (no free
// descriptor, no access, an input error): the file may be good.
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
// process was killed mid-write ("<name>.tmp.<pid>.<n>" beside the file, of a
// process that no longer runs; a name too long for the folder to take that
// suffix is cut short in front of it). Returns how many were removed.
int removeStaleTemporaryFiles(const std::string& path);

// What stands at the path, in words for a log line, looked at without
// following a link: "nothing", "a file", "a folder", "a FIFO", "a character
// device", "a block device", "a socket", "a link to a folder" (or to what
// else its end is) or "a link that leads nowhere".
std::string describeWhatStandsAt(const std::string& path);

// After a read of the path failed for the reason given: false when nothing
// at all stands there (a file not made yet); else true, with *why naming
// what stands there when it is no file to read ("... is not a file (it is
// a link that leads nowhere)"), for a record that sets it aside. (A store
// sets aside only what is no file or past its bound: a file it could not
// open or read may be good, and stays.)
bool somethingUnreadableStandsAt(const std::string& path, ReadFailure failure, std::string* why);

// Moves whatever stands at the path, as it is, to "<path>.damaged": a file
// that cannot be read or is past its bound, a folder with what it holds, a
// FIFO, a device, a link (the link itself: where it leads is not touched).
// A store or record that cannot use what it found thus starts a fresh file
// without deleting anything of the player's. A name already taken is not
// replaced while another is free: "<path>.damaged.2", ".3" and so on up to
// ".100" are tried. When all are taken, what is moved takes the place of the
// oldest set-aside that is no folder (the one set aside longest ago; it
// holds what was damaged already), so a store can always be written again:
// the one rename leaves either the old set-aside or the new one, and a
// folder is moved only once the oldest is removed. Nothing is ever removed
// through a link, and a folder set aside is never removed. The name used in
// *aside, and in *replacedOldest whether it held the oldest set-aside;
// false, with the reason (naming the path) in *error, when nothing was
// moved.
bool setAside(const std::string& path, std::string* aside, std::string* error = nullptr,
              bool* replacedOldest = nullptr);

// Keeps the bytes, as a file was read, under the path's first free
// set-aside name (or in place of the oldest, as setAside does), for a store
// about to save without some of what it read. The copy is written whole
// before it takes the name, so the name never holds part of it. A mode of -1
// gives it the permissions of the file at the path (0600 when there is
// none); any other is given to it exactly, from the moment it is made, so a
// store of secrets keeps its copy as private as it keeps its own file. The
// name used in *aside; false, with the reason in *error, when no copy was
// kept.
bool keepCopyAside(const std::string& path, const void* bytes, size_t size, std::string* aside,
                   std::string* error = nullptr, bool* replacedOldest = nullptr, int mode = -1);

// The set-aside's name for a log line, saying when it took the oldest's
// place.
std::string asideWords(const std::string& aside, bool replacedOldest);

// Called on the writing thread after each replacement is in place, and after
// each setAside or keepCopyAside, with the path written, moved or copied;
// null for none. For tests that kill a process at each moment
// its saving leaves something new on disk.
using ReplacementObserver = void (*)(const std::string& path);
void setReplacementObserver(ReplacementObserver observer);

} // namespace plat
