// A small TMX writer for the tile-map tests and the fuzz seeds: maps,
// tilesets and layers as text, the layer data in any of the encodings the
// reader takes (one "tile" element a cell, CSV, Base64, Base64 of zlib or
// gzip streams), and TGA maps for the tile-map atlas.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fw::test {

// Selects the body that tmxData writes. Xml and Csv spell the gids as decimal text; the other
// three pass through littleEndianWords and base64Encode, with deflateBytes between them for Zlib
// and Gzip.
enum class TmxEncoding { Xml, Csv, Base64, Zlib, Gzip };

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes into the alphabet. The four
// bytes of gid 1 (01 00 00 00) become "AQAA" and then "AA==" for the byte left over.
inline std::string base64Encode(const std::string& bytes)
{
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size() because size() - 2 would wrap round for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the uint8_t casts, a byte of 0x80 or more could be sign-extended and overwrite
        // the bits of its neighbours.
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // Zero, one or two bytes are left here. With none left neither branch runs, so empty input
    // gives an empty string.
    if (i + 1 == bytes.size()) {
        const uint32_t n = uint8_t(bytes[i]) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// A zlib stream, or with `gzip` a gzip member.
inline std::string deflateBytes(const std::string& bytes, bool gzip)
{
    // Zeroing leaves the allocator fields null, which makes zlib use its own; they have to be set
    // before deflateInit2.
    z_stream stream{};
    // 15 asks for the largest window with a zlib wrapper; adding 16 switches the wrapper to gzip.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings just made, so it is taken after deflateInit2. With that
    // much room, one deflate call with Z_FINISH can end the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Drops the unused zero bytes, which would otherwise be encoded as data after the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Writes four bytes per gid, lowest first, whatever the host's byte order. Flag bits at the top
// survive: 0x80000004 becomes 04 00 00 80.
inline std::string littleEndianWords(const std::vector<uint32_t>& gids)
{
    std::string bytes;
    for (uint32_t g : gids) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>((g >> shift) & 0xFF);
        }
    }
    return bytes;
}

// The "data" element of a layer; CSV rows end in a comma but the last, as
// editors write them.
inline std::string tmxData(const std::vector<uint32_t>& gids, int width, TmxEncoding encoding)
{
    switch (encoding) {
    case TmxEncoding::Xml: {
        std::string out = "<data>";
        for (uint32_t g : gids) {
            out += "<tile gid=\"" + std::to_string(g) + "\"/>";
        }
        return out + "</data>";
    }
    case TmxEncoding::Csv: {
        std::string out = "<data encoding=\"csv\">\n";
        for (size_t i = 0; i < gids.size(); ++i) {
            out += std::to_string(gids[i]);
            if (i + 1 < gids.size()) {
                // With width 2, the gids 1, 2, 3, 4 come out as "1,2," and "3,4" on two lines. A
                // width of zero or less puts everything on one line and avoids a modulo by zero.
                out += (width > 0 && (i + 1) % static_cast<size_t>(width) == 0) ? ",\n" : ",";
            }
        }
        return out + "\n</data>";
    }
    case TmxEncoding::Base64:
        // The line breaks and indentation are part of the element's text, so a reader must skip
        // white space around the payload; the compressed forms have none.
        return "<data encoding=\"base64\">\n   " + base64Encode(littleEndianWords(gids)) + "\n</data>";
    case TmxEncoding::Zlib:
        return "<data encoding=\"base64\" compression=\"zlib\">" +
               base64Encode(deflateBytes(littleEndianWords(gids), false)) + "</data>";
    case TmxEncoding::Gzip:
        return "<data encoding=\"base64\" compression=\"gzip\">" +
               base64Encode(deflateBytes(littleEndianWords(gids), true)) + "</data>";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// The width and height are written as given and not compared with the number of gids, so a caller
// can declare a size that disagrees with the data. `extra` is raw attribute text, and nothing is
// escaped.
inline std::string tmxLayer(const std::string& name, int width, int height, const std::vector<uint32_t>& gids,
                            TmxEncoding encoding = TmxEncoding::Csv, const std::string& extra = "")
{
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\"" + (extra.empty() ? "" : " " + extra) + ">" + tmxData(gids, width, encoding) + "</layer>\n";
}

// The name follows from the first gid, as in "set1". `extra` adds attributes to the tileset tag,
// while `inner` adds child elements after the image, such as a tileoffset.
inline std::string tmxTileset(int firstGid, int tileWidth, int tileHeight, const std::string& image, int imageWidth,
                              int imageHeight, const std::string& extra = "", const std::string& inner = "")
{
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"set" + std::to_string(firstGid) +
           "\" tilewidth=\"" + std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\"" +
           (extra.empty() ? "" : " " + extra) + "><image source=\"" + image + "\" width=\"" +
           std::to_string(imageWidth) + "\" height=\"" + std::to_string(imageHeight) + "\"/>" + inner + "</tileset>\n";
}

inline std::string tmxProperty(const std::string& name, const std::string& value)
{
    return "<property name=\"" + name + "\" value=\"" + value + "\"/>";
}

// The body goes in verbatim, so the caller decides the order of tilesets and layers.
inline std::string tmxMap(const std::string& orientation, int width, int height, int tileWidth, int tileHeight,
                          const std::string& body, const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\"" +
           (extra.empty() ? "" : " " + extra) + ">\n" + body + "</map>\n";
}

// An uncompressed TGA of `depth` bits (24 or 32) whose rows are given
// bottom first, as TGA stores them by default; pixels are (r, g, b[, a]).
inline std::string tgaImage(int width, int height, int depth, const std::vector<std::vector<uint8_t>>& pixels)
{
    // The zeros left in the header mean no image ID, no colour map and a bottom-left origin.
    std::string out(18, '\0');
    // Type 2 is uncompressed true colour.
    out[2] = 2;
    // Sizes are 16-bit, low byte first: a width of 300 is stored as 0x2C, 0x01.
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>(height >> 8);
    out[16] = static_cast<char>(depth);
    for (const std::vector<uint8_t>& p : pixels) {
        // TGA stores blue first, so the (r, g, b) input is reversed. Each pixel needs at least
        // three components.
        out += static_cast<char>(p[2]);
        out += static_cast<char>(p[1]);
        out += static_cast<char>(p[0]);
        if (depth == 32) {
            out += static_cast<char>(p.size() > 3 ? p[3] : 255);
        }
    }
    return out;
}

} // namespace fw::test
