// The engine's one door to the file system: turns resource names into full
// paths through search paths, resolution directories and a lookup dictionary,
// reads whole files, reads and writes property lists, and small file chores.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"
#include "platform/ImageLimits.h"

namespace fw {

// A byte sink that getContents sizes once and then fills with one read.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(size_t size) = 0;
    virtual void* buffer() const = 0;
    // How many bytes the sink holds now: lets a reader see that growing failed
    // and never read past what is there.
    virtual size_t size() const = 0;
};

template <typename T>
class ResizableBufferAdapter;

// Fills a std::string (or any basic_string of single bytes).
template <typename CharT, typename Traits, typename Allocator>
class ResizableBufferAdapter<std::basic_string<CharT, Traits, Allocator>> : public ResizableBuffer {
    using StringType = std::basic_string<CharT, Traits, Allocator>;
    static_assert(sizeof(CharT) == 1, "byte strings only");

public:
    explicit ResizableBufferAdapter(StringType* string) : _string(string) {}
    void resize(size_t size) override
    {
        // Growing may throw; the engine does not, so a failure leaves the
        // string as it was and the caller sees it through size().
        try {
            _string->resize(size);
        } catch (...) {
        }
    }
    void* buffer() const override { return _string->empty() ? nullptr : &_string->front(); }
    size_t size() const override { return _string->size(); }

private:
    StringType* _string;
};

// Fills a Data, reallocating its block only when it must grow.
template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* data) : _data(data) {}
    void resize(size_t size) override;
    void* buffer() const override { return _data->getBytes(); }
    size_t size() const override { return static_cast<size_t>(_data->getSize()); }

private:
    Data* _data;
};

class FileUtils {
public:
    enum class Status {
        OK = 0,
        NotExists = 1,
        OpenFailed = 2,
        ReadFailed = 3,
    };

    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    void addSearchPath(const std::string& path, bool front = false);
    void setDefaultResourceRootPath(const std::string& path);
    // The application bundle's resource folder, under which relative search
    // paths lie.
    const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }
    // The directory part of a path: what comes before its last '/' or '\\'.
    static std::string basename(const std::string& path);

    virtual void purgeCachedEntries();

    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    virtual Status getContents(const std::string& filename, ResizableBuffer* buffer);
    // A malloc'ed copy of the file (freed by the caller with free()); null and
    // a size of 0 on any failure. The mode is ignored: files are read binary.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One member of a zip archive, malloc'ed like getFileData. A member whose
    // header claims more than kMaxZipMemberBytes, or that does not inflate to
    // exactly the size and checksum its header gives, is refused.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);
    // The same cap as the largest decoded image: 256 MiB.
    static constexpr int64_t kMaxZipMemberBytes = kMaxDecodedImageBytes;

    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    // The folders the search paths name, as full paths in search order: what
    // a message says a file was looked for in.
    virtual std::vector<std::string> getSearchFolders() const;

    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename);

    // A game's settings files (its Info.plist, config.json and the like) are
    // read whole at launch. They are read only when a regular file, of at
    // most this many bytes, stands at their place: the same bound the
    // system's readers of settings files take.
    static constexpr size_t kMaxSettingsFileBytes = 4 * 1024 * 1024;
    // A settings file's bytes. False, silently, when there is no such file;
    // false with one log line naming the file (never what it holds) when it
    // is no regular file (a folder, a FIFO, a device: nothing waits on one),
    // holds more than kMaxSettingsFileBytes (refused before it is read), or
    // cannot be read. *refused tells those apart from a missing file.
    bool getSettingsFileText(const std::string& filename, std::string* text, bool* refused = nullptr);
    // A settings file's property-list dictionary, read as getSettingsFileText
    // reads it; empty when there is none or it is not a dictionary.
    ValueMap getValueMapFromSettingsFile(const std::string& filename, bool* refused = nullptr);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(ValueMap& dict, const std::string& fullPath);
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual bool writeValueMapToFile(ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename) const;
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual bool createDirectory(const std::string& path);
    virtual bool removeDirectory(const std::string& path);
    virtual bool removeFile(const std::string& filepath);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    virtual int64_t getFileSize(const std::string& filepath);

    virtual std::string getNewFilename(const std::string& filename) const;

protected:
    FileUtils();

    virtual bool init();
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    virtual void valueMapCompact(ValueMap& valueMap);
    virtual void valueVectorCompact(ValueVector& valueVector);

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    // Filled by lookups that are logically const. Loaders on worker threads
    // resolve paths too, so every use of the cache holds its lock.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    mutable std::mutex _fullPathCacheMutex;
    bool findCachedFullPath(const std::string& key, std::string* fullPath) const;
    void rememberFullPath(const std::string& key, const std::string& fullPath) const;
    void clearFullPathCache();
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;
};

} // namespace fw
