// The device's user-defaults store: property-list values (booleans, numbers,
// texts, bytes, arrays and dictionaries) under text keys, kept in one file
// in the documents folder. Loaded on first use, written atomically by
// synchronize and at exit. Safe to use from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "plat/Value.h"

namespace plat {

class DefaultsStore {
public:
    // The most the store's file may hold: settings take kilobytes. A larger
    // file is set aside unread, by its size, like a damaged one, and a
    // change that would make the file larger is not saved.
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
    // Stores the value; writing nothing removes the key.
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
    // write failed (the values stay pending).
    bool synchronize();

    std::string getPath() const;

private:
    struct Entry {
        Value value;
        // Set by setFloat: the value prints and saves with float precision.
        bool singlePrecision = false;
    };

    void retargetLocked(const std::string& path);
    void loadLocked() const;
    // Moves what stands at the path aside, in one line giving why.
    void setAsideLocked(const std::string& why) const;
    void putLocked(const std::string& key, Entry entry);
    const Entry* findLocked(const std::string& key) const;
    bool writeLocked();
    // A number or text entry converted by read; false, and *out untouched,
    // for a missing key or one of another kind.
    template <class T, class Read>
    bool getNumber(const std::string& key, T* out, Read read) const;

    std::string _path;
    mutable std::mutex _mutex;
    mutable bool _loaded = false;
    mutable std::map<std::string, Entry> _entries;
    bool _dirty = false;
    // Set when what stood at the path could be neither read nor moved
    // aside: a save would replace the player's file, so none is made.
    mutable std::string _unsaveable;
    unsigned _folderGeneration = 0;
};

} // namespace plat
