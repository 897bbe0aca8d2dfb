/*
 * Packs bytes into a FastLZ stream and unpacks them again. A stream is a series of instructions,
 * each a control byte followed by either literal bytes or a back reference into the output
 * produced so far. compress finds repeats through a hash table and emits them with Writer, in
 * level 1 form only; decompress reads levels 1 and 2. Both return the number of bytes written, or
 * -1 on failure, when the output may already be partly filled.
 */
#include "navmesh/FastLZ.h"

#include <cstring>
#include <limits>
#include <vector>

namespace fw::fastlz {
namespace {

// A level-1 reference: lengths 3 to 264, distances 1 to 8192.
constexpr size_t kMinMatch = 3;
// The extra length byte holds length - 9, so the limit is 255 + 9.
constexpr size_t kMaxMatch = 264;
// Distance - 1 is stored in 13 bits: five in the control byte and eight in the last byte.
constexpr size_t kMaxDistance = 8192;
// Level 2's far references start past the near ones.
constexpr size_t kFarBase = 8192;
// Run - 1 must stay below 32, because a control byte of 32 or more means a reference.
constexpr size_t kMaxLiteralRun = 32;
constexpr int kHashBits = 13;

// Reads three bytes, so the caller must have that many left. The top 13 bits of the product index
// the table.
uint32_t hashOf(const uint8_t* p)
{
    const uint32_t v =
        static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Appends instructions to a caller-owned buffer. Each one is checked for room before its first
// byte, so _size never passes _capacity.
class Writer {
public:
    Writer(uint8_t* out, size_t capacity) : _out(out), _capacity(capacity) {}

    bool literals(const uint8_t* from, size_t count)
    {
        while (count > 0) {
            // 70 bytes go out as runs of 32, 32 and 6 with control bytes 31, 31 and 5.
            const size_t run = count < kMaxLiteralRun ? count : kMaxLiteralRun;
            if (!room(run + 1)) {
                return false;
            }
            _out[_size++] = static_cast<uint8_t>(run - 1);
            std::memcpy(_out + _size, from, run);
            _size += run;
            from += run;
            count -= run;
        }
        return true;
    }

    // length 3..264, distance 1..8192.
    bool match(size_t length, size_t distance)
    {
        const size_t offset = distance - 1;
        // Lengths 3 to 8 give codes 1 to 6, never 0, which would read as a literal run. Length 5
        // at distance 300 has offset 299 and code 3, so the bytes are 97 and 43.
        const size_t code = length - 2;
        if (code < 7) {
            if (!room(2)) {
                return false;
            }
            _out[_size++] = static_cast<uint8_t>(code << 5 | offset >> 8);
        } else {
            if (!room(3)) {
                return false;
            }
            _out[_size++] = static_cast<uint8_t>(7u << 5 | offset >> 8);
            _out[_size++] = static_cast<uint8_t>(length - 9);
        }
        _out[_size++] = static_cast<uint8_t>(offset & 0xff);
        return true;
    }

    size_t size() const { return _size; }

private:
    // Subtracting rather than adding n to _size keeps the test from overflowing.
    bool room(size_t n) const { return n <= _capacity - _size; }

    uint8_t* _out;
    size_t _capacity;
    size_t _size = 0;
};

} // namespace

// The worst case is all literals, with one control byte per started 32: 100 bytes need 104. A
// reference saves at least one byte, which pays for the additional run it may cause.
size_t maxCompressedSize(size_t size)
{
    return size + (size + kMaxLiteralRun - 1) / kMaxLiteralRun;
}

int compress(const uint8_t* input, size_t size, uint8_t* output, size_t capacity)
{
    // Halving the limit leaves room for the control bytes, so the result still fits an int.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) {
        return -1;
    }
    Writer writer(output, capacity);
    // Positions + 1 of the last three-byte sequence seen per hash; 0 = none.
    // Tiles are written at load and by tools, never in a frame.
    std::vector<size_t> table(size_t{1} << kHashBits, 0);
    size_t pending = 0; // start of the literals not yet written
    size_t at = 0;
    while (size >= kMinMatch && at + kMinMatch <= size) {
        const uint32_t h = hashOf(input + at);
        const size_t candidate = table[h];
        // Replaced whether or not a match follows, so the table points at the latest occurrence,
        // which has the shortest distance.
        table[h] = at + 1;
        if (candidate != 0) {
            const size_t ref = candidate - 1;
            const size_t distance = at - ref;
            // Different sequences can share a hash, so the bytes themselves are compared.
            if (distance <= kMaxDistance && std::memcmp(input + ref, input + at, kMinMatch) == 0) {
                size_t length = kMinMatch;
                // The reference may run past at into the match itself; a run of one repeated byte
                // matches at distance 1.
                while (at + length < size && input[ref + length] == input[at + length]) {
                    ++length;
                }
                // Pending literals go first, since the decoder rebuilds the output in order.
                if (!writer.literals(input + pending, at - pending)) {
                    return -1;
                }
                // A long match goes out in pieces of at most 264, none under 3.
                size_t left = length;
                while (left > 0) {
                    size_t piece = left < kMaxMatch ? left : kMaxMatch;
                    if (left - piece > 0 && left - piece < kMinMatch) {
                        // For 265 bytes a piece of 264 would leave 1, so the pieces are 262 and 3.
                        // All share one distance, as source and target advance together.
                        piece = left - kMinMatch;
                    }
                    if (!writer.match(piece, distance)) {
                        return -1;
                    }
                    left -= piece;
                }
                // Keep the table fresh inside the match for the next ones.
                for (size_t p = at + 1; p < at + length && p + kMinMatch <= size; ++p) {
                    table[hashOf(input + p)] = p + 1;
                }
                at += length;
                pending = at;
                continue;
            }
        }
        ++at;
    }
    // Writes what follows the last match, including tails too short to hash.
    if (!writer.literals(input + pending, size - pending)) {
        return -1;
    }
    return static_cast<int>(writer.size());
}

int decompress(const uint8_t* input, size_t size, uint8_t* output, size_t capacity)
{
    if (size == 0) {
        return 0;
    }
    // Keeps the returned count within an int.
    if (capacity > static_cast<size_t>(std::numeric_limits<int>::max())) {
        capacity = static_cast<size_t>(std::numeric_limits<int>::max());
    }
    // The top three bits of the first byte carry the level. Output of compress starts with a
    // literal run, whose control byte is below 32, and so reads as level 1.
    const int level = (input[0] >> 5) + 1;
    if (level != 1 && level != 2) {
        return -1;
    }
    size_t ip = 0;
    size_t op = 0;
    // With the level bits masked off, the first instruction is always a literal run.
    unsigned ctrl = input[ip++] & 31u;
    for (;;) {
        if (ctrl >= 32) {
            // The top three bits, 1 to 7, become 0 to 6; 6 means that more length follows. The
            // minimum of 3 is added further down.
            size_t length = (ctrl >> 5) - 1;
            const size_t high = (ctrl & 31u) << 8;
            size_t distance = 0;
            if (level == 1) {
                if (length == 6) {
                    if (ip >= size) {
                        return -1;
                    }
                    length += input[ip++];
                }
                if (ip >= size) {
                    return -1;
                }
                distance = high + input[ip++] + 1;
            } else {
                if (length == 6) {
                    uint8_t code = 0;
                    // Level 2 lengths are open-ended: bytes are added up to and including the
                    // first that is not 255.
                    do {
                        if (ip >= size) {
                            return -1;
                        }
                        code = input[ip++];
                        length += code;
                    } while (code == 255);
                }
                if (ip >= size) {
                    return -1;
                }
                const uint8_t code = input[ip++];
                distance = high + code + 1;
                // All 13 offset bits set marks a far reference, with two more bytes, high byte
                // first. Near distances thus end at 8191 and far ones cover 8192 to 73727.
                if (code == 255 && high == (31u << 8)) {
                    if (size - ip < 2) {
                        return -1;
                    }
                    distance = kFarBase + (static_cast<size_t>(input[ip]) << 8 | input[ip + 1]);
                    ip += 2;
                }
            }
            length += 3;
            // Checked before copying: the source must not start before the output, nor the copy
            // run past its end.
            if (distance > op || length > capacity - op) {
                return -1;
            }
            // Byte by byte: a reference may overlap the bytes it writes.
            const uint8_t* ref = output + op - distance;
            // Distance 1 with length 5 repeats the last byte five times, each step reading what
            // the previous one wrote.
            for (size_t i = 0; i < length; ++i) {
                output[op + i] = ref[i];
            }
            op += length;
        } else {
            const size_t run = ctrl + 1;
            if (run > size - ip || run > capacity - op) {
                return -1;
            }
            std::memcpy(output + op, input + ip, run);
            ip += run;
            op += run;
        }
        // Input may end only between instructions; one cut short has already returned -1.
        if (ip >= size) {
            break;
        }
        ctrl = input[ip++];
    }
    return static_cast<int>(op);
}

} // namespace fw::fastlz
