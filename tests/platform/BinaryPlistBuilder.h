// Builds binary property lists ("bplist00") object by object, so tests and
// fuzz seeds can make well-formed and deliberately broken ones in code.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fwtest {

// Collects encoded objects in a list and turns them into one binary property list. Each add method
// appends an object and returns its position, which containers then take as a reference and build
// takes as the top object. Containers keep their references as plain numbers until build, which
// knows their width and writes header, objects, offset table and trailer in that order. References
// are not checked, so a list may point to a later object, to itself or to nothing.
class BinaryPlistBuilder {
public:
    // Each add returns the new object's index, usable as a reference.
    int addBool(bool v) { return addRaw(std::string(1, v ? '\x09' : '\x08')); }
    int addNull() { return addRaw(std::string(1, '\x00')); }
    // width is 1, 2, 4, 8 or 16 bytes.
    int addInt(int64_t v, int width = 8)
    {
        // The marker's low four bits hold the power of two of the width, so 4 bytes give 2 and the
        // marker 0x12.
        int exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : width == 8 ? 3 : 4;
        std::string bytes(1, static_cast<char>(0x10 | exponent));
        for (int i = width - 1; i >= 0; --i) {
            // A shift by 64 bits or more is undefined, so the upper half of a 16-byte integer is
            // filled from the sign instead.
            bytes.push_back(i >= 8 ? (v < 0 ? '\xff' : '\x00')
                                   : static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff));
        }
        return addRaw(bytes);
    }
    // A 16-byte integer given as its high and low 8 bytes.
    int addInt128(uint64_t high, uint64_t low) { return addRaw("\x14" + bigEndian(high, 8) + bigEndian(low, 8)); }
    int addFloat(float v)
    {
        uint32_t bits;
        static_assert(sizeof bits == sizeof v, "float is 32 bits");
        __builtin_memcpy(&bits, &v, sizeof v);
        return addRaw(std::string(1, '\x22') + bigEndian(bits, 4));
    }
    int addDouble(double v)
    {
        uint64_t bits;
        __builtin_memcpy(&bits, &v, sizeof v);
        return addRaw(std::string(1, '\x23') + bigEndian(bits, 8));
    }
    int addDate(double secondsSince2001)
    {
        int i = addDouble(secondsSince2001);
        // A date has the same eight payload bytes as a double, so only the marker is replaced.
        _objects[i].bytes[0] = '\x33';
        return i;
    }
    int addData(const std::string& bytes) { return addRaw(marker(0x40, bytes.size()) + bytes); }
    int addAscii(const std::string& text) { return addRaw(marker(0x50, text.size()) + text); }
    int addUtf16(const std::u16string& text)
    {
        // The count is in 16-bit units, not bytes, so a surrogate pair counts as two.
        std::string bytes = marker(0x60, text.size());
        for (char16_t c : text) {
            bytes += bigEndian(c, 2);
        }
        return addRaw(bytes);
    }
    int addArray(const std::vector<int>& refs) { return addContainer(0xa0, refs.size(), refs); }
    int addDict(const std::vector<std::pair<int, int>>& entries)
    {
        // All keys come before all values: entries {1,2} and {3,4} are stored as 1, 3, 2, 4, while
        // the marker counts two entries.
        std::vector<int> refs;
        for (const auto& e : entries) {
            refs.push_back(e.first);
        }
        for (const auto& e : entries) {
            refs.push_back(e.second);
        }
        return addContainer(0xd0, entries.size(), refs);
    }
    // Any bytes as an object, for broken lists.
    int addRaw(const std::string& bytes)
    {
        _objects.push_back({bytes, {}});
        return static_cast<int>(_objects.size()) - 1;
    }

    std::string build(int top, int refSize = 1, int offsetSize = 2) const
    {
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        for (const auto& o : _objects) {
            // Offsets count from the start of the output, so the first object is at 8, just after
            // the header.
            offsets.push_back(out.size());
            out += o.bytes;
            for (int r : o.refs) {
                out += bigEndian(static_cast<uint64_t>(r), refSize);
            }
        }
        uint64_t tableOffset = out.size();
        for (uint64_t off : offsets) {
            out += bigEndian(off, offsetSize);
        }
        // The trailer is 32 bytes: six zeros, two width bytes and three 8-byte numbers. A lone
        // bool with default widths puts the table at 9 and makes 43 bytes in all.
        out += std::string(6, '\0');
        out.push_back(static_cast<char>(offsetSize));
        out.push_back(static_cast<char>(refSize));
        out += bigEndian(_objects.size(), 8);
        out += bigEndian(static_cast<uint64_t>(top), 8);
        out += bigEndian(tableOffset, 8);
        return out;
    }

private:
    struct Object {
        std::string bytes;
        std::vector<int> refs;
    };

    // Keeps just the low bytes when the value is wider than the width, which must not exceed 8.
    static std::string bigEndian(uint64_t v, int width)
    {
        std::string out;
        for (int i = width - 1; i >= 0; --i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        }
        return out;
    }

    // Counts below 15 fit in the marker, so 3 ASCII characters give 0x53. From 15 on, the low bits
    // are all set and an 8-byte integer object carries the count.
    static std::string marker(int type, size_t count)
    {
        if (count < 15) {
            return std::string(1, static_cast<char>(type | static_cast<int>(count)));
        }
        return std::string(1, static_cast<char>(type | 0x0f)) + "\x13" + bigEndian(count, 8);
    }

    int addContainer(int type, size_t count, const std::vector<int>& refs)
    {
        _objects.push_back({marker(type, count), refs});
        return static_cast<int>(_objects.size()) - 1;
    }

    std::vector<Object> _objects;
};

} // namespace fwtest
