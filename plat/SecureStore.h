// The keychain: small secrets (passwords, tokens, identifiers) kept apart
// from the user defaults, in one file that only the user can read (0600) in
// the library folder. An item is found by its class, service and account and
// records the accessibility it was added with. Writes go to disk at once;
// the temporary files of writes cut short by a kill are removed at open. A
// file that cannot be opened or read stays as it is: every operation answers
// IOError, in one line, until it can be read. A file holding what the store
// cannot keep (an item it cannot read or write back, a value the reader
// leaves out, a key of an item it does not know) is kept, as it was read and
// as private, under its set-aside name before the first save drops that;
// while no copy can be kept, every change answers IOError. No log line
// shows what the file holds.
// Tests can make any operation fail. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class SecureStore {
public:
    enum class ItemClass { GenericPassword, InternetPassword };
    enum class Accessibility {
        WhenUnlocked,
        AfterFirstUnlock,
        Always,
        WhenUnlockedThisDeviceOnly,
        AfterFirstUnlockThisDeviceOnly,
    };
    // The codes the device's keychain answers with.
    enum class Status : int {
        Success = 0,
        IOError = -36,
        NotAvailable = -25291,
        DuplicateItem = -25299,
        ItemNotFound = -25300,
    };
    enum class Operation { Add, Load, Remove, Update };

    // The most the store's file may hold: keys, tokens and passwords take
    // kilobytes. A larger file is set aside unread, like a damaged one, and
    // a change that would make the file larger is not saved (IOError).
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    struct Query {
        ItemClass itemClass = ItemClass::GenericPassword;
        std::string service;
        std::string account;
    };

    // The application's store: "Keychain/keychain.plist" in the library
    // folder, following the folder when it moves.
    static SecureStore& standard();

    explicit SecureStore(std::string path);
    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    // DuplicateItem when an item with the same class, service and account is
    // there already.
    Status add(const Query& query, const std::string& data, Accessibility accessible);
    // ItemNotFound when there is no such item.
    Status load(const Query& query, std::string* data, Accessibility* accessible = nullptr);
    Status remove(const Query& query);
    // Replaces the data of an item in one write, keeping its accessibility, so
    // that no moment holds neither the old data nor the new. ItemNotFound when
    // there is no such item.
    Status update(const Query& query, const std::string& data);

    // From now on the operation answers the status without doing anything;
    // no status makes it work again.
    void injectFailure(Operation operation, std::optional<Status> status);

    std::string getPath() const;

private:
    struct Item {
        Query query;
        Accessibility accessible = Accessibility::WhenUnlocked;
        std::string data;
    };

    void retargetLocked(const std::string& path);
    // False while the file cannot be opened or read (no free descriptor, no
    // access): it may hold every item, so nothing is answered from it or
    // saved over it, and the next operation reads it again.
    bool loadLocked();
    bool saveLocked();
    std::vector<Item>::iterator findLocked(const Query& query);

    mutable std::mutex _mutex;
    std::string _path;
    bool _loaded = false;
    bool _lookedForStaleSaves = false;
    // Why the file could not be read, as said in the log.
    std::string _unread;
    // The file as read, when it held what the store cannot keep, and what
    // that is, in words ("1 unreadable item"): kept aside before the first
    // save, which drops it.
    std::string _asRead;
    std::string _skipped;
    std::vector<Item> _items;
    std::optional<Status> _failures[4];
    unsigned _folderGeneration = 0;
};

} // namespace plat
