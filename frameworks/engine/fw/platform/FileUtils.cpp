/*
 * Turns asset names into full paths, reads files and zip members into memory, and writes, renames
 * and removes files and folders. A relative name passes through the lookup dictionary, then is
 * tried under the search paths and resolution directories, and a hit is cached under the name as
 * asked. The mutex guards that cache alone, so the lists and the dictionary should change only
 * while no other thread resolves names. Strings and Data are read through getContents, which fills
 * a resizable sink and reports a status.
 */
#include "platform/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include "base/FileReaders.h"
#include "base/fwLog.h"
#include "plat/AtomicFile.h"
#include "platform/ios/PropertyList.h"

namespace fw {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// Belongs to the process, not to one instance of the file utilities.
bool s_popupNotify = true;

// Directories the removal walk may hold open at once.
constexpr int kMaxOpenDirectories = 64;

// A non-zero answer makes nftw stop and return it, so one entry that cannot be removed ends the
// walk and removeDirectory answers false; what was removed before stays removed.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    int result = std::remove(path);
    if (result != 0) {
        log("Fail to remove: %s ", path);
    }
    return result;
}

// An empty string stays empty: a slash there would turn "no folder" into the root of the file
// system.
void appendSlashIfMissing(std::string* path)
{
    if (!path->empty() && path->back() != '/') {
        path->push_back('/');
    }
}

} // namespace

// Grows the block with realloc, so the block has to come from malloc's family. A failed growth
// leaves contents and size as they were; getContents notices by comparing size() with what it
// asked for.
void ResizableBufferAdapter<Data>::resize(size_t size)
{
    size_t current = static_cast<size_t>(_data->getSize());
    if (size <= current) {
        // Shrinking keeps the block; only the recorded size drops.
        _data->fastSet(_data->getBytes(), static_cast<ssize_t>(size));
        return;
    }
    if (size > static_cast<size_t>(SSIZE_MAX)) {
        return;
    }
    ssize_t oldSize = 0;
    // Taken out of the Data first, since realloc may move or free the block and the Data must not
    // keep the old pointer.
    unsigned char* old = _data->takeBuffer(&oldSize);
    void* grown = std::realloc(old, size);
    // A failed realloc leaves the old block valid, so it goes back with its old size.
    if (grown == nullptr) {
        _data->fastSet(old, oldSize);
        return;
    }
    _data->fastSet(static_cast<unsigned char*>(grown), static_cast<ssize_t>(size));
}

FileUtils::FileUtils()
{
    // The legacy containers in base read their files through whichever file
    // utilities are current, so the readers look the instance up per call.
    FileReaders readers;
    readers.getStringFromFile = [](const std::string& f) {
        FileUtils* utils = FileUtils::getInstance();
        return utils != nullptr ? utils->getStringFromFile(f) : std::string();
    };
    readers.getValueVectorFromFile = [](const std::string& f) {
        FileUtils* utils = FileUtils::getInstance();
        return utils != nullptr ? utils->getValueVectorFromFile(f) : ValueVector();
    };
    setFileReaders(readers);
}

FileUtils::~FileUtils() = default;

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

bool FileUtils::init()
{
    // Copies the default root as it is at this moment, so the root has to be set before init runs.
    _searchPathArray.push_back(_defaultResRootPath);
    // The empty entry stands for the plain folder; without it only files in resolution directories
    // would be found.
    _searchResolutionsOrderArray.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries()
{
    clearFullPathCache();
}

// ------------------------------------------------------------------ reading

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    std::string s;
    ResizableBufferAdapter<std::string> buffer(&s);
    getContents(filename, &buffer);
    return s;
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    Data d;
    ResizableBufferAdapter<Data> buffer(&d);
    getContents(filename, &buffer);
    return d;
}

FileUtils::Status FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer)
{
    if (filename.empty() || buffer == nullptr) {
        return Status::NotExists;
    }
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return Status::NotExists;
    }
    // Only a regular file is opened: a FIFO in a script's place would wait
    // for a writer before the first frame, and a device would never end.
    // The system's check looks before it opens and again after, and never
    // waits; the game's own files need no bound beyond that.
    std::string why;
    plat::ReadFailure failure = plat::ReadFailure::None;
    const int fd = plat::openRegularFile(getSuitableFOpen(fullPath), &why, &failure);
    if (fd < 0) {
        // Something other than a regular file is logged and counts as a failed read; other
        // failures, a missing file among them, answer OpenFailed without a log line here.
        if (failure == plat::ReadFailure::NotAFile) {
            log("FileUtils: a file is not read: %s", why.c_str());
            return Status::ReadFailed;
        }
        return Status::OpenFailed;
    }
    FILE* fp = ::fdopen(fd, "rb");
    // fdopen does not close the descriptor when it fails; once it succeeds, fclose closes both.
    if (fp == nullptr) {
        ::close(fd);
        return Status::OpenFailed;
    }
    struct stat st;
    if (::fstat(::fileno(fp), &st) != 0 || st.st_size < 0) {
        std::fclose(fp);
        return Status::ReadFailed;
    }
    // The size is taken once. A file that grows afterwards is read up to this size, and one that
    // shrinks ends as a short read.
    size_t size = static_cast<size_t>(st.st_size);
    buffer->resize(size);
    if (buffer->size() < size) {
        // The sink could not grow; reading into it would overrun it.
        std::fclose(fp);
        buffer->resize(0);
        return Status::ReadFailed;
    }
    // An empty file skips fread, because its buffer may have no bytes to point at, and still
    // answers OK.
    size_t readSize = size > 0 ? std::fread(buffer->buffer(), 1, size, fp) : 0;
    std::fclose(fp);
    if (readSize < size) {
        buffer->resize(readSize);
        return Status::ReadFailed;
    }
    return Status::OK;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size)
{
    ssize_t ignored = 0;
    if (size == nullptr) {
        size = &ignored;
    }
    *size = 0;
    Data d;
    ResizableBufferAdapter<Data> buffer(&d);
    if (getContents(filename, &buffer) != Status::OK) {
        return nullptr;
    }
    ssize_t count = 0;
    // Ownership leaves the Data here, so its destructor does not free the block; the caller frees
    // it with std::free. An empty file gives null and size 0.
    unsigned char* bytes = d.takeBuffer(&count);
    if (count <= 0) {
        std::free(bytes);
        return nullptr;
    }
    *size = count;
    return bytes;
}

namespace {

// The member's bytes as its header describes them, or false. The member is
// read raw and inflated here, so that what it holds is checked against the
// header's size and checksum both ways, and the block only grows with what
// really arrives: a header's claim alone allocates nothing.
bool readZipMember(unzFile zip, const unz_file_info64& info, const std::string& where, unsigned char** out)
{
    const uint64_t declared = info.uncompressed_size;
    if (declared > static_cast<uint64_t>(FileUtils::kMaxZipMemberBytes)) {
        log("FileUtils: %s claims %llu bytes; a member may hold at most %lld", where.c_str(),
            static_cast<unsigned long long>(declared), static_cast<long long>(FileUtils::kMaxZipMemberBytes));
        return false;
    }
    // Bit 0 of the flags marks an encrypted member. Only stored (0) and deflated members are
    // handled.
    if ((info.flag & 1) != 0 || (info.compression_method != 0 && info.compression_method != Z_DEFLATED)) {
        log("FileUtils: %s is encrypted or packed in a way that cannot be read", where.c_str());
        return false;
    }
    int method = 0;
    int level = 0;
    // The last argument asks for raw data: minizip hands over the packed bytes without inflating
    // or checking them itself.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) {
        return false;
    }
    const bool deflated = info.compression_method == Z_DEFLATED;
    z_stream stream{};
    // Negative window bits select a bare deflate stream, since zip members carry no zlib header or
    // trailer.
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        unzCloseCurrentFile(zip);
        return false;
    }

    constexpr size_t kFirstBlock = size_t(1) << 16;
    // Starts between 1 and 65536 bytes. A member declared as 100000 bytes gets 65536 here and
    // grows only once those are full; a declared size of 0 still gets one byte, so the null check
    // below means a real failure.
    size_t capacity = static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(declared, 1), kFirstBlock));
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    size_t total = 0;
    bool ok = buffer != nullptr;
    // Stored data has no end marker, so it counts as ended from the start, and its size and
    // checksum judge it.
    bool ended = !deflated;
    unsigned char input[1 << 14];
    while (ok) {
        const int n = unzReadCurrentFile(zip, input, sizeof(input));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        const unsigned char* next = input;
        size_t left = static_cast<size_t>(n);
        if (deflated) {
            stream.next_in = input;
            stream.avail_in = static_cast<uInt>(n);
        }
        // Inflating goes on while input is left, or while the output filled
        // the block (zlib may hold more back until it has room).
        while (ok && (deflated ? !ended && (stream.avail_in > 0 || total == capacity) : left > 0)) {
            // For a member declared as 100000 bytes the second block is min(131072, 100001) =
            // 100001. Byte 100001 can arrive only when the member holds more than declared, and
            // the check at the end of this loop then stops it.
            if (total == capacity) {
                // Room for one byte past the claim shows a member that holds more.
                const uint64_t wanted = std::min<uint64_t>(uint64_t(capacity) * 2, declared + 1);
                auto* grown = wanted > capacity ? static_cast<unsigned char*>(std::realloc(buffer, wanted)) : nullptr;
                if (grown == nullptr) {
                    ok = false;
                    break;
                }
                buffer = grown;
                capacity = static_cast<size_t>(wanted);
            }
            if (deflated) {
                stream.next_out = buffer + total;
                stream.avail_out = static_cast<uInt>(std::min<size_t>(capacity - total, UINT_MAX));
                const uInt before = stream.avail_out;
                const int result = inflate(&stream, Z_NO_FLUSH);
                const uInt produced = before - stream.avail_out;
                total += produced;
                if (result == Z_STREAM_END) {
                    ended = true;
                } else if (result == Z_BUF_ERROR && produced == 0) {
                    break; // needs more input
                } else if (result != Z_OK && result != Z_BUF_ERROR) {
                    ok = false;
                }
            } else {
                const size_t piece = std::min(left, capacity - total);
                std::memcpy(buffer + total, next, piece);
                next += piece;
                left -= piece;
                total += piece;
            }
            ok = ok && total <= declared;
        }
    }
    if (deflated) {
        inflateEnd(&stream);
    }
    unzCloseCurrentFile(zip);
    // No step may have failed, the deflate stream must have reached its end marker, the length
    // must equal the header's, and the CRC-32 must match. A truncated member fails on the end
    // marker or the length.
    const bool exact =
        ok && ended && total == declared && crc32(crc32(0, nullptr, 0), buffer, static_cast<uInt>(total)) == info.crc;
    if (!exact) {
        log("FileUtils: %s is damaged or does not hold what its header says", where.c_str());
        std::free(buffer);
        return false;
    }
    *out = buffer;
    return true;
}

} // namespace

// The block comes from malloc and belongs to the caller. The zip path is opened as given, without
// the search paths. A member of 0 bytes gives a non-null block with size 0, where getFileData
// gives null for an empty file.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename, ssize_t* size)
{
    ssize_t ignored = 0;
    if (size == nullptr) {
        size = &ignored;
    }
    *size = 0;
    if (zipFilePath.empty()) {
        return nullptr;
    }
    unzFile zip = unzOpen(getSuitableFOpen(zipFilePath).c_str());
    if (zip == nullptr) {
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    char name[260];
    unz_file_info64 info;
    // The order matters: locating makes the member current, the info describes the current member,
    // and readZipMember opens it. The 1 asks for a case-sensitive match. When a step fails, buffer
    // stays null and the size stays 0.
    if (unzLocateFile(zip, filename.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
        readZipMember(zip, info, "\"" + filename + "\" in " + zipFilePath, &buffer)) {
        *size = static_cast<ssize_t>(info.uncompressed_size);
    }
    unzClose(zip);
    return buffer;
}

// --------------------------------------------------------------- resolution

bool FileUtils::findCachedFullPath(const std::string& key, std::string* fullPath) const
{
    // The path is copied out under the lock: a reference into the map could dangle once another
    // thread clears the cache.
    std::lock_guard<std::mutex> lock(_fullPathCacheMutex);
    auto cached = _fullPathCache.find(key);
    if (cached == _fullPathCache.end()) {
        return false;
    }
    *fullPath = cached->second;
    return true;
}

void FileUtils::rememberFullPath(const std::string& key, const std::string& fullPath) const
{
    std::lock_guard<std::mutex> lock(_fullPathCacheMutex);
    _fullPathCache.emplace(key, fullPath);
}

void FileUtils::clearFullPathCache()
{
    std::lock_guard<std::mutex> lock(_fullPathCacheMutex);
    _fullPathCache.clear();
}

// Search paths are the outer loop: with paths a/ and b/ and resolutions hd/ and "", x.png is tried
// as a/hd/x.png, a/x.png, b/hd/x.png, b/x.png, and the first existing file wins. A miss gives ""
// and is not cached, so a file that arrives later can still be found.
std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty()) {
        return "";
    }
    // Absolute names come back without a look at the disk, so a non-empty answer does not prove
    // that the file exists.
    if (isAbsolutePath(filename)) {
        return filename;
    }
    std::string cached;
    if (findCachedFullPath(filename, &cached)) {
        return cached;
    }
    const std::string newFilename = getNewFilename(filename);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                rememberFullPath(filename, fullPath);
                return fullPath;
            }
        }
    }
    return "";
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const
{
    // Splits at the last slash so that the resolution directory can go between folder and file; a
    // name without a slash has an empty folder part.
    std::string file = filename;
    std::string filePath;
    size_t pos = filename.find_last_of('/');
    if (pos != std::string::npos) {
        filePath = filename.substr(0, pos + 1);
        file = filename.substr(pos + 1);
    }
    // The resolution directory sits next to the file: res/ + ui/ + hd/ + btn.png.
    std::string path = searchPath + filePath + resolutionDirectory;
    return getFullPathForDirectoryAndFilename(path, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const
{
    std::string ret = directory;
    appendSlashIfMissing(&ret);
    ret += filename;
    if (!isFileExistInternal(ret)) {
        ret.clear();
    }
    return ret;
}

// One exact match, applied once: the replacement is not looked up again.
std::string FileUtils::getNewFilename(const std::string& filename) const
{
    auto it = _filenameLookupDict.find(filename);
    if (it == _filenameLookupDict.end()) {
        return filename;
    }
    return it->second.asString();
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    // A file without the expected shape leaves the current dictionary alone.
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) {
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) {
        return;
    }
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) {
        return;
    }
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

// Replaces the whole dictionary without merging. Cached paths were resolved through the old one,
// so they are dropped too.
void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    clearFullPathCache();
    _filenameLookupDict = filenameLookupDict;
}

// Puts the folder of relativeFile, slash included, in front of the looked-up name: "a.png" beside
// "maps/b.tmx" gives "maps/a.png". Whether the result exists is not checked.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    size_t pos = relativeFile.rfind('/');
    std::string base = pos == std::string::npos ? std::string() : relativeFile.substr(0, pos + 1);
    return base + getNewFilename(filename);
}

// Keeps the caller's order and makes sure that the plain folder is in the list: {"hd"} becomes
// {"hd/", ""}, with the plain folder as the fallback. Cached paths may come from the old order, so
// they are dropped.
void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    bool hasEmpty = false;
    clearFullPathCache();
    _searchResolutionsOrderArray.clear();
    for (const auto& entry : searchResolutionsOrder) {
        std::string resolution = entry;
        if (resolution.empty()) {
            hasEmpty = true;
        }
        appendSlashIfMissing(&resolution);
        _searchResolutionsOrderArray.push_back(resolution);
    }
    if (!hasEmpty) {
        _searchResolutionsOrderArray.push_back("");
    }
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::string resolution = order;
    appendSlashIfMissing(&resolution);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), resolution);
    } else {
        _searchResolutionsOrderArray.push_back(resolution);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return _searchResolutionsOrderArray;
}

// Relative entries are placed under the default root: with root "/app/", {"res"} becomes
// {"/app/res/", "/app/"}. The root is appended when the list does not name it, so files directly
// under it stay reachable.
void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    bool hasDefaultRoot = false;
    clearFullPathCache();
    _searchPathArray.clear();
    for (const auto& entry : searchPaths) {
        std::string path = isAbsolutePath(entry) ? entry : _defaultResRootPath + entry;
        appendSlashIfMissing(&path);
        // Compared after the slash is added, so a default root that is not empty has to end in '/'
        // itself to be recognised here.
        if (path == _defaultResRootPath) {
            hasDefaultRoot = true;
        }
        _searchPathArray.push_back(path);
    }
    if (!hasDefaultRoot) {
        _searchPathArray.push_back(_defaultResRootPath);
    }
}

void FileUtils::addSearchPath(const std::string& searchpath, bool front)
{
    std::string path = isAbsolutePath(searchpath) ? searchpath : _defaultResRootPath + searchpath;
    appendSlashIfMissing(&path);
    if (front) {
        _searchPathArray.insert(_searchPathArray.begin(), path);
    } else {
        _searchPathArray.push_back(path);
    }
}

void FileUtils::setDefaultResourceRootPath(const std::string& path)
{
    // Entries already in the search list keep the old root, since it was written into them; later
    // calls to setSearchPaths and addSearchPath use the new one.
    _defaultResRootPath = path;
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return _searchPathArray;
}

std::vector<std::string> FileUtils::getSearchFolders() const
{
    return _searchPathArray;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return s_popupNotify;
}

// ----------------------------------------------------------- settings files

static_assert(FileUtils::kMaxSettingsFileBytes == plat::kMaxSettingsFileBytes,
              "the engine and the system read settings files within one bound");

// The refused flag tells two failures apart: it is true when reading failed for a reason other
// than a missing file, such as its size or kind, and false when no file was found. A caller can
// then avoid treating an unreadable file as absent.
bool FileUtils::getSettingsFileText(const std::string& filename, std::string* text, bool* refused)
{
    if (refused) {
        *refused = false;
    }
    const std::string fullPath = filename.empty() ? std::string() : fullPathForFilename(filename);
    if (fullPath.empty()) {
        return false;
    }
    // The system's reader opens nothing but a regular file, never waits, and
    // refuses a larger file by its size before it reads a byte.
    std::string why;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!plat::readWholeFile(getSuitableFOpen(fullPath), text, &why, kMaxSettingsFileBytes, &failure)) {
        log("FileUtils: a settings file is not read: %s", why.c_str());
        if (refused) {
            *refused = failure != plat::ReadFailure::Missing;
        }
        return false;
    }
    return true;
}

// Text that does not parse, or whose root is not a dictionary, gives an empty map with refused
// still false, because the file itself was read.
ValueMap FileUtils::getValueMapFromSettingsFile(const std::string& filename, bool* refused)
{
    std::string text;
    Value root;
    if (!getSettingsFileText(filename, &text, refused) ||
        !PropertyList::read(text.data(), text.size(), &root, filename) || root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

// ------------------------------------------------------------ property lists

ValueMap FileUtils::getValueMapFromFile(const std::string& filename)
{
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* filedata, int filesize)
{
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename)
{
    return ValueVector();
}

bool FileUtils::writeToFile(ValueMap& dict, const std::string& fullPath)
{
    return false;
}

// The XML is complete in memory before the file is touched, so a value that cannot be written
// leaves the existing file as it was.
bool FileUtils::writeValueMapToFile(ValueMap& dict, const std::string& fullPath)
{
    valueMapCompact(dict);
    std::string text;
    if (!PropertyList::writeXml(Value(dict), &text)) {
        return false;
    }
    return plat::writeFileAtomically(getSuitableFOpen(fullPath), text.data(), text.size());
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath)
{
    std::string text;
    if (!PropertyList::writeXml(Value(vecData), &text)) {
        return false;
    }
    return plat::writeFileAtomically(getSuitableFOpen(fullPath), text.data(), text.size());
}

void FileUtils::valueMapCompact(ValueMap& valueMap)
{
}

void FileUtils::valueVectorCompact(ValueVector& valueVector)
{
}

// ------------------------------------------------------------------ writing

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath)
{
    // Lend the string's own characters to a Data instead of copying them.
    Data data;
    data.fastSet(reinterpret_cast<unsigned char*>(const_cast<char*>(dataStr.data())),
                 static_cast<ssize_t>(dataStr.size()));
    bool ok = writeDataToFile(data, fullPath);
    // Taken back before data goes out of scope, which would otherwise free characters that the
    // string owns.
    data.takeBuffer();
    return ok;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath)
{
    // Replacing the file in one step keeps the old content when the write
    // fails halfway (a full disk, a crash), and a short write is an error.
    return plat::writeFileAtomically(getSuitableFOpen(fullPath), data.getBytes(), static_cast<size_t>(data.getSize()));
}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const
{
    return filenameUtf8;
}

// -------------------------------------------------------- files and folders

bool FileUtils::isFileExist(const std::string& filename) const
{
    // Absolute paths are looked at directly, because fullPathForFilename returns them unchecked.
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    return !fullPathForFilename(filename).empty();
}

// The dot is included and A to Z are lowered: "ui/Btn.PNG" gives ".png". Without a dot the answer
// is empty.
std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    std::string ext;
    size_t pos = filePath.find_last_of('.');
    if (pos != std::string::npos) {
        ext = filePath.substr(pos);
        for (char& c : ext) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
    }
    return ext;
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const
{
    struct stat st;
    return ::stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const
{
    if (isAbsolutePath(dirPath)) {
        return isDirectoryExistInternal(dirPath);
    }
    std::string cached;
    // A cached path is checked again, since the directory may have been removed in the meantime.
    // File names share this cache.
    if (findCachedFullPath(dirPath, &cached)) {
        return isDirectoryExistInternal(cached);
    }
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string candidate = fullPathForFilename(searchPath + dirPath + resolution);
            if (isDirectoryExistInternal(candidate)) {
                rememberFullPath(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& path)
{
    if (isDirectoryExist(path)) {
        return true;
    }
    // Levels keep their trailing separator: "a/b/c" gives a/, a/b/, a/b/c.
    std::vector<std::string> levels;
    size_t start = 0;
    while (true) {
        size_t found = path.find_first_of("/\\", start);
        if (found == std::string::npos) {
            if (start < path.size()) {
                levels.push_back(path.substr(start));
            }
            break;
        }
        levels.push_back(path.substr(start, found - start + 1));
        start = found + 1;
    }
    std::string prefix;
    for (const auto& level : levels) {
        // The prefix grows by one level per round, so each parent exists before its child is made.
        prefix += level;
        struct stat st;
        if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            continue;
        }
        // EEXIST is accepted, because another thread or process may make the same folder between
        // stat and mkdir. A failure further down leaves the levels already made.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& path)
{
    // Walked and removed here rather than handed to a shell, so no character
    // of the path can ever be read as a command.
    if (path.empty()) {
        return false;
    }
    // FTW_DEPTH visits the contents before their directory, which must be empty to be removed.
    // FTW_PHYS does not follow symbolic links, so a link is removed and its target stays.
    return ::nftw(path.c_str(), removeEntry, kMaxOpenDirectories, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath)
{
    return std::remove(filepath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name)
{
    // Joined without a separator, so path has to end in '/'.
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath)
{
    // An existing file at the new path is replaced, and both paths must lie on one file system.
    return std::rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

// Answers the size in bytes, 0 for a relative name that is not found, and -1 when stat fails on
// the path.
int64_t FileUtils::getFileSize(const std::string& filepath)
{
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = fullPathForFilename(filepath);
        if (fullPath.empty()) {
            return 0;
        }
    }
    struct stat info;
    if (::stat(fullPath.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

// Answers the text before the last separator of either kind: "a/b.png" gives "a", and a path
// without a separator comes back whole.
std::string FileUtils::basename(const std::string& path)
{
    size_t found = path.find_last_of("/\\");
    if (found == std::string::npos) {
        return path;
    }
    return path.substr(0, found);
}

} // namespace fw
