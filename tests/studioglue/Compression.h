// zlib and gzip streams made with zlib itself, for payloads the socket
// client inflates.
#pragma once

#include <zlib.h>

#include <string>

namespace studiotest {

// windowBits 15 gives a zlib stream, 15 + 16 a gzip one.
inline std::string deflated(const std::string& text, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string zlibOf(const std::string& text)
{
    return deflated(text, 15);
}
inline std::string gzipOf(const std::string& text)
{
    return deflated(text, 15 + 16);
}

// A frame as the server sends it: the little-endian length, the payload.
inline std::string framed(const std::string& payload)
{
    const auto n = static_cast<uint32_t>(payload.size());
    std::string out{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF), static_cast<char>(n >> 16 & 0xFF),
                    static_cast<char>(n >> 24 & 0xFF)};
    return out + payload;
}

} // namespace studiotest
