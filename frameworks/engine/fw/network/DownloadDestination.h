// Where a file task's download lands, how a finished file is put there, and
// the partial bytes kept beside it for a later resume.
#pragma once

#include <string>
#include <system_error>

namespace fw::network {

// The file a storage path names: a "file://" URL names its local path, an
// absolute path itself, and any other path lies below the writable folder.
// Empty for an empty path or a file URL of another host.
std::string downloadDestination(const std::string& storagePath);

// Replaces whatever is at `to` with the file at `from`, moving it when both
// lie on one file system and copying it otherwise; `from` may be gone
// afterwards. False with the reason on failure.
bool putFileInPlace(const std::string& from, const std::string& to, std::error_code& error);

// Writes the file at `from` to `to` in one step: readers see the old file or
// the whole new one. `from` may be gone afterwards.
bool replaceFileAtomically(const std::string& from, const std::string& to, std::error_code& error);

// The server's name for the version of a resource whose first bytes a
// partial file keeps (stored with the file, which itself holds only the
// bytes); "" when none was kept.
std::string savedValidator(const std::string& partialFile);
void saveValidator(const std::string& partialFile, const std::string& validator);

} // namespace fw::network
