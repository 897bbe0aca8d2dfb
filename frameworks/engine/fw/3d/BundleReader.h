// A cursor over the bytes of a binary model bundle. Every read is checked
// against the bytes left; the reader never owns the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace fw {

class BundleReader : public Ref {
public:
    BundleReader() = default;
    ~BundleReader() override = default;

    void init(const char* bytes, int64_t length);

    // Copies up to `count` elements of `size` bytes and returns the number
    // of elements touched: `count` when all of them were there, else the
    // whole ones left plus one for a trailing partial element (whose bytes
    // are copied too). 0 with no bytes or at the end.
    size_t read(void* dest, size_t size, size_t count);
    // Origin 0: from the start, 1: from the position, 2: from the end. A
    // position before the start or past the end is refused and the
    // position stays where it was.
    bool seek(int64_t offset, int origin);
    // A u32 length, then that many bytes. A length of 0, or one larger than
    // the bytes left, gives "" with the length consumed.
    std::string readString();
    // 16 floats, column-major.
    bool readMatrix(float* matrix);

    // All `count` elements or nothing: unlike `read`, a trailing partial
    // element is no success, and the position stays on failure.
    bool readExact(void* dest, size_t size, size_t count);

    template <typename T>
    bool read(T* value)
    {
        return readExact(value, sizeof(T), 1);
    }

    // A u32 count that a bundle may leave out; 1 when it cannot be read.
    uint32_t readCountOrOne()
    {
        uint32_t count = 1;
        return read(&count) ? count : 1;
    }

    int64_t tell() const { return _position; }
    int64_t length() const { return _length; }
    int64_t remaining() const { return _position < _length ? _length - _position : 0; }
    // Whether `count` records of at least `minBytes` each can still follow.
    bool canHold(uint64_t count, uint64_t minBytes) const
    {
        return minBytes == 0 || count <= static_cast<uint64_t>(remaining()) / minBytes;
    }

private:
    int64_t _position = 0;
    int64_t _length = 0;
    const char* _buffer = nullptr;
};

} // namespace fw
