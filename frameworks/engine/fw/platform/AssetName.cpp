/*
 * Decides whether a file name read from another file may be used, working on the text first and
 * searching for the file only when a climb is left over. Paths are folded by normalisedPath, after
 * which a climb can show only at the front; acceptReferencedName then judges the name as the
 * reader would resolve it. referencedFileName and referencedPath turn a refusal into an empty
 * string.
 */
#include "platform/AssetName.h"

#include <vector>

#include "base/fwLog.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

// Needs a normalised path, where leftover ".." parts stand in front. A name such as "..a/b" is not
// a climb.
bool climbsAboveStart(const std::string& normalised)
{
    return normalised == ".." || normalised.compare(0, 3, "../") == 0;
}

// Whether the absolute, normalised path is the folder or lies below it.
bool liesIn(const std::string& path, const std::string& folder)
{
    const std::string root = normalisedPath(folder);
    if (root.empty() || root[0] != '/') {
        return false;
    }
    if (root == "/") {
        return true;
    }
    // The character after the root must be a slash: "/game" holds "/game/a" but not "/game2/a".
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// Answers false so that a caller can write its check as "passes || refuse(...)".
bool refuse(const char* reader, const std::string& name, const char* why)
{
    log("%s: the file name '%s' is refused: %s", reader, name.c_str(), why);
    return false;
}

} // namespace

bool isPlainRelative(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (true) {
        const size_t end = name.find_first_of("/\\", start);
        const size_t length = (end == std::string::npos ? name.size() : end) - start;
        // Only a whole part counts: "a..b" passes, "a/../b" does not.
        if (length == 2 && name.compare(start, 2, "..") == 0) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

// For example "/a/./b//../c" becomes "/a/c", "a/../../b" becomes "../b", and "a/.." becomes "".
std::string normalisedPath(const std::string& path)
{
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." that was kept must not be cancelled by the next one, or "../.." would fold to
            // nothing.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part); // above the root of an absolute path is the root
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        result += (i == 0 ? "" : "/") + parts[i];
    }
    return result;
}

bool isInsideGameFolders(const std::string& path)
{
    const std::string normalised = normalisedPath(path);
    if (normalised.empty() || normalised[0] != '/') {
        return !climbsAboveStart(normalised);
    }
    FileUtils* files = FileUtils::getInstance();
    if (liesIn(normalised, files->getDefaultResourceRootPath())) {
        return true;
    }
    // The full folders: a search path may be named relative to the bundle.
    for (const std::string& folder : files->getSearchFolders()) {
        if (liesIn(normalised, folder)) {
            return true;
        }
    }
    return false;
}

bool acceptReferencedName(const char* reader, const std::string& name, const std::string& folder)
{
    // A NUL would end the name early for C calls that open files, so the name checked would not be
    // the name opened.
    if (name.empty() || name.find('\0') != std::string::npos || name[0] == '/' || name[0] == '\\' ||
        name.find(':') != std::string::npos) {
        return refuse(reader, name, "not a relative path");
    }
    if (isPlainRelative(name) || (name.find('\\') == std::string::npos && !climbsAboveStart(normalisedPath(name)))) {
        return true; // it cannot leave the folder it is resolved against
    }
    if (name.find('\\') != std::string::npos) {
        return refuse(reader, name, "it climbs with '..' and holds a '\\'");
    }
    // Resolved as the reader will: the folder in front, then along the
    // search paths when that is still relative.
    const std::string joined = folder + name;
    // Folder "/app/maps/" with "../tilesets/a.tsx" folds to "/app/tilesets/a.tsx", which must then
    // lie in a game folder.
    if (!joined.empty() && joined[0] == '/') {
        return isInsideGameFolders(joined) || refuse(reader, name, "it leads outside the game's folders");
    }
    // A relative folder can absorb the climb: "maps/" and "../a.tsx" give "a.tsx".
    if (!climbsAboveStart(normalisedPath(joined))) {
        return true;
    }
    // The path still climbs, so the file that the search really finds decides.
    const std::string found = FileUtils::getInstance()->fullPathForFilename(joined);
    if (found.empty()) {
        return refuse(reader, name, "it climbs with '..' and is not found in the game's folders");
    }
    return isInsideGameFolders(found) || refuse(reader, name, "it leads outside the game's folders");
}

std::string referencedFileName(const char* reader, const std::string& name, const std::string& folder)
{
    return !name.empty() && acceptReferencedName(reader, name, folder) ? name : std::string();
}

std::string referencedPath(const char* reader, const std::string& name, const std::string& folder)
{
    if (name.empty() || !acceptReferencedName(reader, name, folder)) {
        return std::string();
    }
    return isPlainRelative(name) ? folder + name : normalisedPath(folder + name);
}

} // namespace fw
