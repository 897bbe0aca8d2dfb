// Writes the binary skeleton form for tests and fuzz seeds: big-endian
// floats, varints of seven bits a byte, strings with their length plus one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sinew::test {

// Gathers bytes in one public vector, which the chained methods grow in the order they are called.
// Each method returns the writer itself, and the wider ones come down to byte() or, for string
// characters, a direct insert. Nothing marks a field's start or type, so the calls must follow the
// exact order in which a reader takes the fields.
class SkeletonBinaryWriter {
public:
    std::vector<unsigned char> bytes;

    SkeletonBinaryWriter& byte(int value)
    {
        bytes.push_back(static_cast<unsigned char>(value));
        return *this;
    }
    SkeletonBinaryWriter& boolean(bool value) { return byte(value ? 1 : 0); }
    SkeletonBinaryWriter& varint(uint32_t value)
    {
        // Low seven bits go first, with the top bit set while more follow: 300 becomes AC 02.
        while (value >= 0x80) {
            byte(static_cast<int>(value & 0x7F) | 0x80);
            value >>= 7;
        }
        return byte(static_cast<int>(value));
    }
    SkeletonBinaryWriter& signedVarint(int value)
    {
        // Folds the sign into bit 0 so that small negatives stay short: -1 becomes 1, 1 becomes 2,
        // -2 becomes 3.
        return varint((static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31));
    }
    SkeletonBinaryWriter& real(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 24; shift >= 0; shift -= 8) {
            byte(static_cast<int>(bits >> shift & 0xFF));
        }
        return *this;
    }
    SkeletonBinaryWriter& reals(std::initializer_list<float> values)
    {
        for (float v : values) {
            real(v);
        }
        return *this;
    }
    SkeletonBinaryWriter& string(const char* text)
    {
        if (!text) {
            return varint(0);
        }
        // The added one keeps an empty string (1) apart from a null one (0).
        varint(static_cast<uint32_t>(std::strlen(text)) + 1);
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        return *this;
    }
    SkeletonBinaryWriter& color(int r, int g, int b, int a) { return byte(r).byte(g).byte(b).byte(a); }

    // One bone: name, parent (not for the first), the transform, inherits.
    SkeletonBinaryWriter& bone(const char* name, int parent, float x, float rotation, float length)
    {
        string(name);
        // A negative parent writes nothing at all, not a zero.
        if (parent >= 0) {
            varint(static_cast<uint32_t>(parent));
        }
        return reals({rotation, x, 0, 1, 1, 0, 0, length}).boolean(true).boolean(true);
    }
};

} // namespace sinew::test
