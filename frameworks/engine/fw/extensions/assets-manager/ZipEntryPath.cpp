/*
 * Joins an entry name to a root folder purely as text, without asking the file system; an empty
 * result means the name was refused.
 */
#include "extensions/assets-manager/ZipEntryPath.h"

#include <cctype>

namespace fw::extension {

std::string zipEntryDestination(const std::string& root, const std::string& entryName)
{
    if (entryName.empty() || isZipSeparator(entryName[0]) || entryName.find('\0') != std::string::npos) {
        return "";
    }
    // "C:..." is a drive on the systems the archive may have been made on.
    if (entryName.size() >= 2 && std::isalpha(static_cast<unsigned char>(entryName[0])) && entryName[1] == ':') {
        return "";
    }
    size_t start = 0;
    while (start <= entryName.size()) {
        size_t end = start;
        while (end < entryName.size() && !isZipSeparator(entryName[end])) {
            ++end;
        }
        // Compares whole components, so "a..b" passes while a component that is exactly ".."
        // refuses the name wherever it stands.
        if (entryName.compare(start, end - start, "..") == 0) {
            return "";
        }
        start = end + 1;
    }
    return root + entryName;
}

} // namespace fw::extension
