// Writes the editor's binary JSON container for the tests and fuzz seeds: a
// tree of objects, arrays and values, every text in one string pool, stored
// plain or deflated.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fw::test {

// One node of the tree to write. The text in value is stored for numbers too, so a number is given
// as its digits; children are written for types 3 and 4 only. The key of a member of an object
// goes into the object's attributes, the key of a plain array element into its own record.
struct BinValue {
    // 0 null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number.
    int type = 5;
    std::string key;
    std::string value;
    std::vector<BinValue> children;

    static BinValue text(const std::string& key, const std::string& value) { return {5, key, value, {}}; }
    static BinValue number(const std::string& key, const std::string& value) { return {6, key, value, {}}; }
    static BinValue object(const std::string& key, std::vector<BinValue> members)
    {
        return {3, key, "", std::move(members)};
    }
};

class AtelierWriter {
public:
    // Lays the body out as descriptors, attributes, nodes and pool, then puts an 88 byte header
    // before it. The area offsets count from the start of the undeflated body, not of the file. An
    // object with the one text member a = b gives 12 + 8 + 32 + 9 bytes, so the offsets are 12, 20
    // and 52 and the body size is 61.
    std::vector<uint8_t> write(const BinValue& root, bool compressed = false)
    {
        // The root's record must exist before place runs, which fills in a record but reserves
        // room only for the children.
        _nodes.assign(16, 0);
        place(root, 0, -1, -1);
        std::vector<uint8_t> body;
        append(body, _descs);
        const uint32_t attribArea = static_cast<uint32_t>(body.size());
        append(body, _attribs);
        const uint32_t nodeArea = static_cast<uint32_t>(body.size());
        append(body, _nodes);
        const uint32_t pool = static_cast<uint32_t>(body.size());
        append(body, _pool);

        std::vector<uint8_t> stored = body;
        if (compressed) {
            // length goes in as the room available and comes back as the bytes used, hence the
            // second resize.
            uLongf length = compressBound(static_cast<uLong>(body.size()));
            stored.resize(length);
            compress(stored.data(), &length, body.data(), static_cast<uLong>(body.size()));
            stored.resize(length);
        }
        std::vector<uint8_t> file(88, 0);
        put32(file, 64, static_cast<uint32_t>(body.size()));
        // A stored size of 0 marks a plain body.
        put32(file, 68, compressed ? static_cast<uint32_t>(stored.size()) : 0);
        put32(file, 76, attribArea);
        put32(file, 80, nodeArea);
        put32(file, 84, pool);
        append(file, stored);
        return file;
    }

private:
    static void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& from)
    {
        to.insert(to.end(), from.begin(), from.end());
    }
    static void put32(std::vector<uint8_t>& to, size_t at, uint32_t v)
    {
        // Lowest byte first, whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i) {
            to[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
    static void put16(std::vector<uint8_t>& to, size_t at, int16_t v)
    {
        to[at] = static_cast<uint8_t>(v & 0xff);
        to[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xff);
    }
    // Returns the text's offset within the pool. Equal texts are not shared, and an empty one
    // still takes its closing zero byte.
    uint32_t text(const std::string& s)
    {
        const uint32_t at = static_cast<uint32_t>(_pool.size());
        _pool.insert(_pool.end(), s.begin(), s.end());
        _pool.push_back(0);
        return at;
    }
    // Writes the record at `at` in the node area. An object gets a descriptor
    // of its own whose attributes are its members' keys and types.
    void place(const BinValue& v, size_t at, int16_t parentDesc, int16_t indexInParent)
    {
        int16_t objectIndex = -1;
        int16_t attribIndex = -1;
        // The record has one byte for the count, so a node can have at most 255 children.
        uint8_t count = static_cast<uint8_t>(v.children.size());
        uint32_t childrenOffset = 0;
        const bool hasChildren = v.type == 3 || v.type == 4;
        int16_t ownDesc = -1;
        if (v.type == 3) {
            // The index is taken before the table grows: the first object gets 0, the next 1.
            ownDesc = static_cast<int16_t>(_descs.size() / 12);
            _descs.resize(_descs.size() + 12, 0);
            put32(_descs, ownDesc * 12 + 4, text("obj"));
            put32(_descs, ownDesc * 12 + 8, static_cast<uint32_t>(_attribs.size()));
            // All attributes of an object are added before any child is placed, so they lie side
            // by side and a member's position finds its attribute.
            for (const BinValue& member : v.children) {
                const size_t record = _attribs.size();
                _attribs.resize(record + 8, 0);
                // The type becomes a letter, from N for null to T for a number; a string is 5 and
                // gives S.
                _attribs[record] = static_cast<uint8_t>('N' + member.type);
                put32(_attribs, record + 4, text(member.key));
            }
        }
        if (parentDesc >= 0) {
            // A member of an object: the parent's descriptor and its attribute.
            objectIndex = parentDesc;
            attribIndex = indexInParent;
        } else if (v.type == 3) {
            objectIndex = ownDesc;
        } else if (!hasChildren) {
            // An element: its type in the count byte, its name in the pool.
            attribIndex = 0;
            count = static_cast<uint8_t>(v.type);
            childrenOffset = text(v.key);
        }
        // Children get one unbroken block before any of them is placed, so grandchildren land
        // behind it: with two children of the root, these sit at 16 and 32 and the first
        // grandchild at 48. Offsets are passed on rather than pointers because each resize may
        // move the storage.
        if (hasChildren && !v.children.empty()) {
            childrenOffset = static_cast<uint32_t>(_nodes.size());
            _nodes.resize(_nodes.size() + 16 * v.children.size(), 0);
        }
        put16(_nodes, at, objectIndex);
        put16(_nodes, at + 2, attribIndex);
        _nodes[at + 4] = count;
        put32(_nodes, at + 8, text(v.value));
        put32(_nodes, at + 12, childrenOffset);
        if (hasChildren) {
            for (size_t i = 0; i < v.children.size(); ++i) {
                // Array elements get -1 as parent and so take the branches for values without an
                // attribute.
                place(v.children[i], childrenOffset + 16 * i, v.type == 3 ? ownDesc : int16_t{-1},
                      static_cast<int16_t>(i));
            }
        }
    }

    std::vector<uint8_t> _descs;
    std::vector<uint8_t> _attribs;
    std::vector<uint8_t> _nodes;
    std::vector<uint8_t> _pool;
};

inline std::vector<uint8_t> writeAtelierBinary(const BinValue& root, bool compressed = false)
{
    // A fresh writer for each call, as descriptors, attributes and pool are only ever appended to
    // and have to start empty.
    return AtelierWriter().write(root, compressed);
}

} // namespace fw::test
