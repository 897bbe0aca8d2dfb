/*
 * Keeps the items in memory as a copy of one property list file, which the first operation reads.
 * Each public operation takes the mutex, gives an injected status if there is one, loads the file
 * if needed, then works on the list. A change is made in memory first and the whole list is
 * written out; when that save fails the change is undone, so memory does not run ahead of the
 * file. What a load had to skip is remembered until the first save has put a copy of the file
 * aside. Methods ending in Locked expect the mutex to be held already.
 */
#include "plat/SecureStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/PropertyList.h"

namespace plat {

namespace {

// Indexed by ItemClass when writing and searched when reading, so the order must follow the enum.
// The texts are in saved files: changing one makes the items that carry it unreadable.
const char* const kClassNames[] = {"genp", "inet"};
// In the order of Accessibility, under the same rule: "cku", at index 4, is
// AfterFirstUnlockThisDeviceOnly.
const char* const kAccessibilityNames[] = {"ak", "ck", "dk", "aku", "cku"};

// Turns a name back into the enum value at its index. An absent or unknown name gives false and
// leaves *out as it was.
template <typename Enum, size_t N>
bool enumFromName(const std::string* name, const char* const (&names)[N], Enum* out)
{
    if (name == nullptr) {
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        if (*name == names[i]) {
            *out = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

std::string standardPath()
{
    return DeviceDirectories::getLibraryDirectory() + "/Keychain/keychain.plist";
}

// An item as the file holds it.
Value itemValue(const SecureStore::Query& query, SecureStore::Accessibility accessible, const std::string& data)
{
    return Value::dict({
        {"class", kClassNames[static_cast<int>(query.itemClass)]},
        {"service", query.service},
        {"account", query.account},
        {"accessible", kAccessibilityNames[static_cast<int>(accessible)]},
        {"data", Value::data(data)},
    });
}
// Must equal the number of keys itemValue() writes, since loadLocked() subtracts it to count the
// keys it does not know.
constexpr size_t kItemKeys = 5;

// "2 unreadable items and 1 unknown item key": what a read skipped, counted,
// never shown.
std::string skippedWords(size_t items, size_t values, size_t keys)
{
    const std::pair<size_t, const char*> counts[] = {
        {items, "unreadable item"}, {values, "unreadable value"}, {keys, "unknown item key"}};
    std::vector<std::string> parts;
    // Zero counts are left out, so an empty result means nothing was skipped; loadLocked() relies
    // on that.
    for (const auto& [count, one] : counts) {
        if (count > 0) {
            parts.push_back(std::to_string(count) + " " + one + (count == 1 ? "" : "s"));
        }
    }
    std::string words;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined by "and", those before it by commas. Counts 2, 1 and 1 give "2
        // unreadable items, 1 unreadable value and 1 unknown item key".
        words += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return words;
}

} // namespace

SecureStore& SecureStore::standard()
{
    static SecureStore store(standardPath());
    std::lock_guard<std::mutex> lock(store._mutex);
    // Checked at each call, under the store's own lock, so the one object follows the folder and
    // references handed out earlier see the new path too.
    if (DeviceDirectories::movedSince(&store._folderGeneration)) {
        store.retargetLocked(standardPath());
    }
    return store;
}

SecureStore::SecureStore(std::string path) : _path(std::move(path))
{
}

void SecureStore::retargetLocked(const std::string& path)
{
    // The same path keeps what is loaded. A new one drops all that was learnt from the old file,
    // including the copy waiting to be put aside, so the next operation loads from the new place.
    if (path != _path) {
        _path = path;
        _items.clear();
        _loaded = false;
        _lookedForStaleSaves = false;
        _unread.clear();
        _asRead.clear();
        _skipped.clear();
    }
}

// Reads the file once; later calls return at once. True also covers a store that starts empty
// because the file is missing or was damaged. On false _loaded stays unset, so the next operation
// tries again.
bool SecureStore::loadLocked()
{
    if (_loaded) {
        return true;
    }
    // Has its own flag because a load that fails is repeated, and the search need not be.
    if (!_lookedForStaleSaves) {
        _lookedForStaleSaves = true;
        // Saves cut short by a kill leave their temporary files, every secret
        // in them, behind.
        if (int removed = removeStaleTemporaryFiles(_path)) {
            log("SecureStore: removed %d unfinished saves of %s", removed, _path.c_str());
        }
    }
    std::string text;
    std::string error;
    ReadFailure failure = ReadFailure::None;
    Value root;
    size_t valuesLeftOut = 0;
    if (readWholeFile(_path, &text, &error, kMaxFileBytes, &failure)) {
        PropertyListReading how;
        how.source = _path;
        // The file holds secrets: no line shows what it holds. A value the
        // reader leaves out is counted in this store's own line.
        how.quotesValues = false;
        // Each line the reader logs stands for one value left out, so counting the calls is
        // enough; the text itself is dropped.
        how.log = [&valuesLeftOut](const std::string&) { ++valuesLeftOut; };
        // A well-formed list whose root is not an array leaves the message empty, and the log
        // below then says "not a list of items".
        if (readPropertyList(text, &root, &error, how) && !root.isArray()) {
            error.clear();
        }
    } else if (failure == ReadFailure::Missing && !somethingUnreadableStandsAt(_path, failure, &error)) {
        _loaded = true;
        return true;
    } else if (failure == ReadFailure::Unreadable) {
        // Says nothing of what the file holds: it stays, and no change
        // replaces it before it is read.
        if (error != _unread) {
            log("SecureStore: %s; it stays as it is, and nothing is changed before it is read", error.c_str());
            // Remembering the reason keeps repeated attempts from logging the same line; a
            // different reason is logged again.
            _unread = error;
        }
        return false;
    }
    // Set before the damaged file is dealt with: the store goes on empty even when the file cannot
    // be moved aside.
    _loaded = true;
    _unread.clear();
    if (failure != ReadFailure::None || !root.isArray()) {
        // Kept aside for inspection rather than overwritten by the next add
        // (an earlier damaged file is kept too).
        std::string aside;
        std::string asideError;
        bool replaced = false;
        const char* why = error.empty() ? "not a list of items" : error.c_str();
        if (setAside(_path, &aside, &asideError, &replaced)) {
            log("SecureStore: %s cannot be read (%s); moved to %s, starting empty", _path.c_str(), why,
                asideWords(aside, replaced).c_str());
        } else {
            log("SecureStore: %s cannot be read (%s), and %s; starting empty", _path.c_str(), why, asideError.c_str());
        }
        return true;
    }
    size_t skipped = 0;
    size_t unknownKeys = 0;
    // Receives the trial writing of each item and is not read. The trial passes empty data, so
    // only the item's texts are put to the test.
    std::string scratch;
    for (const Value& entry : root.arrayItems()) {
        Item item;
        const Value* data = entry.find("data");
        const std::string* service = entry.findString("service");
        const std::string* account = entry.findString("account");
        // An item is taken whole or not at all: all five parts must be there, and the data must be
        // of the data type, not text.
        if (data == nullptr || !data->isData() || service == nullptr || account == nullptr ||
            !enumFromName(entry.findString("class"), kClassNames, &item.query.itemClass) ||
            !enumFromName(entry.findString("accessible"), kAccessibilityNames, &item.accessible)) {
            ++skipped;
            continue;
        }
        item.query.service = *service;
        item.query.account = *account;
        // A text the writer cannot carry (a control character, bytes that
        // are not UTF-8) would stop every save.
        if (!writePropertyList(itemValue(item.query, item.accessible, std::string()), &scratch)) {
            ++skipped;
            continue;
        }
        // The checks above found five different keys, so this cannot go below zero; an entry with
        // 7 keys adds 2.
        unknownKeys += entry.dictItems().size() - kItemKeys;
        item.data.assign(data->bytes().begin(), data->bytes().end());
        _items.push_back(std::move(item));
    }
    std::string skippedText = skippedWords(skipped, valuesLeftOut, unknownKeys);
    if (!skippedText.empty()) {
        log("SecureStore: skipped %s in %s", skippedText.c_str(), _path.c_str());
        // The next save drops them: the file as it was read goes aside first.
        _asRead = std::move(text);
        // Being non-empty is what tells saveLocked() to put _asRead aside first.
        _skipped = std::move(skippedText);
    }
    return true;
}

// Writes the whole list, not just the change. The checks and the copy come before the file is
// replaced, so a false from any of them leaves the old file in place. Callers must then undo their
// change in memory.
bool SecureStore::saveLocked()
{
    Value root{Value::Array()};
    for (const Item& item : _items) {
        root.append(itemValue(item.query, item.accessible, item.data));
    }
    // The answer of mkdir is not looked at, since it also fails for a folder that is already
    // there.
    std::string folder = _path.substr(0, _path.rfind('/'));
    ::mkdir(folder.c_str(), 0700);
    std::string text;
    std::string error;
    if (!writePropertyList(root, &text, &error)) {
        log("SecureStore: cannot save %s: %s", _path.c_str(), error.c_str());
        return false;
    }
    // The limit loadLocked() reads with: a larger file would be set aside at the next load and its
    // items lost to the store.
    if (text.size() > kMaxFileBytes) {
        log("SecureStore: cannot save %s: it would hold %zu bytes, more than the %zu it may hold", _path.c_str(),
            text.size(), kMaxFileBytes);
        return false;
    }
    if (!_skipped.empty()) {
        // The copy holds the same secrets as the store: it is as private.
        std::string aside;
        bool replaced = false;
        if (!keepCopyAside(_path, _asRead.data(), _asRead.size(), &aside, &error, &replaced, 0600)) {
            log("SecureStore: cannot save %s, which would drop its %s: %s", _path.c_str(), _skipped.c_str(),
                error.c_str());
            return false;
        }
        log("SecureStore: %s, as it was read, is kept in %s: the save drops its %s", _path.c_str(),
            asideWords(aside, replaced).c_str(), _skipped.c_str());
        // The copy now stands, so later saves make no other, even if the write below fails.
        // clear() alone would keep the buffer, which can be megabytes.
        _asRead.clear();
        _asRead.shrink_to_fit();
        _skipped.clear();
    }
    if (!writeFileAtomically(_path, text.data(), text.size(), 0600, &error)) {
        log("SecureStore: cannot save: %s", error.c_str());
        return false;
    }
    return true;
}

std::vector<SecureStore::Item>::iterator SecureStore::findLocked(const Query& query)
{
    for (auto it = _items.begin(); it != _items.end(); ++it) {
        // Accessibility is no part of an item's identity: adding the same class, service and
        // account with another one is a duplicate, while the same service and account in the other
        // class is a separate item.
        if (it->query.itemClass == query.itemClass && it->query.service == query.service &&
            it->query.account == query.account) {
            return it;
        }
    }
    return _items.end();
}

SecureStore::Status SecureStore::add(const Query& query, const std::string& data, Accessibility accessible)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Comes before the load, so an injected status is given without touching the file.
    if (_failures[static_cast<int>(Operation::Add)]) {
        return *_failures[static_cast<int>(Operation::Add)];
    }
    if (!loadLocked()) {
        return Status::IOError;
    }
    if (findLocked(query) != _items.end()) {
        return Status::DuplicateItem;
    }
    // Added at the end, so that pop_back() takes back exactly this item when the save fails.
    _items.push_back(Item{query, accessible, data});
    if (!saveLocked()) {
        _items.pop_back();
        return Status::IOError;
    }
    return Status::Success;
}

SecureStore::Status SecureStore::load(const Query& query, std::string* data, Accessibility* accessible)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_failures[static_cast<int>(Operation::Load)]) {
        return *_failures[static_cast<int>(Operation::Load)];
    }
    if (!loadLocked()) {
        return Status::IOError;
    }
    auto it = findLocked(query);
    if (it == _items.end()) {
        return Status::ItemNotFound;
    }
    // Either output may be null; with both null the call only tells whether the item exists.
    if (data != nullptr) {
        *data = it->data;
    }
    if (accessible != nullptr) {
        *accessible = it->accessible;
    }
    return Status::Success;
}

SecureStore::Status SecureStore::remove(const Query& query)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_failures[static_cast<int>(Operation::Remove)]) {
        return *_failures[static_cast<int>(Operation::Remove)];
    }
    if (!loadLocked()) {
        return Status::IOError;
    }
    auto it = findLocked(query);
    if (it == _items.end()) {
        return Status::ItemNotFound;
    }
    Item removed = std::move(*it);
    // Taken before erase(), which invalidates the iterator. If the save fails, the item goes back
    // to the same index, so the order is as before.
    size_t index = static_cast<size_t>(it - _items.begin());
    _items.erase(it);
    if (!saveLocked()) {
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(removed));
        return Status::IOError;
    }
    return Status::Success;
}

SecureStore::Status SecureStore::update(const Query& query, const std::string& data)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_failures[static_cast<int>(Operation::Update)]) {
        return *_failures[static_cast<int>(Operation::Update)];
    }
    if (!loadLocked()) {
        return Status::IOError;
    }
    auto it = findLocked(query);
    if (it == _items.end()) {
        return Status::ItemNotFound;
    }
    std::string previous = std::move(it->data);
    it->data = data;
    // The iterator is still good afterwards, because saveLocked() only reads the items.
    if (!saveLocked()) {
        it->data = std::move(previous);
        return Status::IOError;
    }
    return Status::Success;
}

void SecureStore::injectFailure(Operation operation, std::optional<Status> status)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The operation's value is the index, so _failures needs one slot for each enumerator, 0 to 3.
    _failures[static_cast<int>(operation)] = status;
}

std::string SecureStore::getPath() const
{
    // standard() can replace the path from another thread, hence the lock and the returned copy.
    std::lock_guard<std::mutex> lock(_mutex);
    return _path;
}

} // namespace plat
