// Unpacks a downloaded zip archive into the folder it lies in. Safe to run
// on a worker thread: it touches only the archive and the files it writes.
#pragma once

#include <string>

namespace fw::extension {

// Every entry lands below the archive's folder: an entry named to leave it
// (absolute, "..", a drive) fails the unpack, as do a damaged archive, an
// entry whose checksum does not match, and a file that cannot be written.
// Each file is written beside its destination and moved into place whole,
// so a reader never sees half of one; entries unpacked before a failure
// stay. A path without a folder fails.
//
// An entry with an empty name can land nowhere: by default it fails the
// unpack like any refused name; Skip passes over it instead.
enum class EmptyEntryNames { Refuse, Skip };
bool unzipArchive(const std::string& path, EmptyEntryNames emptyNames = EmptyEntryNames::Refuse);

} // namespace fw::extension
