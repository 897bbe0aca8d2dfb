// The device's user-defaults store: property-list values (booleans, numbers,
// texts, bytes, arrays and dictionaries) under text keys, kept in one file
// in the documents folder. Loaded on first use, written atomically by
// synchronize and at exit. Safe to use from any thread.
//
// A file that cannot be opened or read (no free descriptor, no access, an
// input error) says nothing of what it holds: it stays where it is, named
// in one line, and is read again at the next use. Until it is, the store
// answers with the values set since, and no save replaces the file: a save
// reads it first, keeps its values under those set meanwhile, or is refused
// with the values kept for a later one. Only what is no file, a file past
// the bound and content that is no store are set aside.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "plat/Value.h"

namespace plat {

class DefaultsStore {
public:
    // The most the store's file may hold: settings take kilobytes. A larger
    // file is set aside unread, by its size, like a damaged one, and a value
    // that would make the file larger is refused when it is set.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    // The application's store: "Preferences.xml" in the documents folder.
    // When the documents folder is moved (a test's fresh sandbox), the store
    // first saves what it holds and then follows it.
    static DefaultsStore& standard();

    explicit DefaultsStore(std::string path);
    // Writes what was changed since the last synchronize.
    ~DefaultsStore();
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    // The stored value, or nothing when the key is not there.
    std::optional<Value> get(const std::string& key) const;
    // Stores the value; writing nothing removes the key. A value that would
    // take the file past kMaxFileBytes is refused, in one line, and the key
    // keeps its earlier value: the other values still save.
    void set(const std::string& key, std::optional<Value> value);

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void setData(const std::string& key, const std::string& bytes);

    // The value under the key converted to the type asked. False when the
    // key is not there or its value has no such conversion (bytes, arrays and
    // dictionaries are never numbers or text; a number read as text gives
    // its decimal form).
    bool getBool(const std::string& key, bool* out) const;
    bool getInt(const std::string& key, int* out) const;
    bool getFloat(const std::string& key, float* out) const;
    bool getDouble(const std::string& key, double* out) const;
    bool getString(const std::string& key, std::string* out) const;
    bool getData(const std::string& key, std::string* out) const;
    bool has(const std::string& key) const;

    void remove(const std::string& key);
    // Writes the values to disk now when anything changed; false when the
    // write failed or the file could not be read yet (the values stay
    // pending). A file holding entries the store cannot read is kept, as it
    // was read, under its set-aside name before the first save drops them.
    bool synchronize();

    std::string getPath() const;

    // Whether the store knows what its file holds: read, set aside or not
    // there. False while the file stands unread (it is tried again now).
    bool fileIsRead() const;

private:
    struct Entry {
        Value value;
        // Set by setFloat: the value prints and saves with float precision.
        bool singlePrecision = false;
        // What its element takes in the file.
        size_t bytes = 0;
    };
    using Entries = std::map<std::string, Entry>;

    enum class FileState {
        NotRead,
        Read,   // read, or set aside, or not there: the entries are the store
        Unread, // something stands there that could not be read yet
    };

    void retargetLocked(const std::string& path);
    // Reads the file unless it was read; again at each use while it could not be.
    void loadLocked() const;
    void readFileLocked() const;
    // Takes what the file held, with the changes made while it stood unread
    // over it. read: whether it came from reading the file.
    void adoptLocked(Entries fromFile, bool read) const;
    // Leaves the file unread, saying why in one line (not again while the
    // reason stays the same).
    void leaveUnreadLocked(const std::string& why) const;
    // Moves what stands at the path aside, in one line giving why; false,
    // leaving it unread, when it could not be moved.
    bool setAsideLocked(const std::string& why) const;
    bool putLocked(const std::string& key, Entry entry);
    const Entry* findLocked(const std::string& key) const;
    bool writeLocked();
    // A number or text entry converted by read; false, and *out untouched,
    // for a missing key or one of another kind.
    template <class T, class Read>
    bool getNumber(const std::string& key, T* out, Read read) const;

    std::string _path;
    mutable std::mutex _mutex;
    mutable FileState _state = FileState::NotRead;
    mutable Entries _entries;
    // What the file would hold, written now.
    mutable size_t _fileBytes = 0;
    bool _dirty = false;
    // Why the file stands unread, as said in the log.
    mutable std::string _unread;
    // The keys set or removed while the file stood unread.
    mutable std::set<std::string> _changedUnread;
    // The file as read, when it held entries the store cannot read; kept
    // aside before the first save, which drops them.
    mutable std::string _asRead;
    mutable size_t _skipped = 0;
    unsigned _folderGeneration = 0;
};

} // namespace plat
