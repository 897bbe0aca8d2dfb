/*
 * Keeps typed values under text keys in memory and mirrors them in one XML file. The file is read
 * at the first access to an entry; setters and removals change only the map and mark it dirty, and
 * synchronize or the destructor writes the whole file anew. Getters convert between the stored
 * type and the asked one, except for raw data, which converts to nothing else. One mutex guards
 * the map and the flags: the public methods take it, directly or through another getter, and the
 * helpers whose names end in Locked expect it to be held.
 */
#include "platform/linux-host/DefaultsStore.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <tinyxml2.h>

#include "base/base64.h"
#include "base/fwLog.h"
#include "base/AtomicFile.h"
#include "base/XmlScan.h"
#include "platform/linux-host/DeviceDirectories.h"

namespace fw {

namespace {

// loadLocked refuses a file with any other root element; writeLocked spells the same name out in
// its own text, so the two must change together.
const char* const kRootName = "defaults";

// These names are the element names in the file. Changing one makes entries saved under the old
// name unreadable, and loading skips them.
const char* typeName(DefaultsStore::Type type)
{
    switch (type) {
    case DefaultsStore::Type::Bool: return "bool";
    case DefaultsStore::Type::Int: return "int";
    case DefaultsStore::Type::Float: return "float";
    case DefaultsStore::Type::Double: return "double";
    case DefaultsStore::Type::String: return "string";
    case DefaultsStore::Type::Data: return "data";
    }
    return "string";
}

// Searches by way of typeName, so the spelling lives in one place; a new type must also join this
// list or its entries will not load. An unknown name leaves *type untouched.
bool typeFromName(const char* name, DefaultsStore::Type* type)
{
    static const DefaultsStore::Type all[] = {
        DefaultsStore::Type::Bool, DefaultsStore::Type::Int, DefaultsStore::Type::Float,
        DefaultsStore::Type::Double, DefaultsStore::Type::String, DefaultsStore::Type::Data,
    };
    for (DefaultsStore::Type t : all) {
        if (std::strcmp(name, typeName(t)) == 0) {
            *type = t;
            return true;
        }
    }
    return false;
}

// Three bytes become four characters of six bits each, and a shorter tail is padded with '='.
// "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==".
std::string base64Encode(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended over the other
        // bits.
        unsigned v = (unsigned(uint8_t(bytes[i])) << 16) | (unsigned(uint8_t(bytes[i + 1])) << 8) |
                     uint8_t(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = unsigned(uint8_t(bytes[i])) << 16;
        if (rest == 2) {
            v |= unsigned(uint8_t(bytes[i + 1])) << 8;
        }
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Leaves *out untouched on failure.
bool base64DecodeText(const char* text, std::string* out)
{
    size_t length = std::strlen(text);
    // Empty text is a valid empty value and never reaches the decoder, whose null buffer is taken
    // as failure below.
    if (length == 0) {
        out->clear();
        return true;
    }
    // The decoder takes an unsigned length, and a longer text would be cut by the cast.
    if (length > UINT_MAX) {
        return false;
    }
    unsigned char* decoded = nullptr;
    int n = base64Decode(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(length), &decoded);
    if (decoded == nullptr) {
        return false;
    }
    out->assign(reinterpret_cast<char*>(decoded), static_cast<size_t>(n));
    std::free(decoded);
    return true;
}

// Text that an XML file carries back unchanged: valid UTF-8 without control
// characters or surrounding white space. Anything else is stored as Base64.
bool isPlainText(const std::string& s)
{
    if (!s.empty() && (s.front() == ' ' || s.back() == ' ')) {
        return false;
    }
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Tab and line breaks count as control characters here, so text of several lines is stored
        // as Base64.
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned cp;
        // The lead byte gives the sequence length and the first bits of the code point. For 0xC3
        // 0xA9, n is 2 and cp starts at 3; the second byte makes it (3 << 6) | 0x29 = 0xE9.
        if ((c & 0xe0) == 0xc0) {
            n = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            n = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            n = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string; without this test the loop below would read
        // past it.
        if (i + n > s.size()) {
            return false;
        }
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3f);
        }
        static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin holds the smallest code point that needs n bytes, so overlong forms fail: 0xC0 0x80
        // decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are not valid UTF-8
        // either.
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) {
            return false;
        }
        i += n;
    }
    return true;
}

// Serves element text and keys alike. The double quote matters for keys, which stand in a
// double-quoted attribute; an apostrophe can stay as it is.
void appendEscaped(const std::string& s, std::string* out)
{
    for (char c : s) {
        switch (c) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        case '"': *out += "&quot;"; break;
        default: out->push_back(c); break;
        }
    }
}

// to_chars without a precision gives the shortest text that reads back as the same value of type
// T, whatever the locale: the float 0.1f becomes "0.1". The longest such double fits well within
// the buffer.
template <typename T>
std::string shortestText(T v)
{
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

// The number must fill the whole text, so "12x", " 12" and the empty text all fail.
template <typename T>
bool parseNumber(const char* text, T* out)
{
    const char* end = text + std::strlen(text);
    auto result = std::from_chars(text, end, *out);
    return result.ec == std::errc() && result.ptr == end;
}

const char* skipSpaces(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') {
        ++s;
    }
    return s;
}

// A stored text read as a number: leading white space, an optional sign,
// then as many digits as there are (none gives 0), as text-to-number
// conversions of the platform do.
double textToDouble(const std::string& text)
{
    const char* s = skipSpaces(text.c_str());
    bool negative = false;
    // from_chars accepts no plus sign, so the sign is taken off here and put back at the end.
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    double v = 0;
    const char* end = s + std::strlen(s);
    // Whatever follows the number is ignored: "-2.5 kg" arrives here as "2.5 kg" and ends as -2.5.
    auto result = std::from_chars(s, end, v);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) {
        return 0.0;
    }
    return negative ? -v : v;
}

// Converting a NaN or an out-of-range double to int is undefined, so those cases are settled
// before the cast. The cast itself drops the fraction: -2.9 gives -2.
int saturatingInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

int textToInt(const std::string& text)
{
    const char* s = skipSpaces(text.c_str());
    // Reads the leading digits only, so "12.7" gives 12 and "abc" gives 0. strtoll itself stops at
    // the limits of long long, and the tests below narrow that to int: "3000000000" gives
    // 2147483647.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

// "YES", "true", "1" and other texts starting with Y, y, T, t or a non-zero
// digit read as true.
bool textToBool(const std::string& text)
{
    const char* s = skipSpaces(text.c_str());
    if (*s == '+' || *s == '-') {
        ++s;
    }
    // Leading zeros are passed over to find a deciding digit: "007" is true, while "0" and "0.5"
    // are false, the latter because the scan stops at the point.
    while (*s == '0') {
        ++s;
    }
    return *s == 'Y' || *s == 'y' || *s == 'T' || *s == 't' || (*s >= '1' && *s <= '9');
}

} // namespace

DefaultsStore& DefaultsStore::standard()
{
    // Built at the first call and destroyed at normal program exit, when the destructor saves what
    // is still unsaved. The directory is asked for only that once.
    static DefaultsStore store(DeviceDirectories::getDocumentsDirectory() + "/Preferences.xml");
    return store;
}

DefaultsStore::DefaultsStore(std::string path) : _path(std::move(path)) {}

DefaultsStore::~DefaultsStore()
{
    // A failed save is only logged here, as there is no caller to tell.
    std::lock_guard<std::mutex> lock(_mutex);
    if (_dirty) {
        writeLocked();
    }
}

void DefaultsStore::loadLocked() const
{
    if (_loaded) {
        return;
    }
    // Set before reading, so a file that fails to load is not tried again at each access; the
    // store then goes on empty.
    _loaded = true;
    // Saves cut short by a kill leave their temporary files behind.
    if (int removed = removeStaleTemporaryFiles(_path)) {
        log("UserDefault: removed %d unfinished saves of %s", removed, _path.c_str());
    }
    // A file that cannot be read is kept aside for inspection rather than
    // overwritten by the next save.
    std::string aside = _path + ".damaged";
    FILE* fp = std::fopen(_path.c_str(), "rb");
    if (fp == nullptr) {
        // A file that does not exist yet is the normal first start and gets no message.
        if (errno != ENOENT) {
            log("UserDefault: cannot open %s (%s); moved to %s, starting empty", _path.c_str(),
                std::strerror(errno), aside.c_str());
            // Comes after the log line, because rename may change the errno reported there.
            std::rename(_path.c_str(), aside.c_str());
        }
        return;
    }
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), fp)) > 0;) {
        text.append(chunk, n);
    }
    // A read that broke off halfway is treated like a damaged file; accepting the part would let
    // the next save drop the rest.
    const bool readAll = std::ferror(fp) == 0;
    std::fclose(fp);
    // The first argument turns on the decoding of entities, which undoes appendEscaped. White
    // space is kept so that string values come back exactly as written.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // An element with very many attributes would take the XML reader far
    // too long, and this store never writes one.
    const bool plausible = readAll && largestXmlAttributeCount(text.data(), text.size()) <= kMaxXmlAttributesPerElement;
    // An implausible text is never given to the parser; the error set in its place leads to the
    // same renaming below.
    const tinyxml2::XMLError error = plausible ? doc.Parse(text.data(), text.size()) : tinyxml2::XML_ERROR_PARSING;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (error != tinyxml2::XML_SUCCESS || root == nullptr || std::strcmp(root->Name(), kRootName) != 0) {
        std::rename(_path.c_str(), aside.c_str());
        log("UserDefault: %s is not a defaults file; moved to %s, starting empty", _path.c_str(), aside.c_str());
        return;
    }
    int skipped = 0;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        Entry entry;
        std::string key;
        // GetText answers null for an element without text, which is how an empty string or empty
        // data is saved.
        const char* text = e->GetText() ? e->GetText() : "";
        bool ok = typeFromName(e->Name(), &entry.type);
        // Keys that XML would not carry unchanged are under key64 as Base64. An entry with neither
        // attribute is skipped.
        if (const char* plainKey = e->Attribute("key")) {
            key = plainKey;
        } else if (const char* encodedKey = e->Attribute("key64")) {
            ok = ok && base64DecodeText(encodedKey, &key);
        } else {
            ok = false;
        }
        if (ok) {
            switch (entry.type) {
            case Type::Bool:
                // Only the two exact words are accepted, so the first letter is then enough to
                // tell them apart.
                ok = std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0;
                entry.boolValue = text[0] == 't';
                break;
            case Type::Int: ok = parseNumber(text, &entry.intValue); break;
            case Type::Float: ok = parseNumber(text, &entry.floatValue); break;
            case Type::Double: ok = parseNumber(text, &entry.doubleValue); break;
            case Type::String:
                // Answers non-null only when the attribute exists with exactly this value;
                // otherwise the text is taken literally.
                if (e->Attribute("encoding", "base64")) {
                    ok = base64DecodeText(text, &entry.text);
                } else {
                    entry.text = text;
                }
                break;
            case Type::Data: ok = base64DecodeText(text, &entry.text); break;
            }
        }
        if (ok) {
            // If a key occurs twice, the later entry wins. Loading does not mark the store dirty.
            _entries[key] = std::move(entry);
        } else {
            // A bad entry costs only itself, but it is not kept, so the next save writes the file
            // without it.
            ++skipped;
        }
    }
    if (skipped > 0) {
        log("UserDefault: skipped %d unreadable entries of %s", skipped, _path.c_str());
    }
}

// Builds the complete text first and hands it over in one piece. On failure the store stays dirty,
// so a later synchronize tries again.
bool DefaultsStore::writeLocked()
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<defaults>\n";
    for (const auto& item : _entries) {
        const Entry& entry = item.second;
        out += "\t<";
        out += typeName(entry.type);
        if (isPlainText(item.first)) {
            out += " key=\"";
            appendEscaped(item.first, &out);
        } else {
            // Base64 text holds no character that needs escaping in an attribute.
            out += " key64=\"" + base64Encode(item.first);
        }
        out += "\"";
        // Kept apart from out because the string case may still add an attribute to the open tag,
        // which is closed only after the switch.
        std::string value;
        switch (entry.type) {
        case Type::Bool: value = entry.boolValue ? "true" : "false"; break;
        case Type::Int: value = std::to_string(entry.intValue); break;
        case Type::Float: value = shortestText(entry.floatValue); break;
        case Type::Double: value = shortestText(entry.doubleValue); break;
        case Type::String:
            if (isPlainText(entry.text)) {
                appendEscaped(entry.text, &value);
            } else {
                out += " encoding=\"base64\"";
                value = base64Encode(entry.text);
            }
            break;
        case Type::Data: value = base64Encode(entry.text); break;
        }
        out += ">" + value + "</" + typeName(entry.type) + ">\n";
    }
    out += "</defaults>\n";
    if (!writeFileAtomically(_path, out.data(), out.size())) {
        log("UserDefault: cannot save %s: %s", _path.c_str(), std::strerror(errno));
        return false;
    }
    _dirty = false;
    return true;
}

// Loads first: a load that came later would put the file's old value over the new one. The whole
// entry is replaced, so a key takes on the type of its latest setter, and the store becomes dirty
// even when the value is the same.
void DefaultsStore::putLocked(const std::string& key, Entry entry)
{
    loadLocked();
    _entries[key] = std::move(entry);
    _dirty = true;
}

// Null when the key is absent. The pointer leads into the map, so it may be used only while the
// mutex is held and the entry stays in place.
const DefaultsStore::Entry* DefaultsStore::findLocked(const std::string& key) const
{
    loadLocked();
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

void DefaultsStore::setBool(const std::string& key, bool value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Entry e;
    e.type = Type::Bool;
    e.boolValue = value;
    putLocked(key, std::move(e));
}

void DefaultsStore::setInt(const std::string& key, int value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Entry e;
    e.type = Type::Int;
    e.intValue = value;
    putLocked(key, std::move(e));
}

void DefaultsStore::setFloat(const std::string& key, float value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Entry e;
    e.type = Type::Float;
    e.floatValue = value;
    putLocked(key, std::move(e));
}

void DefaultsStore::setDouble(const std::string& key, double value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Entry e;
    e.type = Type::Double;
    e.doubleValue = value;
    putLocked(key, std::move(e));
}

void DefaultsStore::setString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Entry e;
    e.type = Type::String;
    e.text = value;
    putLocked(key, std::move(e));
}

// Shares the text field with strings; the type alone tells them apart. Any bytes may be given, NUL
// included, as the file holds them as Base64.
void DefaultsStore::setData(const std::string& key, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Entry e;
    e.type = Type::Data;
    e.text = bytes;
    putLocked(key, std::move(e));
}

// The result says whether a value could be given, not what it is; on false *out is untouched, so a
// caller can put its default there beforehand.
bool DefaultsStore::getBool(const std::string& key, bool* out) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    if (e == nullptr) {
        return false;
    }
    switch (e->type) {
    case Type::Bool: *out = e->boolValue; return true;
    case Type::Int: *out = e->intValue != 0; return true;
    case Type::Float: *out = e->floatValue != 0.0f; return true;
    case Type::Double: *out = e->doubleValue != 0.0; return true;
    // Text follows its own rule: the string "0.5" reads as false, while the double 0.5 reads as
    // true.
    case Type::String: *out = textToBool(e->text); return true;
    case Type::Data: return false;
    }
    return false;
}

bool DefaultsStore::getInt(const std::string& key, int* out) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    if (e == nullptr) {
        return false;
    }
    switch (e->type) {
    case Type::Bool: *out = e->boolValue ? 1 : 0; return true;
    case Type::Int: *out = e->intValue; return true;
    // Fractions are cut and large values held at the limits: 2.9 gives 2 and 1e12 gives
    // 2147483647.
    case Type::Float: *out = saturatingInt(e->floatValue); return true;
    case Type::Double: *out = saturatingInt(e->doubleValue); return true;
    case Type::String: *out = textToInt(e->text); return true;
    case Type::Data: return false;
    }
    return false;
}

bool DefaultsStore::getDouble(const std::string& key, double* out) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    if (e == nullptr) {
        return false;
    }
    switch (e->type) {
    case Type::Bool: *out = e->boolValue ? 1.0 : 0.0; return true;
    case Type::Int: *out = e->intValue; return true;
    // Widening shows the float's real value: 0.1f comes out as about 0.100000001, not 0.1.
    case Type::Float: *out = e->floatValue; return true;
    case Type::Double: *out = e->doubleValue; return true;
    case Type::String: *out = textToDouble(e->text); return true;
    case Type::Data: return false;
    }
    return false;
}

bool DefaultsStore::getFloat(const std::string& key, float* out) const
{
    double v = 0.0;
    // getDouble takes the mutex. Locking it here as well would lock it twice in one thread, which
    // std::mutex does not allow.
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
    switch (e->type) {
    // Gives "1" or "0", not the words used in the file; textToBool reads both back correctly.
    case Type::Bool: *out = e->boolValue ? "1" : "0"; return true;
    case Type::Int: *out = std::to_string(e->intValue); return true;
    case Type::Float: *out = shortestText(e->floatValue); return true;
    case Type::Double: *out = shortestText(e->doubleValue); return true;
    case Type::String: *out = e->text; return true;
    case Type::Data: return false;
    }
    return false;
}

bool DefaultsStore::getData(const std::string& key, std::string* out) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    // Asks for the exact type: a string is not handed out as data, just as data is not handed out
    // as a string.
    if (e == nullptr || e->type != Type::Data) {
        return false;
    }
    *out = e->text;
    return true;
}

bool DefaultsStore::has(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // True for data as well, although the number, bool and string getters answer false for it.
    return findLocked(key) != nullptr;
}

void DefaultsStore::remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Without the load, a key still waiting in the file would come back at the first read.
    loadLocked();
    if (_entries.erase(key) > 0) {
        _dirty = true;
    }
}

bool DefaultsStore::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A store that was never loaded is not dirty either, so this neither reads nor writes the
    // file.
    if (!_dirty) {
        return true;
    }
    return writeLocked();
}

} // namespace fw
