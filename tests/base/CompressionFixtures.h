// Compressed fixtures made by code for the compression tests and fuzz seeds:
// gzip and zlib streams and FWZ containers, plain or encrypted.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "base/ZipUtils.h"

namespace fw::test {

// Deflates data; windowBits 15 gives a zlib stream, 31 a gzip stream.
inline std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& data, int windowBits)
{
    z_stream s;
    std::memset(&s, 0, sizeof(s));
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Bytes that compress somewhat but not to nothing.
inline std::vector<uint8_t> patternBytes(size_t n)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = static_cast<uint8_t>((i % 7 == 0) ? (x & 0xFF) : 'a' + (i % 23));
    }
    return v;
}

inline void putBigEndian16(std::vector<uint8_t>& v, size_t at, uint16_t x)
{
    v[at] = static_cast<uint8_t>(x >> 8);
    v[at + 1] = static_cast<uint8_t>(x);
}

inline void putBigEndian32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i) {
        v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (24 - 8 * i));
    }
}

// A plain FWZ! container of data; declaredLength overrides the header's length.
inline std::vector<uint8_t> makeFWZ(const std::vector<uint8_t>& data, uint16_t version = 2, uint16_t type = 0,
                                    int64_t declaredLength = -1)
{
    std::vector<uint8_t> body = deflateBytes(data, 15);
    std::vector<uint8_t> out(16, 0);
    out[0] = 'C';
    out[1] = 'C';
    out[2] = 'Z';
    out[3] = '!';
    putBigEndian16(out, 4, type);
    putBigEndian16(out, 6, version);
    putBigEndian32(out, 12, static_cast<uint32_t>(declaredLength < 0 ? int64_t(data.size()) : declaredLength));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Turns a plain container into an FWZp one with the key currently set.
inline std::vector<uint8_t> encryptFWZ(std::vector<uint8_t> fwz, uint16_t version = 0)
{
    fwz[3] = 'p';
    putBigEndian16(fwz, 6, version);
    const size_t words = (fwz.size() - 12) / 4;
    std::vector<uint32_t> w(words);
    std::memcpy(w.data(), fwz.data() + 12, words * 4);
    fw::ZipUtils::decryptCczWords(w.data(), static_cast<ssize_t>(words));
    std::memcpy(fwz.data() + 12, w.data(), words * 4);
    return fwz;
}

} // namespace fw::test
