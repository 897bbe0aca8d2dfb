// Image files made by code for the image tests, the fuzz seeds and the
// benchmarks: PNG, JPEG and WebP through their libraries' encoders, TIFF and
// the texture containers (PVR, PKM, DDS, KTX, TGA) laid out byte by byte.
#pragma once

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fw::test {

using Bytes = std::vector<uint8_t>;

// Turns pixels, blocks or payloads into byte vectors laid out as image files. The library encoders
// gather codec output into a vector; the hand-laid formats start from a zero-filled header, write
// fields at fixed offsets and append the payload. The put functions overwrite bytes that must
// already exist, while append grows the vector, so a header is sized before its fields are set.
// The wrappers take finished bytes and return new ones, so they chain onto an encoder's result.
// Several header fields are stored as passed, without comparison to the payload, so a caller can
// describe a file that contradicts itself.
inline void putLE16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Lowest byte first: 0x04030201 is stored as 01 02 03 04. The four bytes from at must already be
// inside the vector, since indexing does not grow it.
inline void putLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

// Keeps only the low 16 bits of v, so a larger value is cut without notice.
inline void putBE16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

inline void putBE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (24 - 8 * i));
    }
}

inline void append(Bytes& to, const Bytes& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// ------------------------------------------------------------- PNG

struct PngOptions {
    // Left empty, no PLTE chunk is written.
    std::vector<png_color> palette;
    Bytes trns; // palette alpha, or for grey/RGB the transparent sample
    bool interlaced = false;
};

// libpng's write callback. It runs many times per file with small pieces, so it appends to the
// vector registered as the io pointer instead of replacing its contents.
inline void pngAppend(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Samples are packed rows as libpng expects them for the colour type and
// depth (16-bit samples big-endian).
inline Bytes encodePng(int width, int height, int colorType, int bitDepth, const Bytes& rows,
                       const PngOptions& options = {})
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was given, so libpng reports a failure by jumping back to this point. The
    // caller then gets an empty vector, not a partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Has to come before png_write_info, which already sends the signature and the first chunks
    // through the callback.
    png_set_write_fn(png, &out, pngAppend, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (!options.palette.empty()) {
        png_set_PLTE(png, info, options.palette.data(), int(options.palette.size()));
    }
    if (!options.trns.empty()) {
        // The same bytes mean two things: for a palette image, one alpha per palette entry;
        // otherwise, one colour that counts as transparent.
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, options.trns.data(), int(options.trns.size()), nullptr);
        } else {
            png_color_16 colour{};
            // Grey and red both take the first byte, because libpng reads only the members that
            // fit the colour type. For RGB, {10, 20, 30} marks red 10, green 20, blue 30; missing
            // green or blue count as 0. Each sample comes from one byte, so the key cannot exceed
            // 255 even at 16 bits.
            colour.gray = options.trns[0];
            colour.red = options.trns[0];
            colour.green = options.trns.size() > 1 ? options.trns[1] : 0;
            colour.blue = options.trns.size() > 2 ? options.trns[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    // The packed row length follows from the header set above: 2 RGB pixels at 8 bits take 6
    // bytes, 9 grey pixels at 1 bit take 2. The rows argument must hold height times this many
    // bytes.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> pointers(height);
    for (int y = 0; y < height; ++y) {
        pointers[y] = const_cast<png_bytep>(rows.data() + y * rowBytes);
    }
    // Takes the whole image at once so that libpng can run the seven Adam7 passes itself when
    // interlacing is on.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ------------------------------------------------------------- JPEG

inline Bytes encodeJpeg(int width, int height, int components, const Bytes& samples, int quality = 95)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Must be set before jpeg_create_compress, which already reports errors through it. The
    // standard handler ends the process on a fatal error, so a bad argument does not come back as
    // an empty result.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the memory itself and enlarges it as
    // needed; ownership passes to this function, hence the free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space to choose the file's colour space and tables, so it follows that
    // assignment. It also resets the quality, so jpeg_set_quality comes after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are tightly packed, width * components bytes apart. jpeg_write_scanlines advances
        // next_scanline, which is what ends the loop.
        JSAMPROW row = const_cast<unsigned char*>(samples.data() + cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last bytes and settles buffer and size, so neither may be read before this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// ------------------------------------------------------------- WebP

inline Bytes encodeWebpLossless(int width, int height, bool alpha, const Bytes& samples)
{
    uint8_t* output = nullptr;
    // The last step of a row is 4 or 3 bytes per pixel, so samples must match the alpha flag. On
    // failure the encoder returns 0 and the result is empty. These simple calls may alter the
    // colour beneath fully transparent pixels, so only pixels with non-zero alpha are sure to
    // round-trip exactly.
    size_t size = alpha ? WebPEncodeLosslessRGBA(samples.data(), width, height, width * 4, &output)
                        : WebPEncodeLosslessRGB(samples.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

// ------------------------------------------------------------- TIFF

// A little-endian, uncompressed, single-strip RGBA TIFF (unassociated alpha).
inline Bytes encodeTiffRgba(int width, int height, const Bytes& rgba)
{
    const uint32_t pixelBytes = uint32_t(width) * height * 4;
    // Must equal the number of entry calls below, because the offsets of everything after the
    // directory are derived from it.
    const uint16_t entries = 11;
    const uint32_t ifd = 8;
    // 8 + 2 + 11 * 12 + 4 = 146, just past the directory and its next-directory offset. The pixels
    // follow at 154, after four 16-bit values.
    const uint32_t extra = ifd + 2 + entries * 12 + 4; // bits-per-sample values
    const uint32_t pixels = extra + 8;
    Bytes b(pixels + pixelBytes, 0);
    b[0] = 'I';
    b[1] = 'I';
    putLE16(b, 2, 42);
    putLE32(b, 4, ifd);
    putLE16(b, ifd, entries);
    size_t at = ifd + 2;
    // Writes one 12-byte directory entry and moves at to the next. The calls below must stay in
    // ascending tag order, as TIFF requires.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        putLE16(b, at, tag);
        putLE16(b, at + 2, type);
        putLE32(b, at + 4, count);
        // Type 3 is a 16-bit value, and a single one sits directly in the value field. Four of
        // them need 8 bytes and do not fit in 4, so BitsPerSample stores the offset extra instead.
        if (type == 3 && count == 1) {
            putLE16(b, at + 8, value);
        } else {
            putLE32(b, at + 8, value);
        }
        at += 12;
    };
    entry(256, 4, 1, width);      // ImageWidth
    entry(257, 4, 1, height);     // ImageLength
    entry(258, 3, 4, extra);      // BitsPerSample 8,8,8,8
    entry(259, 3, 1, 1);          // Compression none
    entry(262, 3, 1, 2);          // Photometric RGB
    entry(273, 4, 1, pixels);     // StripOffsets
    entry(277, 3, 1, 4);          // SamplesPerPixel
    entry(278, 4, 1, height);     // RowsPerStrip
    entry(279, 4, 1, pixelBytes); // StripByteCounts
    entry(284, 3, 1, 1);          // PlanarConfig contiguous
    entry(338, 3, 1, 2);          // ExtraSamples: unassociated alpha
    putLE32(b, at, 0);            // no next IFD
    for (int i = 0; i < 4; ++i) {
        putLE16(b, extra + 2 * i, 8);
    }
    // Reads width * height * 4 bytes, so rgba must hold at least that many.
    std::memcpy(b.data() + pixels, rgba.data(), pixelBytes);
    return b;
}

// ------------------------------------------------------------- containers

inline Bytes gzipWrap(const Bytes& in)
{
    z_stream s{};
    // 15 selects the largest window and the added 16 asks zlib for a gzip header and trailer
    // instead of its own.
    deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets the single deflate call with Z_FINISH complete the stream; the
    // vector is cut to the real length afterwards.
    Bytes out(deflateBound(&s, in.size()) + 32);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The plain FWZ container: "CCZ!", compression 0, version 2, the length
// big-endian at 12, then a zlib stream.
inline Bytes fwzWrap(const Bytes& in)
{
    uLongf size = compressBound(in.size());
    Bytes out(16 + size, 0);
    // On entry size is the room available, on return the bytes used, which is why the vector is
    // resized after the call.
    compress(out.data() + 16, &size, in.data(), in.size());
    out.resize(16 + size);
    std::memcpy(out.data(), "CCZ!", 4);
    putBE16(out, 4, 0);
    putBE16(out, 6, 2);
    // The length of the data before compression, not of the zlib stream. Bytes 8 to 11 stay zero.
    putBE32(out, 12, uint32_t(in.size()));
    return out;
}

// ------------------------------------------------------------- PVR

inline Bytes pvr2(uint32_t width, uint32_t height, uint32_t pixelType, uint32_t dataLength, const Bytes& payload)
{
    Bytes b(52, 0);
    putLE32(b, 0, 52);
    putLE32(b, 4, height);
    putLE32(b, 8, width);
    putLE32(b, 16, pixelType);
    // Taken from the caller and not from payload.size(), so a file can claim more or less data
    // than it carries.
    putLE32(b, 20, dataLength);
    std::memcpy(b.data() + 44, "PVR!", 4);
    putLE32(b, 48, 1);
    append(b, payload);
    return b;
}

// Written low word first by pvr3, this gives the channel letters r, g, b, a and then four bytes of
// 8, the bits per channel.
constexpr uint64_t kPvr3RGBA8888 = 0x0808080861626772ULL;

inline Bytes pvr3(uint32_t flags, uint64_t pixelFormat, uint32_t width, uint32_t height, uint32_t mipmaps,
                  const Bytes& metadata, const Bytes& payload)
{
    Bytes b(52, 0);
    // Stored little-endian, this reads as the bytes 'P', 'V', 'R', 3.
    putLE32(b, 0, 0x03525650);
    putLE32(b, 4, flags);
    putLE32(b, 8, uint32_t(pixelFormat));
    putLE32(b, 12, uint32_t(pixelFormat >> 32));
    putLE32(b, 24, height);
    putLE32(b, 28, width);
    putLE32(b, 32, 1);
    putLE32(b, 36, 1);
    putLE32(b, 40, 1);
    putLE32(b, 44, mipmaps);
    // Lets a reader find the payload at 52 plus this size; with empty metadata it starts right
    // after the header.
    putLE32(b, 48, uint32_t(metadata.size()));
    append(b, metadata);
    append(b, payload);
    return b;
}

// ------------------------------------------------------------- PKM, DDS, KTX

inline Bytes pkmHeader(uint32_t encodedWidth, uint32_t encodedHeight, uint32_t width, uint32_t height,
                       uint32_t format = 0)
{
    // Only the header is returned, so the caller appends the blocks. The encoded and the real size
    // are separate arguments, and can differ when an image is padded to whole blocks, such as 16
    // for a width of 13.
    Bytes b(16, 0);
    std::memcpy(b.data(), "PKM 10", 6);
    putBE16(b, 6, format);
    putBE16(b, 8, encodedWidth);
    putBE16(b, 10, encodedHeight);
    putBE16(b, 12, width);
    putBE16(b, 14, height);
    return b;
}

// The 128 bytes are the four-byte tag plus the 124-byte header whose size is stored at 4. fourCC
// must point to at least four characters, since exactly four are copied.
inline Bytes dds(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCC, const Bytes& blocks)
{
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    putLE32(b, 4, 124);
    putLE32(b, 12, height);
    putLE32(b, 16, width);
    putLE32(b, 28, mipmaps);
    std::memcpy(b.data() + 84, fourCC, 4);
    append(b, blocks);
    return b;
}

// Levels are given without their size words; each gets one in front.
inline Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, const std::vector<Bytes>& levels,
                 const Bytes& keyValue = {})
{
    static const uint8_t kId[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes b(64, 0);
    std::memcpy(b.data(), kId, 12);
    // The byte-order mark: a reader that sees 01 02 03 04 knows the other fields are
    // little-endian.
    putLE32(b, 12, 0x04030201);
    putLE32(b, 28, internalFormat);
    putLE32(b, 36, width);
    putLE32(b, 40, height);
    putLE32(b, 52, 1);
    putLE32(b, 56, uint32_t(levels.size()));
    putLE32(b, 60, uint32_t(keyValue.size()));
    append(b, keyValue);
    for (const Bytes& level : levels) {
        // No padding is added, so a level whose length is not a multiple of 4 leaves the next size
        // word unaligned.
        Bytes size(4, 0);
        putLE32(size, 0, uint32_t(level.size()));
        append(b, size);
        append(b, level);
    }
    return b;
}

// ------------------------------------------------------------- TGA

inline Bytes tga(uint8_t type, int16_t width, int16_t height, uint8_t depth, uint8_t descriptor, const Bytes& pixelData)
{
    Bytes b(18, 0);
    b[2] = type;
    // The size is signed so that negative values can be written too: -1 is stored as FF FF.
    putLE16(b, 12, uint16_t(width));
    putLE16(b, 14, uint16_t(height));
    b[16] = depth;
    b[17] = descriptor;
    append(b, pixelData);
    return b;
}

// The TGA 2.0 footer: the extension area's offset, no developer directory,
// the signature.
inline Bytes tgaFooter(uint32_t extensionOffset)
{
    Bytes f(8, 0);
    putLE32(f, 0, extensionOffset);
    const char signature[] = "TRUEVISION-XFILE.";
    // sizeof counts the terminating zero, which belongs to the signature: 17 characters plus the
    // zero make 18, and the footer 26 bytes.
    f.insert(f.end(), signature, signature + sizeof(signature));
    return f;
}

// The TGA followed by a 495-byte extension area of the given attributes type
// and the footer that points at it.
inline Bytes tgaWithExtension(Bytes file, uint8_t attributesType)
{
    // Taken before anything is appended, so it is where the extension area will start. A 21-byte
    // file gives offset 21 and a total of 21 + 495 + 26 = 542 bytes.
    const uint32_t offset = uint32_t(file.size());
    Bytes area(495, 0);
    putLE16(area, 0, 495);
    area[494] = attributesType;
    append(file, area);
    append(file, tgaFooter(offset));
    return file;
}

// ------------------------------------------------------------- pixels

// A deterministic RGBA test pattern with varied alpha.
inline Bytes rgbaPattern(int width, int height)
{
    Bytes p(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* q = &p[(size_t(y) * width + x) * 4];
            // Values wrap at 256, so a large image repeats but stays the same on each run.
            q[0] = uint8_t(x * 37 + y * 11);
            q[1] = uint8_t(x * 5 + y * 73);
            q[2] = uint8_t(255 - x * 13);
            // Pixel 0 has alpha 0. As 29 is odd, 256 consecutive pixels get 256 different alphas;
            // in a 4-wide image, pixel (1, 2) is number 9 and gets 261 - 256 = 5.
            q[3] = uint8_t((x + y * width) * 29);
        }
    }
    return p;
}

} // namespace fw::test
