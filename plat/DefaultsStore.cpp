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

template <typename T>
std::string shortestText(T v)
{
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

template <typename T>
bool parseNumber(const char* text, T* out)
{
    const char* end = text + std::strlen(text);
    auto result = std::from_chars(text, end, *out);
    return result.ec == std::errc() && result.ptr == end;
}

int saturatingInt(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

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
        bool ignored = false;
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

void writeElement(const std::string* key, const Value& v, bool singlePrecision, int depth, std::string* out)
{
    const char* name = elementName(v, singlePrecision);
    out->append(static_cast<size_t>(depth), '\t');
    *out += "<";
    *out += name;
    if (key != nullptr) {
        writeKeyAttribute(*key, out);
    }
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

} // namespace

DefaultsStore& DefaultsStore::standard()
{
    static DefaultsStore store(standardPath());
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
    if (_dirty) {
        writeLocked();
    }
}

void DefaultsStore::retargetLocked(const std::string& path)
{
    if (path == _path) {
        return;
    }
    if (_dirty) {
        writeLocked();
    }
    _path = path;
    _entries.clear();
    _loaded = false;
    _dirty = false;
    _unsaveable.clear();
}

void DefaultsStore::loadLocked() const
{
    if (_loaded) {
        return;
    }
    _loaded = true;
    // Saves cut short by a kill leave their temporary files behind.
    if (int removed = removeStaleTemporaryFiles(_path)) {
        log("UserDefault: removed %d unfinished saves of %s", removed, _path.c_str());
    }
    // A file that cannot be read is kept aside for inspection rather than
    // overwritten by the next save. Nothing but a regular file within the
    // bound is read, and a larger one is refused by its size: a FIFO in its
    // place would hold the program, a device would never end, and a file of
    // gigabytes would take as much memory. A link that leads nowhere goes
    // aside too, or every save would be refused.
    std::string text;
    std::string why;
    ReadFailure failure = ReadFailure::None;
    if (!readWholeFile(_path, &text, &why, kMaxFileBytes, &failure)) {
        if (somethingUnreadableStandsAt(_path, failure, &why)) {
            setAsideLocked(why);
        }
        return;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // An element with very many attributes would take the XML reader far
    // too long, and this store never writes one.
    const bool plausible = largestXmlAttributeCount(text.data(), text.size()) <= kMaxXmlAttributesPerElement;
    const tinyxml2::XMLError error = plausible ? doc.Parse(text.data(), text.size()) : tinyxml2::XML_ERROR_PARSING;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (error != tinyxml2::XML_SUCCESS || root == nullptr || std::strcmp(root->Name(), kRootName) != 0) {
        setAsideLocked(_path + " is not a defaults file");
        return;
    }
    int skipped = 0;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        Entry entry;
        std::string key;
        if (readKey(e, &key) && readElement(e, 0, &entry.value, &entry.singlePrecision)) {
            _entries[key] = std::move(entry);
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        log("UserDefault: skipped %d unreadable entries of %s", skipped, _path.c_str());
    }
}

void DefaultsStore::setAsideLocked(const std::string& why) const
{
    std::string aside;
    std::string error;
    if (setAside(_path, &aside, &error)) {
        log("UserDefault: %s; moved to %s, starting empty", why.c_str(), aside.c_str());
    } else {
        _unsaveable = why + ", and " + error;
        log("UserDefault: %s; starting empty, and nothing is saved while it stands", _unsaveable.c_str());
    }
}

bool DefaultsStore::writeLocked()
{
    if (!_unsaveable.empty()) {
        log("UserDefault: cannot save: %s", _unsaveable.c_str());
        return false;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<defaults>\n";
    for (const auto& item : _entries) {
        writeElement(&item.first, item.second.value, item.second.singlePrecision, 1, &out);
    }
    out += "</defaults>\n";
    if (out.size() > kMaxFileBytes) {
        // It would be set aside unread at the next start.
        log("UserDefault: cannot save %s: it would hold %zu bytes, more than the %zu it may hold", _path.c_str(),
            out.size(), kMaxFileBytes);
        return false;
    }
    if (std::string why; !writeFileAtomically(_path, out.data(), out.size(), -1, &why)) {
        log("UserDefault: cannot save: %s", why.c_str());
        return false;
    }
    _dirty = false;
    return true;
}

void DefaultsStore::putLocked(const std::string& key, Entry entry)
{
    loadLocked();
    _entries[key] = std::move(entry);
    _dirty = true;
}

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
    return getNumber(key, out, [](const Value& v) { return saturatingInt(v.integerValue()); });
}

bool DefaultsStore::getDouble(const std::string& key, double* out) const
{
    return getNumber(key, out, [](const Value& v) { return v.doubleValue(); });
}

bool DefaultsStore::getFloat(const std::string& key, float* out) const
{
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
    if (e == nullptr || !e->value.isData()) {
        return false;
    }
    out->assign(e->value.bytes().begin(), e->value.bytes().end());
    return true;
}

bool DefaultsStore::has(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return findLocked(key) != nullptr;
}

void DefaultsStore::remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
    if (_entries.erase(key) > 0) {
        _dirty = true;
    }
}

bool DefaultsStore::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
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

} // namespace plat
