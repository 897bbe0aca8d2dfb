// Writes editor binary JSON containers from a small tree, for tests and fuzz
// seeds: every object gets its own shape, nodes are laid out breadth first
// so each node's children are one run, and texts are pooled once.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fw::test {

// A document tree held by value, so copying a value copies its whole subtree. The kind decides
// which fields count: type and elementName for scalars, members and shapeName for objects,
// elements for arrays. The writer keeps pointers into the tree while it works, so the tree must
// not change until write() returns.
struct AtbValue {
    enum class Kind { Scalar, Object, Array };
    Kind kind = Kind::Scalar;
    int type = 0;            // scalar type, 0-6 as RapidJSON numbers them
    std::string text;        // scalar value text; for objects and arrays, the node's value text
    std::string shapeName;   // object descriptor name
    std::string elementName; // name text of a scalar array element
    std::vector<std::pair<std::string, AtbValue>> members;
    std::vector<AtbValue> elements;

    static AtbValue scalar(int type, std::string text)
    {
        AtbValue v;
        v.type = type;
        v.text = std::move(text);
        return v;
    }
    static AtbValue str(std::string text) { return scalar(5, std::move(text)); }
    // Takes whole numbers only; a fraction is given as text, as in scalar(6, "0.5").
    static AtbValue num(long long n) { return scalar(6, std::to_string(n)); }
    static AtbValue object(std::vector<std::pair<std::string, AtbValue>> members, std::string shape = "obj")
    {
        AtbValue v;
        v.kind = Kind::Object;
        v.members = std::move(members);
        v.shapeName = std::move(shape);
        return v;
    }
    static AtbValue array(std::vector<AtbValue> elements)
    {
        AtbValue v;
        v.kind = Kind::Array;
        v.elements = std::move(elements);
        return v;
    }
    // Objects and arrays ignore the type field. The code is added to 'N' to form a member's
    // attribute letter, so a string (5) becomes 'S' and an array (4) becomes 'R'.
    int typeCode() const { return kind == Kind::Object ? 3 : kind == Kind::Array ? 4 : type; }
    size_t childCount() const
    {
        return kind == Kind::Object ? members.size() : kind == Kind::Array ? elements.size() : 0;
    }
};

class AtbWriter {
public:
    // One writer serves one document: the text pool and the shape list grow during build() and are
    // not reset.
    static std::vector<uint8_t> write(const AtbValue& root, bool compressed = false)
    {
        AtbWriter w;
        return w.build(root, compressed);
    }

private:
    // Takes 16 bytes in the file. The two indexes tell the forms apart: a member has both set, an
    // object outside an object has attribIndex -1, a scalar outside an object has objectIndex -1
    // and attribIndex 0, and an array outside an object has -1 in both.
    struct Node {
        int16_t objectIndex = -1;
        int16_t attribIndex = -1;
        uint8_t count = 0;
        uint32_t valueOffset = 0;
        uint32_t childrenOffset = 0;
    };
    // A value waiting for its record. The slot was reserved in the node list when the parent was
    // handled; an objectIndex of -1 marks the root or an array element.
    struct Pending {
        const AtbValue* value;
        int objectIndex;
        int attribIndex;
        size_t slot;
    };

    // Offsets count from the start of the pool. For the object "o" with the member k = "v", the
    // texts go in as "" at 0, "v" at 1, "o" at 3 and "k" at 5, 7 bytes in all.
    uint32_t intern(const std::string& s)
    {
        auto it = _pooled.find(s);
        if (it != _pooled.end()) {
            return it->second;
        }
        const auto offset = static_cast<uint32_t>(_pool.size());
        _pool.insert(_pool.end(), s.begin(), s.end());
        _pool.push_back('\0');
        _pooled.emplace(s, offset);
        return offset;
    }

    // Keyed by address, not content: two equal objects at different places get two descriptors,
    // while asking again for one object returns the index it already has.
    int shapeOf(const AtbValue* object)
    {
        auto it = _shapes.find(object);
        if (it != _shapes.end()) {
            return it->second;
        }
        const int index = static_cast<int>(_shapeOrder.size());
        _shapeOrder.push_back(object);
        _shapes.emplace(object, index);
        return index;
    }

    // Fills in the record except for the offset of a child run, which build() sets once it knows
    // where the run starts.
    Node record(const Pending& p)
    {
        const AtbValue& v = *p.value;
        Node n;
        n.valueOffset = intern(v.text);
        if (p.objectIndex >= 0) { // a member
            n.objectIndex = static_cast<int16_t>(p.objectIndex);
            n.attribIndex = static_cast<int16_t>(p.attribIndex);
            // The count is a single byte, so a node can carry at most 255 children.
            n.count = static_cast<uint8_t>(v.childCount());
        } else if (v.kind == AtbValue::Kind::Scalar) {
            n.attribIndex = 0;
            // An array element has no attribute letter to give its type, so the count byte carries
            // it, and the children offset points to its name text instead.
            n.count = static_cast<uint8_t>(v.type);
            n.childrenOffset = intern(v.elementName);
        } else if (v.kind == AtbValue::Kind::Object) {
            n.objectIndex = static_cast<int16_t>(shapeOf(&v));
            n.count = static_cast<uint8_t>(v.childCount());
        } else {
            n.count = static_cast<uint8_t>(v.childCount());
        }
        return n;
    }

    static void put32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    // Going through uint16_t makes -1 come out as the bytes ff ff.
    static void put16(std::vector<uint8_t>& out, int16_t v)
    {
        out.push_back(static_cast<uint8_t>(v & 0xff));
        out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xff));
    }

    std::vector<uint8_t> build(const AtbValue& root, bool compressed)
    {
        // Slot 0 is reserved for the root before the loop starts.
        std::vector<Node> nodes(1);
        std::vector<Pending> queue{{&root, -1, -1, 0}};
        for (size_t q = 0; q < queue.size(); ++q) {
            // A copy, not a reference: the push_back below may move the queue's storage.
            const Pending p = queue[q];
            Node n = record(p);
            const AtbValue& v = *p.value;
            // An empty object that is a member never reaches shapeOf(), so it gets no descriptor
            // and its shape name is not written.
            if (v.childCount() > 0 && !(p.objectIndex < 0 && v.kind == AtbValue::Kind::Scalar)) {
                // The run starts at the next free record, in bytes from the start of the node
                // area. For the root that is 1 * 16 = 16. It has to be taken before the loop below
                // adds records.
                n.childrenOffset = static_cast<uint32_t>(nodes.size() * 16);
                const int shape = v.kind == AtbValue::Kind::Object ? shapeOf(&v) : -1;
                for (size_t i = 0; i < v.childCount(); ++i) {
                    const AtbValue* child = shape >= 0 ? &v.members[i].second : &v.elements[i];
                    // nodes.size() is the index of the record that emplace_back() creates on the
                    // next line, so the two lines must stay in this order.
                    queue.push_back({child, shape, shape >= 0 ? static_cast<int>(i) : -1, nodes.size()});
                    nodes.emplace_back();
                }
            }
            nodes[p.slot] = n;
        }

        std::vector<uint8_t> descs;
        std::vector<uint8_t> attribs;
        // Descriptors take 12 bytes and attributes 8. The third word of a descriptor is the byte
        // offset of its first attribute within the attribute area. Names are still being pooled
        // here, so the pool can't be copied out before this loop ends.
        for (const AtbValue* shape : _shapeOrder) {
            put32(descs, 0);
            put32(descs, intern(shape->shapeName));
            put32(descs, static_cast<uint32_t>(attribs.size()));
            for (const auto& member : shape->members) {
                attribs.push_back(static_cast<uint8_t>('N' + member.second.typeCode()));
                attribs.insert(attribs.end(), 3, 0);
                put32(attribs, intern(member.first));
            }
        }
        // Body order is descriptors, attributes, nodes, pool, and the header's offsets count from
        // the body's start.
        std::vector<uint8_t> body = descs;
        const auto attribOffset = static_cast<uint32_t>(body.size());
        body.insert(body.end(), attribs.begin(), attribs.end());
        const auto nodeOffset = static_cast<uint32_t>(body.size());
        for (const Node& n : nodes) {
            put16(body, n.objectIndex);
            put16(body, n.attribIndex);
            body.push_back(n.count);
            body.insert(body.end(), 3, 0);
            put32(body, n.valueOffset);
            put32(body, n.childrenOffset);
        }
        const auto poolOffset = static_cast<uint32_t>(body.size());
        body.insert(body.end(), _pool.begin(), _pool.end());

        std::vector<uint8_t> stored = body;
        if (compressed) {
            // compressBound() gives the worst-case size for the buffer; compress2() then sets
            // length to the size really used, and the buffer is cut to it.
            uLongf length = compressBound(body.size());
            stored.assign(length, 0);
            compress2(stored.data(), &length, body.data(), body.size(), Z_BEST_COMPRESSION);
            stored.resize(length);
        }
        // 64 zero bytes and six 32-bit fields put the body at byte 88. A stored size of 0 in the
        // second field marks a plain body, and the third is 0 because descriptors come first.
        std::vector<uint8_t> out(64, 0);
        put32(out, static_cast<uint32_t>(body.size()));
        put32(out, compressed ? static_cast<uint32_t>(stored.size()) : 0);
        put32(out, 0);
        put32(out, attribOffset);
        put32(out, nodeOffset);
        put32(out, poolOffset);
        out.insert(out.end(), stored.begin(), stored.end());
        return out;
    }

    std::vector<uint8_t> _pool;
    std::map<std::string, uint32_t> _pooled;
    std::map<const AtbValue*, int> _shapes;
    std::vector<const AtbValue*> _shapeOrder;
};

} // namespace fw::test
