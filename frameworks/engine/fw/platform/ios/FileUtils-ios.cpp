/*
 * Finds files for the engine on iOS and loads property lists into its Value containers. A path
 * that starts with '/' goes straight to the file system, while any other is looked up below the
 * resource root held by Bundle. Lists are read whole through getDataFromFile, parsed by
 * PropertyList, and accepted only when their root has the container type asked for; otherwise the
 * caller gets an empty container. The compact methods strip empty values from a tree in place.
 */
#include "platform/ios/FileUtils-ios.h"

#include <cerrno>
#include <cstdint>
#include <new>

#include <sys/stat.h>

#include "plat/DeviceDirectories.h"
#include "platform/ios/PropertyList.h"

namespace fw {

namespace {

// The device's file manager: "something exists here", file or folder.
bool itemExistsAt(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Creates the folder with every missing parent; true when it exists after.
bool createDirectoryWithParents(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    // Starting at 1 keeps the leading '/' from producing an empty prefix. "/a/b" is handled as
    // "/a" and then "/a/b", so each parent exists before its child is made.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string prefix = path.substr(0, pos);
            struct stat st;
            if (::stat(prefix.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) {
                    return false;
                }
                continue;
            }
            // EEXIST is accepted because something else may create the folder between the stat and
            // this call. The final check still makes sure that the whole path is a folder.
            if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// The application bundle: a folder of read-only resources, located once.
class FileUtilsApple::Bundle {
public:
    Bundle() : _root(plat::DeviceDirectories::getResourceRoot()) {}

    // Whether the bundle holds something at a path relative to its root (a
    // subfolder part and a name).
    bool contains(const std::string& relativePath) const
    {
        return !relativePath.empty() && itemExistsAt(pathFor(relativePath));
    }

    // The absolute path of a resource inside the bundle.
    std::string pathFor(const std::string& relativePath) const
    {
        // A root of "/" already ends in the separator, so it is not joined with a second one.
        return _root == "/" ? "/" + relativePath : _root + "/" + relativePath;
    }

private:
    std::string _root;
};

FileUtils* FileUtils::getInstance()
{
    // The instance lives in a static shared with the base class. A failed init deletes it and
    // resets the pointer, so null is returned and a later call starts afresh.
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = new (std::nothrow) FileUtilsApple();
        if (s_sharedFileUtils == nullptr) {
            return nullptr;
        }
        if (!s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

FileUtilsApple::FileUtilsApple() : _bundle(new Bundle())
{
}

// Defined here, where Bundle is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
FileUtilsApple::~FileUtilsApple() = default;

std::string FileUtilsApple::getWritablePath() const
{
    // A path that has been set wins and is returned unchanged. Otherwise the documents folder is
    // used, with the trailing '/' that lets a file name be appended directly.
    if (!_writablePath.empty()) {
        return _writablePath;
    }
    return plat::DeviceDirectories::getDocumentsDirectory() + "/";
}

std::vector<std::string> FileUtilsApple::getSearchFolders() const
{
    // Relative search paths are inside the bundle.
    std::vector<std::string> folders;
    for (const std::string& path : getSearchPaths()) {
        folders.push_back(isAbsolutePath(path) ? path : _bundle->pathFor(path));
    }
    return folders;
}

// A folder counts as existing too, since only the presence of an item is tested.
bool FileUtilsApple::isFileExistInternal(const std::string& filePath) const
{
    if (filePath.empty()) {
        return false;
    }
    if (filePath[0] == '/') {
        return itemExistsAt(filePath);
    }
    return _bundle->contains(filePath);
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const
{
    // An absolute directory is joined to the name as it stands, so it has to bring its own
    // trailing '/'. A missing file gives an empty string.
    if (!directory.empty() && directory[0] == '/') {
        std::string fullPath = directory + filename;
        return isFileExistInternal(fullPath) ? fullPath : "";
    }
    // A bundle subfolder and a resource name in it; the subfolder may come
    // without its trailing '/' when the default resource root was set so.
    std::string relative = directory;
    // "res" and "a.png" become "res/a.png". With an empty directory nothing is added, as a leading
    // '/' would turn the name into an absolute path.
    if (!relative.empty() && relative.back() != '/' && !filename.empty()) {
        relative += '/';
    }
    relative += filename;
    if (!isFileExistInternal(relative)) {
        return "";
    }
    return _bundle->pathFor(relative);
}

bool FileUtilsApple::createDirectory(const std::string& path)
{
    // An existing folder counts as success, so repeated calls are harmless.
    if (isDirectoryExist(path)) {
        return true;
    }
    return createDirectoryWithParents(path);
}

// ------------------------------------------------------------ property lists

ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename)
{
    Data data = getDataFromFile(filename);
    Value root;
    // Named, so that a value left out of the list is told of by its file.
    if (data.isNull() || data.getSize() > INT32_MAX ||
        !PropertyList::read(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), &root,
                            filename) ||
        root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    // The map is moved out of the local root, which spares a deep copy of the whole tree.
    return std::move(root.asValueMap());
}

ValueMap FileUtilsApple::getValueMapFromData(const char* filedata, int filesize)
{
    if (filedata == nullptr || filesize <= 0) {
        return ValueMap();
    }
    Value root;
    // No source name is passed, as the bytes come without a file; messages then speak of "property
    // list data".
    if (!PropertyList::read(filedata, static_cast<size_t>(filesize), &root) || root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename)
{
    // The name is resolved first so that an unknown file ends here. The list is still reported
    // under the name the caller gave.
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return ValueVector();
    }
    Data data = getDataFromFile(fullPath);
    Value root;
    if (data.isNull() ||
        !PropertyList::read(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), &root,
                            filename) ||
        root.getType() != Value::Type::VECTOR) {
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

bool FileUtilsApple::writeToFile(ValueMap& dict, const std::string& fullPath)
{
    return writeValueMapToFile(dict, fullPath);
}

// Removes NONE entries at every depth, which matters because PropertyList::writeXml refuses a
// whole tree for a single one. {a: NONE, b: [NONE, 1]} becomes {b: [1]}. Containers left empty
// stay, and maps with integer keys are not entered.
void FileUtilsApple::valueMapCompact(ValueMap& valueMap)
{
    for (auto it = valueMap.begin(); it != valueMap.end();) {
        Value::Type type = it->second.getType();
        if (type == Value::Type::NONE) {
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = valueMap.erase(it);
            continue;
        }
        if (type == Value::Type::MAP) {
            valueMapCompact(it->second.asValueMap());
        } else if (type == Value::Type::VECTOR) {
            valueVectorCompact(it->second.asValueVector());
        }
        ++it;
    }
}

// The counterpart for vectors; the two call each other for nested containers. Later elements move
// down when one is erased, so indices can change.
void FileUtilsApple::valueVectorCompact(ValueVector& valueVector)
{
    for (auto it = valueVector.begin(); it != valueVector.end();) {
        Value::Type type = it->getType();
        if (type == Value::Type::NONE) {
            it = valueVector.erase(it);
            continue;
        }
        if (type == Value::Type::MAP) {
            valueMapCompact(it->asValueMap());
        } else if (type == Value::Type::VECTOR) {
            valueVectorCompact(it->asValueVector());
        }
        ++it;
    }
}

} // namespace fw
