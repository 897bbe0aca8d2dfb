/*
 * Converts property lists to and from the engine's Value trees. Reading tells the two forms apart
 * by their first eight bytes: binary lists go to BinaryReader, which walks the object table
 * itself, and everything else goes through the system's XML reader and is converted afterwards.
 * Both ways cut integers to 32 bits and refuse deep nesting. Writing goes the other way, from a
 * Value tree to a system tree to XML. A failure anywhere refuses the whole list, except for an
 * out-of-range 128-bit integer in a container, which is logged and left out.
 */
#include "platform/ios/PropertyList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/fwLog.h"
#include "plat/PropertyList.h"
#include "plat/XmlScan.h"

namespace fw {

namespace {

// Nesting deeper than this is refused: real property lists are shallow, and
// the conversion recurses once per level.
constexpr int kMaxDepth = 96;

// Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1, and 4294967301 becomes 5.
int32_t low32(uint64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v & 0xffffffffu));
}

// ---------------------------------------------------------------- XML reading

// The system's reader gives the tree; the engine keeps integers to 32 bits,
// reals as doubles, and no form for data (nor for dates, which the reader
// gives as nulls).
bool fromSystemValue(const plat::Value& in, int depth, Value* out)
{
    // The root is at depth 0, so containers can nest up to depth 96 and a value below that refuses
    // the list.
    if (depth > kMaxDepth) {
        return false;
    }
    switch (in.type()) {
    // Values the engine has no form for become empty ones rather than errors, so an array keeps
    // its length and its indices.
    case plat::Value::Type::Null:
    case plat::Value::Type::Data:
        *out = Value();
        return true;
    case plat::Value::Type::Bool:
        *out = Value(in.boolValue());
        return true;
    case plat::Value::Type::Integer:
        *out = Value(static_cast<int>(low32(static_cast<uint64_t>(in.integerValue()))));
        return true;
    case plat::Value::Type::Real:
        *out = Value(in.doubleValue());
        return true;
    case plat::Value::Type::String:
        *out = Value(in.string());
        return true;
    case plat::Value::Type::Array: {
        ValueVector vector;
        vector.reserve(in.arrayItems().size());
        for (const plat::Value& item : in.arrayItems()) {
            Value value;
            // One child that cannot be converted fails the whole tree; a partly filled container
            // is never handed out.
            if (!fromSystemValue(item, depth + 1, &value)) {
                return false;
            }
            vector.push_back(std::move(value));
        }
        *out = Value(std::move(vector));
        return true;
    }
    case plat::Value::Type::Dict: {
        ValueMap map;
        for (const auto& item : in.dictItems()) {
            Value value;
            if (!fromSystemValue(item.second, depth + 1, &value)) {
                return false;
            }
            map[item.first] = std::move(value);
        }
        *out = Value(std::move(map));
        return true;
    }
    }
    return false;
}

// Where a value left out of a list is told of.
void logLeftOut(const std::string& line)
{
    log("PropertyList: %s", line.c_str());
}

std::string listName(const std::string& source)
{
    return source.empty() ? std::string("property list data") : source;
}

bool readXml(const char* bytes, size_t size, Value* out, const std::string& source)
{
    // The system's reader refuses such a list too, but silently; the engine
    // has always said why in its log.
    if (plat::largestXmlAttributeCount(bytes, size) > plat::kMaxXmlAttributesPerElement) {
        log("PropertyList: an element has more than %zu attributes; the list is refused",
            plat::kMaxXmlAttributesPerElement);
        return false;
    }
    // Integers keep their 64 bits through the tree, so that they are cut to
    // 32 as a binary list's are.
    plat::PropertyListReading how;
    // Dates arrive as nulls and so end up as empty Values, as they do in a binary list.
    how.dates = plat::PropertyListDates::AsNull;
    how.largeIntegersAsBits = true;
    how.source = listName(source);
    how.log = logLeftOut;
    plat::Value tree;
    if (!plat::readPropertyList(std::string_view(bytes, size), &tree, nullptr, how)) {
        return false;
    }
    return fromSystemValue(tree, 0, out);
}

// ------------------------------------------------------------- binary reading

class BinaryReader {
public:
    // Keeps the byte pointer and a reference to the source name without copying either, so both
    // must outlive the reader.
    BinaryReader(const uint8_t* bytes, size_t size, const std::string& source)
        : _bytes(bytes), _size(size), _source(source)
    {
    }

    // The file is laid out as an 8-byte header, the objects, a table of their offsets and a
    // 32-byte trailer. The trailer is read first because it tells where everything else is. All
    // its numbers come from the file, so each is checked before the first object is read.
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
        // Sizes above 8 would not fit the 64-bit numbers that be builds.
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8) {
            return false;
        }
        if (objectCount == 0 || topObject >= objectCount) {
            return false;
        }
        if (tableOffset < kHeader || tableOffset >= _objectsEnd) {
            return false;
        }
        // Dividing the room by the entry size avoids a product that could wrap. After this check,
        // every index below objectCount has its whole table entry in front of the trailer.
        if (objectCount > (_objectsEnd - tableOffset) / _offsetSize) {
            return false;
        }
        // A reference of n bytes can name at most 256^n objects, so one-byte references allow 256.
        // Size 8 is left out because shifting by 64 bits is undefined.
        if (_refSize < 8 && objectCount > (uint64_t(1) << (8 * _refSize))) {
            return false;
        }
        _objectCount = objectCount;
        _table = _bytes + tableOffset;
        // The start of the table is also the end of the object area, which is the limit that
        // inObjects tests against.
        _tableOffset = tableOffset;
        _onPath.assign(static_cast<size_t>(objectCount), false);
        // Shared containers could otherwise expand a small file into a huge
        // tree; a real list references each container about once.
        _budget = _size * 16 + 4096;
        // A list whose one value is left out has nothing to give.
        return readObject(topObject, 0, out) && _leftOut.empty();
    }

private:
    // Reads n bytes as a big-endian number, with n at most 8: the bytes 01 02 give 258.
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

    // Takes a length from the marker's low four bits, or from an integer object after it when they
    // are all ones. 0xA3 means 3 and leaves pos alone; 0xAF followed by 0x10 0x14 means 20 and
    // moves pos on by 2. The count is still unchecked, so callers must compare it with the room
    // left.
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

    // A reference that passes is below the object count, which lets readObject and readString
    // index the table and _onPath without testing it again.
    bool readRef(uint64_t pos, uint64_t* ref) const
    {
        if (!inObjects(pos, _refSize)) {
            return false;
        }
        *ref = be(_bytes + pos, _refSize);
        return *ref < _objectCount;
    }

    // Serves both string values and dictionary keys. Any other kind of object fails, so a
    // dictionary with a key that is not a string refuses the list.
    bool readString(uint64_t index, std::string* out)
    {
        uint64_t offset = be(_table + index * _offsetSize, _offsetSize);
        // Offsets below 8 would point into the header.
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
            // Single-byte text is copied as it stands, without checking that it is ASCII.
            out->assign(reinterpret_cast<const char*>(_bytes + pos), static_cast<size_t>(count));
            return true;
        case 0x60:
            // The first test keeps count * 2 from wrapping around before it reaches the range
            // check.
            if (count > _tableOffset / 2 || !inObjects(pos, count * 2)) {
                return false;
            }
            utf16ToUtf8(_bytes + pos, static_cast<size_t>(count), out);
            return true;
        default:
            return false;
        }
    }

    // Writes one code point in one to four bytes: U+20AC becomes E2 82 AC. The caller must pass no
    // surrogates, since they are not filtered here.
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
            // A high surrogate counts only with a low one right behind it. D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = U+1F600, and the extra step of i skips the second half.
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

    // Reads the object at an index that must already be below the object count. False means the
    // list is broken and is refused. True with _leftOut set means the object was read but its
    // value cannot be represented, which the container settles through keep.
    bool readObject(uint64_t index, int depth, Value* out)
    {
        // An object that is already being read further up would contain itself; without the
        // _onPath test the recursion would go round until the depth limit.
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
            // 0x08 is false and 0x09 is true; the other markers of this group become empty values.
            if (marker == 0x08 || marker == 0x09) {
                *out = Value(marker == 0x09);
            } else {
                *out = Value();
            }
            return true;
        case 0x10: {
            // The low bits give the width as a power of two. Widths of 1, 2 and 4 bytes are
            // unsigned, so 0x11 FF FF is 65535, while eight bytes of FF come out as -1.
            uint64_t width = uint64_t(1) << (marker & 0x0f);
            if (width > 16 || !inObjects(pos, width)) {
                return false;
            }
            // A 16-byte integer keeps its value in the low 8 bytes; its high
            // ones are 0 up to 2^64 - 1, or all ones for a negative 64-bit
            // value. Anything else is past what a 64-bit number holds.
            uint64_t v = width == 16 ? be(_bytes + pos + 8, 8) : be(_bytes + pos, static_cast<size_t>(width));
            if (width == 16) {
                const uint64_t high = be(_bytes + pos, 8);
                if (high != 0 && !(high == ~uint64_t(0) && (v >> 63) != 0)) {
                    _leftOut = "a 128-bit integer is out of range";
                    *out = Value();
                    return true;
                }
            }
            *out = Value(static_cast<int>(low32(v)));
            return true;
        }
        case 0x20: {
            uint8_t low = marker & 0x0f;
            // Only 4-byte and 8-byte reals are taken. The bits are assembled as an integer and
            // copied over with memcpy, which reinterprets them without breaking the aliasing
            // rules.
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
            // Starts again from the index, so that the marker and length are checked in one place
            // for values and keys alike.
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
            // A dictionary stores two references for each entry, an array one. The division comes
            // first so that the product in the range check cannot overflow.
            if (count > _tableOffset / (_refSize * refs) || !inObjects(pos, count * _refSize * refs)) {
                return false;
            }
            // The flag is up only while the children are read. The same container may therefore
            // appear in several places, but not inside itself.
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

    // Whether the value just read is kept in its container; one left out
    // is logged with its place in the list.
    bool keep()
    {
        if (_leftOut.empty()) {
            return true;
        }
        // The reason is cleared after logging; otherwise the next value read would be taken for a
        // left-out one too.
        logLeftOut(listName(_source) + ": at \"" + _path.text() + "\": " + _leftOut + "; the value is left out");
        _leftOut.clear();
        return false;
    }

    bool readArray(uint64_t pos, uint64_t count, int depth, Value* out)
    {
        ValueVector vector;
        // The count comes from the file, so the first allocation is capped; longer arrays grow as
        // their items are read.
        vector.reserve(static_cast<size_t>(std::min<uint64_t>(count, 1024)));
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t ref = 0;
            Value value;
            if (!readRef(pos + i * _refSize, &ref)) {
                return false;
            }
            _path.enterIndex(static_cast<size_t>(i));
            const bool readOk = readObject(ref, depth + 1, &value);
            // Has to run before the path is left, because the log line names the item's place. It
            // is skipped after a failed read, when the whole list is refused anyway.
            const bool kept = readOk && keep();
            _path.leave();
            if (!readOk) {
                return false;
            }
            // A left-out item is not replaced by an empty value, so the items after it move down
            // by one.
            if (kept) {
                vector.push_back(std::move(value));
            }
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
            // All key references come first and the value references follow. With three entries
            // and one-byte references, the second entry has its key at pos + 1 and its value at
            // pos + 4.
            if (!readRef(pos + i * _refSize, &keyRef) || !readRef(pos + (count + i) * _refSize, &valueRef)) {
                return false;
            }
            std::string key;
            Value value;
            if (_budget == 0 || !readString(keyRef, &key)) {
                return false;
            }
            _path.enterKey(key);
            const bool readOk = readObject(valueRef, depth + 1, &value);
            const bool kept = readOk && keep();
            _path.leave();
            if (!readOk) {
                return false;
            }
            --_budget;
            if (kept) {
                // When a key occurs twice, the later value replaces the earlier one.
                map[key] = std::move(value);
            }
        }
        *out = Value(std::move(map));
        return true;
    }

    const uint8_t* _bytes;
    size_t _size;
    const uint8_t* _table = nullptr;
    uint64_t _tableOffset = 0;
    // Marks where the trailer starts, so it bounds the offset table; the objects themselves end at
    // _tableOffset.
    uint64_t _objectsEnd = 0;
    uint64_t _objectCount = 0;
    size_t _offsetSize = 0;
    size_t _refSize = 0;
    uint64_t _budget = 0;
    // One flag for each object, set while that container is being read.
    std::vector<bool> _onPath;
    const std::string& _source;
    // Why the value just read is to be left out; empty when it is kept.
    std::string _leftOut;
    plat::PropertyListPath _path;
};

// ---------------------------------------------------------------- XML writing

// The double that is written as the float is: 0.1f as "0.1", not as the
// digits of the double nearest to it.
double asWritten(float f)
{
    // Infinities and NaN have no digits to go through and are passed on unchanged.
    if (!std::isfinite(f)) {
        return f;
    }
    char text[32];
    // Without a precision, to_chars gives the shortest digits that still identify the float.
    // Parsing them as a double yields 0.1 where a plain conversion gives 0.10000000149011612.
    const auto end = std::to_chars(text, text + sizeof text, f).ptr;
    // Preset because from_chars leaves its target alone on an error, so the plain conversion would
    // stand.
    double d = f;
    std::from_chars(text, end, d);
    return d;
}

// Builds the system's tree from the engine's, one level for each call. Any value without a
// property-list form fails the whole conversion instead of being skipped.
bool toSystemValue(const Value& in, int depth, plat::Value* out)
{
    if (depth > kMaxDepth) {
        return false;
    }
    switch (in.getType()) {
    // Empty values have to be taken out beforehand, which is what FileUtilsApple::valueMapCompact
    // does to a tree; maps with integer keys are refused as well.
    case Value::Type::NONE:
    case Value::Type::INT_KEY_MAP:
        return false;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
        *out = plat::Value(in.asInt());
        return true;
    case Value::Type::UNSIGNED:
        *out = plat::Value(in.asUnsignedInt());
        return true;
    case Value::Type::FLOAT:
        *out = plat::Value(asWritten(in.asFloat()));
        return true;
    case Value::Type::DOUBLE:
        *out = plat::Value(in.asDouble());
        return true;
    case Value::Type::BOOLEAN:
        *out = plat::Value(in.asBool());
        return true;
    case Value::Type::STRING:
        *out = plat::Value(in.asString());
        return true;
    case Value::Type::VECTOR: {
        plat::Value::Array items;
        items.reserve(in.asValueVector().size());
        for (const Value& element : in.asValueVector()) {
            plat::Value item;
            if (!toSystemValue(element, depth + 1, &item)) {
                return false;
            }
            items.push_back(std::move(item));
        }
        *out = plat::Value(std::move(items));
        return true;
    }
    case Value::Type::MAP: {
        // The system's dictionaries keep their keys sorted, so the same map
        // always gives the same file.
        plat::Value::Dict items;
        for (const auto& entry : in.asValueMap()) {
            plat::Value item;
            if (!toSystemValue(entry.second, depth + 1, &item)) {
                return false;
            }
            items[entry.first] = std::move(item);
        }
        *out = plat::Value(std::move(items));
        return true;
    }
    }
    return false;
}

} // namespace

// Clears out before anything else and fills it only on success, so after a failure the caller
// finds an empty Value, never half a list. The out pointer itself must not be null.
bool PropertyList::read(const char* bytes, size_t size, Value* out, const std::string& source)
{
    *out = Value();
    if (bytes == nullptr || size == 0) {
        return false;
    }
    Value result;
    bool ok;
    // The length test comes first so that memcmp stays inside a short buffer. Anything without
    // this signature is treated as XML.
    if (size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0) {
        ok = BinaryReader(reinterpret_cast<const uint8_t*>(bytes), size, source).read(&result);
    } else {
        ok = readXml(bytes, size, &result, source);
    }
    if (ok) {
        *out = std::move(result);
    }
    return ok;
}

bool PropertyList::writeXml(const Value& root, std::string* out)
{
    plat::Value tree;
    // The && keeps the writer from running on a tree that could not be converted, so in that case
    // out is not touched.
    return toSystemValue(root, 0, &tree) &&
           plat::writePropertyList(tree, out, nullptr, plat::PropertyListDoctype::Named);
}

} // namespace fw
