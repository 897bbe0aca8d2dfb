// Where an entry of a downloaded zip archive may be written. Entry names
// come from outside, so a name that would land anywhere but below the folder
// being unpacked into is refused: an absolute name, a drive name, a ".."
// component (with "/" or "\" as separator) or a zero byte.
#pragma once

#include <string>

namespace fw::extension {

// root (the folder, with its trailing separator) joined with the entry's
// name; "" when the name is refused. A name ending with a separator names a
// folder, and so does the joined path.
std::string zipEntryDestination(const std::string& root, const std::string& entryName);

// Whether c separates an entry name's components ("/" or "\").
inline bool isZipSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace fw::extension
