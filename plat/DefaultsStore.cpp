/*
 * Keeps typed values under string keys in memory and saves them as one XML file, read on first use
 * rather than when the store is made. Setters and getters load first, then work on _entries;
 * changes only set _dirty, and the file is written by synchronize, by the destructor or before a
 * move to another path. While a file cannot be read the state is Unread: changes are still taken,
 * noted in _changedUnread and merged once a read succeeds, but nothing is saved. Methods ending in
 * Locked need _mutex held, and it is not recursive.
 */
#include "plat/DefaultsStore.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <tinyxml2.h>

#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/Text.h"
#include "plat/TextCodec.h"
#include "plat/XmlScan.h"

namespace plat {

// The file: a <defaults> root holding one element per key, named after the
// value's type, with the key in "key" (or Base64 in "key64" when XML cannot
// carry it). Arrays hold their items as elements without keys; dictionaries
// hold theirs with keys. Texts XML cannot carry are Base64 with
// encoding="base64"; bytes are always Base64.
namespace {

const char* const kRootName = "defaults";

// Deeper than any stored value needs; the XML parser stops at 100 anyway.
constexpr int kMaxDepth = 90;

// Text that an XML file carries back unchanged: valid UTF-8 without control
// characters or surrounding white space. Anything else is stored as Base64.
bool isPlainText(const std::string& s)
{
    // Only the blank needs testing at the ends, since tabs and line breaks are refused anywhere by
    // the loop below.
    if (!s.empty() && (s.front() == ' ' || s.back() == ' ')) {
        return false;
    }
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return isValidUtf8(s);
}

// Serves both element text and attribute values. The double quote is escaped for the attributes;
// an apostrophe needs nothing, because attributes are written in double quotes.
void appendEscaped(const std::string& s, std::string* out)
{
    for (char c : s) {
        switch (c) {
        case '&':
            *out += "&amp;";
            break;
        case '<':
            *out += "&lt;";
            break;
        case '>':
            *out += "&gt;";
            break;
        case '"':
            *out += "&quot;";
            break;
        default:
            out->push_back(c);
            break;
        }
    }
}

// The fewest digits that read back to the same value of type T, in any locale. A double takes at
// most 24 characters, so the buffer always suffices.
template <typename T>
std::string shortestText(T v)
{
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

// The whole text must be the number: "12x", " 12", "+12" and an empty text are refused, and so is
// a value out of range for T.
template <typename T>
bool parseNumber(const char* text, T* out)
{
    const char* end = text + std::strlen(text);
    auto result = std::from_chars(text, end, *out);
    return result.ec == std::errc() && result.ptr == end;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int saturatingInt(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// These names are the file format: readElement compares against the same words, so a change here
// needs one there. Only a real number has two names, to keep its precision across a save.
const char* elementName(const Value& v, bool singlePrecision)
{
    switch (v.type()) {
    case Value::Type::Null:
        return "null";
    case Value::Type::Bool:
        return "bool";
    case Value::Type::Integer:
        return "int";
    case Value::Type::Real:
        return singlePrecision ? "float" : "double";
    case Value::Type::String:
        return "string";
    case Value::Type::Data:
        return "data";
    case Value::Type::Array:
        return "array";
    case Value::Type::Dict:
        return "dict";
    }
    return "null";
}

// One element's value; false when it cannot be read.
bool readElement(const tinyxml2::XMLElement* e, int depth, Value* out, bool* singlePrecision);

// A plain "key" wins over "key64". An element with neither, or with a key64 that does not decode,
// has no usable key and counts as unreadable.
bool readKey(const tinyxml2::XMLElement* e, std::string* key)
{
    if (const char* plainKey = e->Attribute("key")) {
        *key = plainKey;
        return true;
    }
    if (const char* encodedKey = e->Attribute("key64")) {
        return base64Decode(encodedKey, key);
    }
    return false;
}

bool readElement(const tinyxml2::XMLElement* e, int depth, Value* out, bool* singlePrecision)
{
    const char* name = e->Name();
    // An element without text reads as "", which is a valid empty string or empty data but fails
    // as a bool or a number.
    const char* text = e->GetText() ? e->GetText() : "";
    *singlePrecision = false;
    if (std::strcmp(name, "bool") == 0) {
        if (std::strcmp(text, "true") != 0 && std::strcmp(text, "false") != 0) {
            return false;
        }
        *out = Value(text[0] == 't');
        return true;
    }
    if (std::strcmp(name, "int") == 0) {
        long long v = 0;
        if (!parseNumber(text, &v)) {
            return false;
        }
        *out = Value(v);
        return true;
    }
    if (std::strcmp(name, "float") == 0) {
        float v = 0.0f;
        if (!parseNumber(text, &v)) {
            return false;
        }
        *out = Value(static_cast<double>(v));
        *singlePrecision = true;
        return true;
    }
    if (std::strcmp(name, "double") == 0) {
        double v = 0.0;
        if (!parseNumber(text, &v)) {
            return false;
        }
        *out = Value(v);
        return true;
    }
    if (std::strcmp(name, "string") == 0) {
        std::string s = text;
        if (e->Attribute("encoding", "base64") && !base64Decode(text, &s)) {
            return false;
        }
        *out = Value(std::move(s));
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        std::string bytes;
        if (!base64Decode(text, &bytes)) {
            return false;
        }
        *out = Value::data(bytes);
        return true;
    }
    if (std::strcmp(name, "null") == 0) {
        *out = Value();
        return true;
    }
    // Scalars have returned by now, so the limit concerns containers alone: nesting may use depths
    // 0 to 89. It bounds the recursion below.
    if (depth >= kMaxDepth) {
        return false;
    }
    const bool isArray = std::strcmp(name, "array") == 0;
    if (!isArray && std::strcmp(name, "dict") != 0) {
        return false;
    }
    Value container = isArray ? Value(Value::Array()) : Value(Value::Dict());
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        Value item;
        // Precision is remembered only for top-level entries, so a "float" inside a container is
        // read but would be written back as "double".
        bool ignored = false;
        // One unreadable item makes the whole container unreadable, so that a partly read array or
        // dictionary never passes for the stored one.
        if (!readElement(c, depth + 1, &item, &ignored)) {
            return false;
        }
        if (isArray) {
            container.append(std::move(item));
        } else {
            std::string key;
            if (!readKey(c, &key)) {
                return false;
            }
            container.set(key, std::move(item));
        }
    }
    *out = std::move(container);
    return true;
}

void writeKeyAttribute(const std::string& key, std::string* out)
{
    if (isPlainText(key)) {
        *out += " key=\"";
        appendEscaped(key, out);
    } else {
        *out += " key64=\"" + base64Encode(key);
    }
    *out += "\"";
}

// Appends one element with its indentation and line break. The key is null for array items, which
// have none. The depth affects only the tabs, but those count towards the file's size.
void writeElement(const std::string* key, const Value& v, bool singlePrecision, int depth, std::string* out)
{
    const char* name = elementName(v, singlePrecision);
    out->append(static_cast<size_t>(depth), '\t');
    *out += "<";
    *out += name;
    if (key != nullptr) {
        writeKeyAttribute(*key, out);
    }
    // The start tag is still open here, because a string may yet add its encoding attribute. Each
    // case closes the tag itself or leaves it to the last line.
    std::string text;
    switch (v.type()) {
    case Value::Type::Null:
        *out += "/>\n";
        return;
    case Value::Type::Bool:
        text = v.boolValue() ? "true" : "false";
        break;
    case Value::Type::Integer:
        text = std::to_string(v.integerValue());
        break;
    case Value::Type::Real:
        // Narrowing first matters: a float 0.1 is held as the double 0.10000000149011612, and only
        // as a float does it come out as "0.1".
        text = singlePrecision ? shortestText(static_cast<float>(v.doubleValue())) : shortestText(v.doubleValue());
        break;
    case Value::Type::String:
        if (isPlainText(v.string())) {
            appendEscaped(v.string(), &text);
        } else {
            *out += " encoding=\"base64\"";
            text = base64Encode(v.string());
        }
        break;
    case Value::Type::Data:
        text = base64Encode(std::string(v.bytes().begin(), v.bytes().end()));
        break;
    case Value::Type::Array:
    case Value::Type::Dict:
        *out += ">\n";
        if (v.isArray()) {
            for (const Value& item : v.arrayItems()) {
                writeElement(nullptr, item, false, depth + 1, out);
            }
        } else {
            for (const auto& item : v.dictItems()) {
                writeElement(&item.first, item.second, false, depth + 1, out);
            }
        }
        out->append(static_cast<size_t>(depth), '\t');
        *out += "</" + std::string(name) + ">\n";
        return;
    }
    *out += ">" + text + "</" + name + ">\n";
}

std::string standardPath()
{
    return DeviceDirectories::getDocumentsDirectory() + "/Preferences.xml";
}

const char kFileHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<defaults>\n";
const char kFileTail[] = "</defaults>\n";
// The size of a file without entries, here 50 + 12 = 62 bytes; each array's closing zero byte is
// not counted.
constexpr size_t kFrameBytes = sizeof kFileHead - 1 + sizeof kFileTail - 1;

// Measures by writing the element exactly as writeLocked will, at depth 1. The integer 5 under the
// key "n" takes 22 bytes: a tab, 20 characters and a line break. A store holding just that is 62 +
// 22 = 84 bytes.
size_t elementBytes(const std::string& key, const Value& value, bool singlePrecision)
{
    std::string element;
    writeElement(&key, value, singlePrecision, 1, &element);
    return element.size();
}

// A key as a log line names it: quoted when it is plain text, else by its size.
std::string keyWords(const std::string& key)
{
    return isPlainText(key) ? "\"" + key + "\"" : "a key of " + std::to_string(key.size()) + " bytes";
}

} // namespace

DefaultsStore& DefaultsStore::standard()
{
    static DefaultsStore store(standardPath());
    // The guard ends with this call; methods called on the returned reference lock again for
    // themselves.
    std::lock_guard<std::mutex> lock(store._mutex);
    // Only a moved documents folder costs more than one atomic read.
    if (DeviceDirectories::movedSince(&store._folderGeneration)) {
        store.retargetLocked(standardPath());
    }
    return store;
}

DefaultsStore::DefaultsStore(std::string path) : _path(std::move(path))
{
}

DefaultsStore::~DefaultsStore()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // writeLocked logs its other failures itself, but says nothing of changes lost because the
    // file was never read, hence this line.
    if (_dirty && !writeLocked() && _state == FileState::Unread) {
        log("UserDefault: the changes made since %s could not be read are not saved: it was never read, so it was "
            "not replaced",
            _path.c_str());
    }
}

void DefaultsStore::retargetLocked(const std::string& path)
{
    if (path == _path) {
        return;
    }
    // Has to come before _path changes, since writeLocked writes to _path and the pending changes
    // belong to the old file.
    if (_dirty) {
        writeLocked();
    }
    _path = path;
    _entries.clear();
    _fileBytes = 0;
    // With the state back at NotRead the next access loads the new path, and the cleared fields
    // keep values of the old file from being merged into it.
    _state = FileState::NotRead;
    _dirty = false;
    _unread.clear();
    _changedUnread.clear();
    _asRead.clear();
    _skipped = 0;
}

// Does nothing once the file is read. In the Unread state it tries again at each access, so a file
// that becomes readable is picked up without a restart. Afterwards the state is Read or Unread,
// never NotRead.
void DefaultsStore::loadLocked() const
{
    if (_state == FileState::Read) {
        return;
    }
    // First attempt only: on a retry _fileBytes already counts the values set meanwhile and must
    // not be reset.
    if (_state == FileState::NotRead) {
        _fileBytes = kFrameBytes;
        // Saves cut short by a kill leave their temporary files behind.
        if (int removed = removeStaleTemporaryFiles(_path)) {
            log("UserDefault: removed %d unfinished saves of %s", removed, _path.c_str());
        }
    }
    readFileLocked();
}

void DefaultsStore::readFileLocked() const
{
    // Nothing but a regular file within the bound is read, and a larger one
    // is refused by its size: a FIFO in its place would hold the program, a
    // device would never end, and a file of gigabytes would take as much
    // memory. Those, and a file that cannot be read as a store, are kept
    // aside for inspection rather than overwritten by the next save; so is a
    // link that leads nowhere, or every save would be refused. A file that
    // could not be opened or read may be good, and stays.
    std::string text;
    std::string why;
    ReadFailure failure = ReadFailure::None;
    if (!readWholeFile(_path, &text, &why, kMaxFileBytes, &failure)) {
        if (failure == ReadFailure::Unreadable) {
            leaveUnreadLocked(why + "; it stays as it is, and no save replaces it before it is read");
            return;
        }
        // When nothing stands at the path this goes straight on to an empty store. When something
        // does, it must be moved away first; if that fails, setAsideLocked has left the state
        // Unread and nothing may be adopted.
        if (somethingUnreadableStandsAt(_path, failure, &why) && !setAsideLocked(why)) {
            return;
        }
        adoptLocked({}, false);
        return;
    }
    // The first argument turns entities back into characters, undoing appendEscaped; the second
    // keeps runs of blanks inside a text as they were stored.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // An element with very many attributes would take the XML reader far
    // too long, and this store never writes one.
    const bool plausible = largestXmlAttributeCount(text.data(), text.size()) <= kMaxXmlAttributesPerElement;
    // An implausible text never reaches the parser, and the made-up error sends it down the same
    // path as one that does not parse.
    const tinyxml2::XMLError error = plausible ? doc.Parse(text.data(), text.size()) : tinyxml2::XML_ERROR_PARSING;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (error != tinyxml2::XML_SUCCESS || root == nullptr || std::strcmp(root->Name(), kRootName) != 0) {
        if (setAsideLocked(_path + " is not a defaults file")) {
            adoptLocked({}, false);
        }
        return;
    }
    Entries fromFile;
    size_t skipped = 0;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        Entry entry;
        std::string key;
        if (readKey(e, &key) && readElement(e, 0, &entry.value, &entry.singlePrecision)) {
            // Counted as this store would write the entry, not as the file has it, so the total
            // stays right for a file indented or escaped differently.
            entry.bytes = elementBytes(key, entry.value, entry.singlePrecision);
            // Of two elements with the same key the later one wins, and only its bytes are
            // counted.
            fromFile[key] = std::move(entry);
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        log("UserDefault: skipped %zu unreadable entries of %s", skipped, _path.c_str());
        // The next save drops them: the file as it is goes aside first.
        _asRead = std::move(text);
        _skipped = skipped;
    }
    adoptLocked(std::move(fromFile), true);
}

// Makes the file's entries the store's own, with the changes made while it was Unread laid over
// them, and recounts the size. An empty map with read false means there was no file to take values
// from; the changes are kept then too.
void DefaultsStore::adoptLocked(Entries fromFile, bool read) const
{
    size_t bytes = kFrameBytes;
    for (const auto& item : fromFile) {
        bytes += item.second.bytes;
    }
    // What was set or removed while the file could not be read is newer
    // than what it holds.
    for (const std::string& key : _changedUnread) {
        const auto mine = _entries.find(key);
        const auto theirs = fromFile.find(key);
        // The total without the file's value for this key. With 200 bytes in all, 30 of them for
        // this key, a new value of 50 gives 170 + 50 = 220.
        const size_t without = bytes - (theirs != fromFile.end() ? theirs->second.bytes : 0);
        // A changed key with no entry was removed, so the removal is carried over to the file's
        // values.
        if (mine == _entries.end()) {
            if (theirs != fromFile.end()) {
                fromFile.erase(theirs);
                bytes = without;
            }
        } else if (without + mine->second.bytes > kMaxFileBytes) {
            log("UserDefault: the value set for %s while %s could not be read is not kept: the file would hold %zu "
                "bytes, more than the %zu it may hold; its value from the file stays",
                keyWords(key).c_str(), _path.c_str(), without + mine->second.bytes, kMaxFileBytes);
        } else {
            fromFile[key] = mine->second;
            bytes = without + mine->second.bytes;
        }
    }
    if (read && _state == FileState::Unread) {
        if (_changedUnread.empty()) {
            log("UserDefault: %s is read now", _path.c_str());
        } else {
            log("UserDefault: %s is read now, and the %zu changes made meanwhile are kept over it", _path.c_str(),
                _changedUnread.size());
        }
    }
    // Nothing set earlier is lost by this: entries made while Unread are all named in
    // _changedUnread and were merged above.
    _entries = std::move(fromFile);
    _fileBytes = bytes;
    _changedUnread.clear();
    _unread.clear();
    _state = FileState::Read;
}

// Since each access retries the read, the reason is logged only when it differs from the last one.
void DefaultsStore::leaveUnreadLocked(const std::string& why) const
{
    _state = FileState::Unread;
    if (why != _unread) {
        log("UserDefault: %s", why.c_str());
        _unread = why;
    }
}

// On false the state is already Unread and the reason logged; the caller returns without adopting
// anything. On true the path is free and the caller adopts an empty map, to which values set
// meanwhile are added.
bool DefaultsStore::setAsideLocked(const std::string& why) const
{
    std::string aside;
    std::string error;
    bool replaced = false;
    if (!setAside(_path, &aside, &error, &replaced)) {
        leaveUnreadLocked(why + ", and " + error + "; it stays as it is, and nothing is saved while it stands");
        return false;
    }
    log("UserDefault: %s; moved to %s, %s", why.c_str(), asideWords(aside, replaced).c_str(),
        _entries.empty() ? "starting empty" : "keeping the values set since");
    return true;
}

// Writes the whole store, replacing the file in one step. False leaves _dirty set, so a later
// synchronize or the destructor tries again.
bool DefaultsStore::writeLocked()
{
    // No save replaces a file that could not be read: it is read first.
    loadLocked();
    if (_state != FileState::Read) {
        return false;
    }
    // Filled only when reading skipped entries. The copy must exist before the file is replaced,
    // as those entries are not in _entries and would be gone.
    if (!_asRead.empty()) {
        std::string aside;
        std::string error;
        bool replaced = false;
        if (!keepCopyAside(_path, _asRead.data(), _asRead.size(), &aside, &error, &replaced)) {
            log("UserDefault: cannot save %s, which would drop its %zu unreadable entries: %s", _path.c_str(), _skipped,
                error.c_str());
            return false;
        }
        log("UserDefault: %s, as it was read, is kept in %s: the save drops its %zu unreadable entries", _path.c_str(),
            asideWords(aside, replaced).c_str(), _skipped);
        // Cleared as soon as the copy is kept, so a retry after a failed write, or the next save,
        // does not make a second one.
        _asRead.clear();
        _asRead.shrink_to_fit();
    }
    std::string out = kFileHead;
    // _fileBytes is the exact size of the coming text, so it is built without reallocating.
    out.reserve(_fileBytes);
    for (const auto& item : _entries) {
        writeElement(&item.first, item.second.value, item.second.singlePrecision, 1, &out);
    }
    out += kFileTail;
    if (out.size() > kMaxFileBytes) {
        // Never made: a value that would pass the bound is refused when set.
        log("UserDefault: cannot save %s: it would hold %zu bytes, more than the %zu it may hold", _path.c_str(),
            out.size(), kMaxFileBytes);
        return false;
    }
    // The mode -1 keeps the permissions of the file being replaced.
    if (std::string why; !writeFileAtomically(_path, out.data(), out.size(), -1, &why)) {
        log("UserDefault: cannot save: %s", why.c_str());
        return false;
    }
    _dirty = false;
    return true;
}

// Stores an entry unless the file would pass its bound; a refusal changes nothing. The load comes
// first because both the earlier value and the running total depend on it.
bool DefaultsStore::putLocked(const std::string& key, Entry entry)
{
    loadLocked();
    entry.bytes = elementBytes(key, entry.value, entry.singlePrecision);
    const auto earlier = _entries.find(key);
    // The replaced value's bytes are taken off before the new ones are added, so a value can be
    // overwritten by one no larger even when the store is full.
    const size_t without = _fileBytes - (earlier != _entries.end() ? earlier->second.bytes : 0);
    if (without + entry.bytes > kMaxFileBytes) {
        // Stored, it would stop every later save, and a file that large
        // would be set aside unread.
        log("UserDefault: %s is not stored: %s would hold %zu bytes, more than the %zu it may hold; %s",
            keyWords(key).c_str(), _path.c_str(), without + entry.bytes, kMaxFileBytes,
            earlier != _entries.end() ? "its earlier value stays" : "it stays unset");
        return false;
    }
    _fileBytes = without + entry.bytes;
    _entries[key] = std::move(entry);
    if (_state == FileState::Unread) {
        // Lets this value win over the file's when the file is read at last.
        _changedUnread.insert(key);
    }
    _dirty = true;
    return true;
}

// Null when the key is unset. The pointer leads into _entries, so it is good only while the caller
// holds the lock and changes nothing.
const DefaultsStore::Entry* DefaultsStore::findLocked(const std::string& key) const
{
    loadLocked();
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

std::optional<Value> DefaultsStore::get(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    if (e == nullptr) {
        return std::nullopt;
    }
    return e->value;
}

void DefaultsStore::set(const std::string& key, std::optional<Value> value)
{
    // Handled before the lock is taken, because remove takes it itself and a second lock on the
    // same thread would hang.
    if (!value) {
        remove(key);
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    putLocked(key, Entry{std::move(*value), false});
}

void DefaultsStore::setBool(const std::string& key, bool value)
{
    set(key, Value(value));
}

void DefaultsStore::setInt(const std::string& key, int value)
{
    set(key, Value(value));
}

void DefaultsStore::setFloat(const std::string& key, float value)
{
    // Does not go through set, which stores every value as double precision; the true marks the
    // entry as a float for writing and for getString.
    std::lock_guard<std::mutex> lock(_mutex);
    putLocked(key, Entry{Value(static_cast<double>(value)), true});
}

void DefaultsStore::setDouble(const std::string& key, double value)
{
    set(key, Value(value));
}

void DefaultsStore::setString(const std::string& key, const std::string& value)
{
    set(key, Value(value));
}

void DefaultsStore::setData(const std::string& key, const std::string& bytes)
{
    set(key, Value::data(bytes));
}

// Shared by the numeric getters: strings are accepted as well as numbers, and conversion is left
// to read. On false *out is untouched, so a caller's default placed there survives.
template <class T, class Read>
bool DefaultsStore::getNumber(const std::string& key, T* out, Read read) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    if (e == nullptr || !(e->value.isNumber() || e->value.isString())) {
        return false;
    }
    *out = read(e->value);
    return true;
}

bool DefaultsStore::getBool(const std::string& key, bool* out) const
{
    return getNumber(key, out, [](const Value& v) { return v.boolValue(); });
}

bool DefaultsStore::getInt(const std::string& key, int* out) const
{
    // Read as 64 bits and then clamped, so a large stored integer gives the nearest int rather
    // than its low bits.
    return getNumber(key, out, [](const Value& v) { return saturatingInt(v.integerValue()); });
}

bool DefaultsStore::getDouble(const std::string& key, double* out) const
{
    return getNumber(key, out, [](const Value& v) { return v.doubleValue(); });
}

bool DefaultsStore::getFloat(const std::string& key, float* out) const
{
    // Takes no lock of its own, as getDouble does. A value stored by setFloat comes back exactly,
    // since a double holds every float.
    double v = 0.0;
    if (!getDouble(key, &v)) {
        return false;
    }
    *out = static_cast<float>(v);
    return true;
}

bool DefaultsStore::getString(const std::string& key, std::string* out) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    if (e == nullptr) {
        return false;
    }
    const Value& v = e->value;
    // Scalars are turned into text, a real in the precision it was stored with, so a float 0.1
    // gives "0.1". Data, containers and null have no text form here and leave *out untouched.
    switch (v.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::String:
        *out = v.description();
        return true;
    case Value::Type::Real:
        *out = e->singlePrecision ? shortestText(static_cast<float>(v.doubleValue())) : shortestText(v.doubleValue());
        return true;
    default:
        return false;
    }
}

bool DefaultsStore::getData(const std::string& key, std::string* out) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    // Only entries stored as data qualify; a string is not handed out as bytes.
    if (e == nullptr || !e->value.isData()) {
        return false;
    }
    out->assign(e->value.bytes().begin(), e->value.bytes().end());
    return true;
}

bool DefaultsStore::has(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A stored null value counts as present.
    return findLocked(key) != nullptr;
}

void DefaultsStore::remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
    const auto found = _entries.find(key);
    // Removing a key that is not there leaves a store that was read unchanged, so it causes no
    // save.
    if (found != _entries.end()) {
        _fileBytes -= found->second.bytes;
        _entries.erase(found);
        _dirty = true;
    }
    if (_state == FileState::Unread) {
        // The file may hold it.
        _changedUnread.insert(key);
        _dirty = true;
    }
}

bool DefaultsStore::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // With nothing pending this succeeds without touching the file, even one that could not be
    // read.
    if (!_dirty) {
        return true;
    }
    return writeLocked();
}

std::string DefaultsStore::getPath() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _path;
}

bool DefaultsStore::fileIsRead() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Tries the read itself, so false means that the file could not be read just now, not that
    // nobody asked yet.
    loadLocked();
    return _state == FileState::Read;
}

} // namespace plat
