// The device's user-defaults store: typed values (bool, int, float, double,
// text, bytes) under text keys, kept in one file in the documents folder.
// Loaded on first use, written atomically by synchronize and at exit. Safe
// to use from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace plat {

class DefaultsStore {
public:
    enum class Type { Bool, Int, Float, Double, String, Data };

    // The application's store: "Preferences.xml" in the documents folder.
    static DefaultsStore& standard();

    explicit DefaultsStore(std::string path);
    // Writes what was changed since the last synchronize.
    ~DefaultsStore();
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void setData(const std::string& key, const std::string& bytes);

    // The value under the key converted to the type asked. False when the
    // key is not there or its value has no such conversion (bytes are never
    // numbers or text; a number read as text gives its decimal form).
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

    const std::string& getPath() const { return _path; }

private:
    struct Entry {
        Type type = Type::String;
        bool boolValue = false;
        int intValue = 0;
        float floatValue = 0.0f;
        double doubleValue = 0.0;
        std::string text; // String text or Data bytes
    };

    void loadLocked() const;
    void putLocked(const std::string& key, Entry entry);
    const Entry* findLocked(const std::string& key) const;
    bool writeLocked();

    std::string _path;
    mutable std::mutex _mutex;
    mutable bool _loaded = false;
    mutable std::map<std::string, Entry> _entries;
    bool _dirty = false;
};

} // namespace plat
