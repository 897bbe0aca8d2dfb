// Saving an image as PNG (libpng) or JPEG (libjpeg). The file is encoded in
// memory and then replaces the target in one rename, so a reader never sees
// a half-written image.
#include "platform/Image.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "plat/AtomicFile.h"
#include "platform/JpegErrorUnwind.h"

namespace fw {

namespace {
// A growable malloc'ed buffer that libpng's write callback fills; growth
// failures are reported through png_error, never by an exception crossing C.
struct PngOutput {
    unsigned char* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

void pngWriteCallback(png_structp png, png_bytep bytes, png_size_t length)
{
    PngOutput* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (out->size + length > out->capacity) {
        size_t capacity = std::max<size_t>(out->capacity * 2, out->size + length + 4096);
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(out->data, capacity));
        if (grown == nullptr) {
            png_error(png, "out of memory");
        }
        out->data = grown;
        out->capacity = capacity;
    }
    std::memcpy(out->data + out->size, bytes, length);
    out->size += length;
}

void pngFlushCallback(png_structp)
{
}

bool encodePng(png_structp png, png_infop info, PngOutput* out, png_bytep* rows, int width, int height, bool withAlpha)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, pngWriteCallback, pngFlushCallback);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

struct JpegOutput {
    unsigned char* data = nullptr;
    unsigned long size = 0;
};

bool encodeJpeg(jpeg_compress_struct* cinfo, JpegOutput* out, const unsigned char* rgb, int width, int height)
{
    if (setjmp(JpegErrorUnwind::of(cinfo)->jump)) {
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &out->data, &out->size);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, 100, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb + cinfo->next_scanline * rowBytes);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// A new buffer of outBytes per pixel, each written by convert(the RGBA
// pixel, its place in the buffer); null when memory runs out.
template <typename Convert>
unsigned char* convertPixels(const unsigned char* rgba, size_t pixels, size_t outBytes, Convert convert)
{
    unsigned char* out = static_cast<unsigned char*>(std::malloc(pixels * outBytes));
    if (out == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < pixels; ++i) {
        convert(rgba + i * 4, out + i * outBytes);
    }
    return out;
}

// R, G, B of each 4-byte pixel, for 24-bit output of an RGBA image.
unsigned char* dropAlpha(const unsigned char* rgba, size_t pixels)
{
    return convertPixels(rgba, pixels, 3, [](const unsigned char* in, unsigned char* out) { std::copy_n(in, 3, out); });
}

// PNG stores straight alpha: premultiplied pixels are divided back out.
unsigned char* unpremultiply(const unsigned char* rgba, size_t pixels)
{
    return convertPixels(rgba, pixels, 4, [](const unsigned char* in, unsigned char* out) {
        const unsigned int a = in[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned int v = in[c];
            out[c] = a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (v * 255 + a / 2) / a));
        }
        out[3] = static_cast<unsigned char>(a);
    });
}
} // namespace

bool Image::saveToFile(const std::string& filename, bool isToRGB)
{
    if (_data == nullptr || _width <= 0 || _height <= 0 ||
        (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888)) {
        return false;
    }
    std::string lower = filename;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".png") != std::string::npos) {
        return saveImageToPNG(filename, isToRGB);
    }
    return saveImageToJPG(filename);
}

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB)
{
    const size_t pixels = static_cast<size_t>(_width) * _height;
    const bool rgba = _renderFormat == PixelFormat::RGBA8888;
    const bool withAlpha = rgba && !isToRGB;

    unsigned char* converted = nullptr;
    const unsigned char* source = _data;
    if (rgba && isToRGB) {
        converted = dropAlpha(_data, pixels);
        source = converted;
    } else if (withAlpha && _hasPremultipliedAlpha) {
        converted = unpremultiply(_data, pixels);
        source = converted;
    }
    if (source == nullptr) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(_width) * (withAlpha ? 4 : 3);
    png_bytep* rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * _height));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    PngOutput out;
    if (rows != nullptr && info != nullptr) {
        for (int y = 0; y < _height; ++y) {
            rows[y] = const_cast<unsigned char*>(source) + y * rowBytes;
        }
        ok = encodePng(png, info, &out, rows, _width, _height, withAlpha);
    }
    png_destroy_write_struct(&png, &info);
    std::free(rows);
    std::free(converted);
    ok = ok && plat::writeFileAtomically(filePath, out.data, out.size);
    std::free(out.data);
    return ok;
}

bool Image::saveImageToJPG(const std::string& filePath)
{
    const size_t pixels = static_cast<size_t>(_width) * _height;
    unsigned char* converted = nullptr;
    const unsigned char* rgb = _data;
    if (_renderFormat == PixelFormat::RGBA8888) {
        converted = dropAlpha(_data, pixels);
        rgb = converted;
    }
    if (rgb == nullptr) {
        return false;
    }
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof(cinfo));
    JpegErrorUnwind err;
    err.install(&cinfo);
    // The output buffer is ours and big enough for any JPEG of this size, so
    // the library never swaps it for one of its own (whose ownership would
    // be unclear if encoding failed half-way).
    const size_t capacity = static_cast<size_t>((_width + 15) & ~15) * ((_height + 15) & ~15) * 6 + 65536;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (buffer == nullptr) {
        std::free(converted);
        return false;
    }
    JpegOutput out;
    out.data = buffer;
    out.size = capacity;
    bool ok = encodeJpeg(&cinfo, &out, rgb, _width, _height);
    jpeg_destroy_compress(&cinfo);
    std::free(converted);
    ok = ok && plat::writeFileAtomically(filePath, out.data, out.size);
    if (ok && out.data != buffer) {
        std::free(out.data);
    }
    std::free(buffer);
    return ok;
}

} // namespace fw
