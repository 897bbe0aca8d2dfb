#include "platform/ios/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tinyxml2.h>

#include "base/fwLog.h"
#include "plat/XmlScan.h"

namespace fw {

namespace {

// Nesting deeper than this is refused: real property lists are shallow, and
// the conversion recurses once per level.
constexpr int kMaxDepth = 96;

int32_t low32(uint64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v & 0xffffffffu));
}

// ---------------------------------------------------------------- XML reading

std::string elementText(const tinyxml2::XMLElement* element)
{
    std::string text;
    for (const tinyxml2::XMLNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (const tinyxml2::XMLText* t = child->ToText()) {
            if (t->Value()) {
                text += t->Value();
            }
        }
    }
    return text;
}

std::string trimmed(const std::string& text)
{
    const char* ws = " \t\r\n";
    size_t first = text.find_first_not_of(ws);
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

bool parseInteger(const std::string& raw, int32_t* out)
{
    std::string text = trimmed(raw);
    if (text.empty()) {
        return false;
    }
    bool negative = false;
    size_t pos = 0;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        pos = 1;
    }
    int base = 10;
    if (text.size() > pos + 1 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos >= text.size()) {
        return false;
    }
    uint64_t magnitude = 0;
    auto result = std::from_chars(text.data() + pos, text.data() + text.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    uint64_t value = negative ? (~magnitude + 1) : magnitude;
    *out = low32(value);
    return true;
}

bool parseReal(const std::string& raw, double* out)
{
    std::string text = trimmed(raw);
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return false;
    }
    *out = value; // an overflow gives an infinity, as a reader of reals expects
    return true;
}

bool xmlToValue(const tinyxml2::XMLElement* element, int depth, Value* out);

bool xmlDictToValue(const tinyxml2::XMLElement* element, int depth, Value* out)
{
    ValueMap map;
    const tinyxml2::XMLElement* child = element->FirstChildElement();
    while (child) {
        if (std::strcmp(child->Name(), "key") != 0) {
            return false;
        }
        std::string key = elementText(child);
        const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement) {
            return false;
        }
        Value value;
        if (!xmlToValue(valueElement, depth + 1, &value)) {
            return false;
        }
        map[key] = std::move(value);
        child = valueElement->NextSiblingElement();
    }
    *out = Value(std::move(map));
    return true;
}

bool xmlToValue(const tinyxml2::XMLElement* element, int depth, Value* out)
{
    if (depth > kMaxDepth) {
        return false;
    }
    const char* name = element->Name();
    if (std::strcmp(name, "string") == 0) {
        *out = Value(elementText(element));
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        *out = Value(name[0] == 't');
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        int32_t v = 0;
        if (!parseInteger(elementText(element), &v)) {
            return false;
        }
        *out = Value(static_cast<int>(v));
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double v = 0;
        if (!parseReal(elementText(element), &v)) {
            return false;
        }
        *out = Value(v);
        return true;
    }
    if (std::strcmp(name, "dict") == 0) {
        return xmlDictToValue(element, depth, out);
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            Value value;
            if (!xmlToValue(child, depth + 1, &value)) {
                return false;
            }
            vector.push_back(std::move(value));
        }
        *out = Value(std::move(vector));
        return true;
    }
    if (std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
        *out = Value();
        return true;
    }
    return false;
}

bool readXml(const char* bytes, size_t size, Value* out)
{
    if (plat::largestXmlAttributeCount(bytes, size) > plat::kMaxXmlAttributesPerElement) {
        log("PropertyList: an element has more than %zu attributes; the list is refused",
            plat::kMaxXmlAttributesPerElement);
        return false;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        return false;
    }
    if (std::strcmp(root->Name(), "plist") == 0) {
        root = root->FirstChildElement();
        if (!root) {
            return false;
        }
    }
    return xmlToValue(root, 0, out);
}

// ------------------------------------------------------------- binary reading

class BinaryReader {
public:
    BinaryReader(const uint8_t* bytes, size_t size) : _bytes(bytes), _size(size) {}

    bool read(Value* out)
    {
        constexpr size_t kHeader = 8;
        constexpr size_t kTrailer = 32;
        if (_size < kHeader + kTrailer + 1) {
            return false;
        }
        const uint8_t* trailer = _bytes + _size - kTrailer;
        _offsetSize = trailer[6];
        _refSize = trailer[7];
        uint64_t objectCount = be(trailer + 8, 8);
        uint64_t topObject = be(trailer + 16, 8);
        uint64_t tableOffset = be(trailer + 24, 8);
        _objectsEnd = _size - kTrailer;
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8) {
            return false;
        }
        if (objectCount == 0 || topObject >= objectCount) {
            return false;
        }
        if (tableOffset < kHeader || tableOffset >= _objectsEnd) {
            return false;
        }
        if (objectCount > (_objectsEnd - tableOffset) / _offsetSize) {
            return false;
        }
        if (_refSize < 8 && objectCount > (uint64_t(1) << (8 * _refSize))) {
            return false;
        }
        _objectCount = objectCount;
        _table = _bytes + tableOffset;
        _tableOffset = tableOffset;
        _onPath.assign(static_cast<size_t>(objectCount), false);
        // Shared containers could otherwise expand a small file into a huge
        // tree; a real list references each container about once.
        _budget = _size * 16 + 4096;
        return readObject(topObject, 0, out);
    }

private:
    static uint64_t be(const uint8_t* p, size_t n)
    {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            v = (v << 8) | p[i];
        }
        return v;
    }

    // Bytes [pos, pos + n) lie inside the object area.
    bool inObjects(uint64_t pos, uint64_t n) const { return pos <= _tableOffset && n <= _tableOffset - pos; }

    bool readCount(uint8_t marker, uint64_t* pos, uint64_t* count) const
    {
        uint8_t low = marker & 0x0f;
        if (low != 0x0f) {
            *count = low;
            return true;
        }
        if (!inObjects(*pos, 1)) {
            return false;
        }
        uint8_t intMarker = _bytes[*pos];
        if ((intMarker & 0xf0) != 0x10) {
            return false;
        }
        uint64_t width = uint64_t(1) << (intMarker & 0x0f);
        if (width > 8 || !inObjects(*pos + 1, width)) {
            return false;
        }
        *count = be(_bytes + *pos + 1, static_cast<size_t>(width));
        *pos += 1 + width;
        return true;
    }

    bool readRef(uint64_t pos, uint64_t* ref) const
    {
        if (!inObjects(pos, _refSize)) {
            return false;
        }
        *ref = be(_bytes + pos, _refSize);
        return *ref < _objectCount;
    }

    bool readString(uint64_t index, std::string* out)
    {
        uint64_t offset = be(_table + index * _offsetSize, _offsetSize);
        if (offset < 8 || !inObjects(offset, 1)) {
            return false;
        }
        uint8_t marker = _bytes[offset];
        uint64_t pos = offset + 1;
        uint64_t count = 0;
        if (!readCount(marker, &pos, &count)) {
            return false;
        }
        switch (marker & 0xf0) {
        case 0x50:
            if (!inObjects(pos, count)) {
                return false;
            }
            out->assign(reinterpret_cast<const char*>(_bytes + pos), static_cast<size_t>(count));
            return true;
        case 0x60:
            if (count > _tableOffset / 2 || !inObjects(pos, count * 2)) {
                return false;
            }
            utf16ToUtf8(_bytes + pos, static_cast<size_t>(count), out);
            return true;
        default:
            return false;
        }
    }

    static void appendUtf8(uint32_t cp, std::string* out)
    {
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out->push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }

    // Big-endian UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
    static void utf16ToUtf8(const uint8_t* p, size_t units, std::string* out)
    {
        out->clear();
        out->reserve(units);
        for (size_t i = 0; i < units; ++i) {
            uint32_t u = (uint32_t(p[2 * i]) << 8) | p[2 * i + 1];
            if (u >= 0xd800 && u < 0xdc00 && i + 1 < units) {
                uint32_t next = (uint32_t(p[2 * i + 2]) << 8) | p[2 * i + 3];
                if (next >= 0xdc00 && next < 0xe000) {
                    appendUtf8(0x10000 + ((u - 0xd800) << 10) + (next - 0xdc00), out);
                    ++i;
                    continue;
                }
            }
            appendUtf8((u >= 0xd800 && u < 0xe000) ? 0xfffd : u, out);
        }
    }

    bool readObject(uint64_t index, int depth, Value* out)
    {
        if (depth > kMaxDepth || _budget == 0 || _onPath[static_cast<size_t>(index)]) {
            return false;
        }
        --_budget;
        uint64_t offset = be(_table + index * _offsetSize, _offsetSize);
        if (offset < 8 || !inObjects(offset, 1)) {
            return false;
        }
        uint8_t marker = _bytes[offset];
        uint64_t pos = offset + 1;
        switch (marker & 0xf0) {
        case 0x00:
            if (marker == 0x08 || marker == 0x09) {
                *out = Value(marker == 0x09);
            } else {
                *out = Value();
            }
            return true;
        case 0x10: {
            uint64_t width = uint64_t(1) << (marker & 0x0f);
            if (width > 16 || !inObjects(pos, width)) {
                return false;
            }
            // A 16-byte integer keeps its value in the low 8 bytes.
            uint64_t v = width == 16 ? be(_bytes + pos + 8, 8) : be(_bytes + pos, static_cast<size_t>(width));
            *out = Value(static_cast<int>(low32(v)));
            return true;
        }
        case 0x20: {
            uint8_t low = marker & 0x0f;
            if (low == 2 && inObjects(pos, 4)) {
                uint32_t bits = static_cast<uint32_t>(be(_bytes + pos, 4));
                float f;
                std::memcpy(&f, &bits, sizeof f);
                *out = Value(f);
                return true;
            }
            if (low == 3 && inObjects(pos, 8)) {
                uint64_t bits = be(_bytes + pos, 8);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                *out = Value(d);
                return true;
            }
            return false;
        }
        case 0x50:
        case 0x60: {
            std::string text;
            if (!readString(index, &text)) {
                return false;
            }
            *out = Value(std::move(text));
            return true;
        }
        case 0xa0:
        case 0xd0: {
            uint64_t count = 0;
            if (!readCount(marker, &pos, &count)) {
                return false;
            }
            bool isDict = (marker & 0xf0) == 0xd0;
            uint64_t refs = isDict ? 2 : 1;
            if (count > _tableOffset / (_refSize * refs) || !inObjects(pos, count * _refSize * refs)) {
                return false;
            }
            _onPath[static_cast<size_t>(index)] = true;
            bool ok = isDict ? readDict(pos, count, depth, out) : readArray(pos, count, depth, out);
            _onPath[static_cast<size_t>(index)] = false;
            return ok;
        }
        default:
            // Dates, data, uids and sets have no Value form.
            *out = Value();
            return true;
        }
    }

    bool readArray(uint64_t pos, uint64_t count, int depth, Value* out)
    {
        ValueVector vector;
        vector.reserve(static_cast<size_t>(std::min<uint64_t>(count, 1024)));
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t ref = 0;
            Value value;
            if (!readRef(pos + i * _refSize, &ref) || !readObject(ref, depth + 1, &value)) {
                return false;
            }
            vector.push_back(std::move(value));
        }
        *out = Value(std::move(vector));
        return true;
    }

    bool readDict(uint64_t pos, uint64_t count, int depth, Value* out)
    {
        ValueMap map;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t keyRef = 0;
            uint64_t valueRef = 0;
            if (!readRef(pos + i * _refSize, &keyRef) || !readRef(pos + (count + i) * _refSize, &valueRef)) {
                return false;
            }
            std::string key;
            Value value;
            if (_budget == 0 || !readString(keyRef, &key) || !readObject(valueRef, depth + 1, &value)) {
                return false;
            }
            --_budget;
            map[key] = std::move(value);
        }
        *out = Value(std::move(map));
        return true;
    }

    const uint8_t* _bytes;
    size_t _size;
    const uint8_t* _table = nullptr;
    uint64_t _tableOffset = 0;
    uint64_t _objectsEnd = 0;
    uint64_t _objectCount = 0;
    size_t _offsetSize = 0;
    size_t _refSize = 0;
    uint64_t _budget = 0;
    std::vector<bool> _onPath;
};

// ---------------------------------------------------------------- XML writing

void appendEscaped(const std::string& text, std::string* out)
{
    for (char c : text) {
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
        default:
            out->push_back(c);
            break;
        }
    }
}

template <typename T>
void appendReal(T v, std::string* out)
{
    if (std::isnan(v)) {
        *out += "nan";
        return;
    }
    if (std::isinf(v)) {
        *out += v > 0 ? "+infinity" : "-infinity";
        return;
    }
    // The shortest text that reads back as the same number.
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    out->append(buf, result.ptr);
}

bool writeValue(const Value& value, int depth, std::string* out)
{
    if (depth > kMaxDepth) {
        return false;
    }
    std::string indent(static_cast<size_t>(depth), '\t');
    switch (value.getType()) {
    case Value::Type::NONE:
    case Value::Type::INT_KEY_MAP:
        return false;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
        *out += indent + "<integer>" + std::to_string(value.asInt()) + "</integer>\n";
        return true;
    case Value::Type::UNSIGNED:
        *out += indent + "<integer>" + std::to_string(value.asUnsignedInt()) + "</integer>\n";
        return true;
    case Value::Type::FLOAT:
        *out += indent + "<real>";
        appendReal(value.asFloat(), out);
        *out += "</real>\n";
        return true;
    case Value::Type::DOUBLE:
        *out += indent + "<real>";
        appendReal(value.asDouble(), out);
        *out += "</real>\n";
        return true;
    case Value::Type::BOOLEAN:
        *out += indent + (value.asBool() ? "<true/>\n" : "<false/>\n");
        return true;
    case Value::Type::STRING:
        *out += indent + "<string>";
        appendEscaped(value.asString(), out);
        *out += "</string>\n";
        return true;
    case Value::Type::VECTOR: {
        const ValueVector& vector = value.asValueVector();
        if (vector.empty()) {
            *out += indent + "<array/>\n";
            return true;
        }
        *out += indent + "<array>\n";
        for (const Value& element : vector) {
            if (!writeValue(element, depth + 1, out)) {
                return false;
            }
        }
        *out += indent + "</array>\n";
        return true;
    }
    case Value::Type::MAP: {
        const ValueMap& map = value.asValueMap();
        if (map.empty()) {
            *out += indent + "<dict/>\n";
            return true;
        }
        // Sorted keys make the same map always give the same file.
        std::vector<const ValueMap::value_type*> entries;
        entries.reserve(map.size());
        for (const auto& entry : map) {
            entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const ValueMap::value_type* a, const ValueMap::value_type* b) { return a->first < b->first; });
        *out += indent + "<dict>\n";
        for (const auto* entry : entries) {
            *out += indent + "\t<key>";
            appendEscaped(entry->first, out);
            *out += "</key>\n";
            if (!writeValue(entry->second, depth + 1, out)) {
                return false;
            }
        }
        *out += indent + "</dict>\n";
        return true;
    }
    }
    return false;
}

} // namespace

bool PropertyList::read(const char* bytes, size_t size, Value* out)
{
    *out = Value();
    if (bytes == nullptr || size == 0) {
        return false;
    }
    Value result;
    bool ok;
    if (size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0) {
        ok = BinaryReader(reinterpret_cast<const uint8_t*>(bytes), size).read(&result);
    } else {
        ok = readXml(bytes, size, &result);
    }
    if (ok) {
        *out = std::move(result);
    }
    return ok;
}

bool PropertyList::writeXml(const Value& root, std::string* out)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n";
    if (!writeValue(root, 0, &text)) {
        return false;
    }
    text += "</plist>\n";
    *out = std::move(text);
    return true;
}

} // namespace fw
