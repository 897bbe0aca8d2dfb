// The loaders that go through the open-source decoders: PNG (libpng), JPEG
// (libjpeg), TIFF (libtiff) and WebP (libwebp). Library errors unwind to the
// loader, which then fails; nothing here can end the process.
#include "platform/Image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "platform/ImageLimits.h"
#include "platform/JpegErrorUnwind.h"

namespace fw {

// ---------------------------------------------------------------- PNG

namespace {
// A read cursor over the caller's bytes, which are not copied. The offset starts at 0 and advances
// only after a length check, so it stays at or below size and the subtraction in pngReaderCallback
// cannot wrap.
struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngReaderCallback(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compared with what is left rather than by adding to the offset, which could overflow. With
    // size 100 and offset 90, a request for 10 bytes passes and one for 11 unwinds through
    // png_error, which does not return.
    if (length > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// What a PNG decode produces; written through a pointer so the values are
// well defined after libpng unwinds with longjmp.
struct PngResult {
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
    size_t length = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // The colour type after the transforms, which can differ from the one in the file's header.
    int colorType = 0;
};

// libpng's complaint is kept for the refusal line rather than printed; the
// error then unwinds to the decode's setjmp as libpng's own handler would.
void pngKeepError(png_structp png, png_const_charp message)
{
    std::string* kept = static_cast<std::string*>(png_get_error_ptr(png));
    if (kept != nullptr) {
        *kept = message != nullptr ? message : "";
    }
    // libpng requires that an error handler not return. The jump lands in decodePng, whose frame
    // is still live because the libpng calls that decode are made from there.
    png_longjmp(png, 1);
}

// A warning does not stop the decode. This empty handler replaces libpng's default, which would
// print the text.
void pngIgnoreWarning(png_structp, png_const_charp)
{
}

// Decodes into result and reports success. On failure pixels and rows may already be allocated,
// and the caller frees them whatever the return value.
bool decodePng(png_structp png, png_infop info, PngSource* source, PngResult* result)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, source, pngReaderCallback);
    png_read_info(png, info);

    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &result->width, &result->height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The transforms from here on reduce the file's layouts to 8 bits per channel, in grey or RGB,
    // each with or without alpha. Those are the four layouts initWithPngData can map to a render
    // format.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    // A tRNS chunk becomes a real alpha channel: a palette image ends up as RGBA, a grey one as
    // grey plus alpha.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    png_set_interlace_handling(png);
    // Applies the transforms requested above to the info struct, so the colour type and row size
    // read next describe the output rows. For a 10-pixel palette row with tRNS, that is 40 bytes.
    // A transform requested after this call would not be counted in them.
    png_read_update_info(png, info);
    result->colorType = png_get_color_type(png, info);

    const size_t rowBytes = png_get_rowbytes(png, info);
    // The row's byte count already includes the channels, so it is passed with 1 byte per unit.
    // The check comes before the multiplication and the allocations that depend on it.
    if (result->width == 0 || !imageSizeAcceptable(result->height, static_cast<int64_t>(rowBytes), 1)) {
        return false;
    }
    result->length = rowBytes * result->height;
    result->pixels = static_cast<unsigned char*>(std::malloc(result->length));
    result->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * result->height));
    if (result->pixels == nullptr || result->rows == nullptr) {
        return false;
    }
    // libpng wants a pointer per row; these all point into the one pixel block. For a 3x2 RGB
    // image rowBytes is 9, the block is 18 bytes and row 1 starts at byte 9.
    for (png_uint_32 y = 0; y < result->height; ++y) {
        result->rows[y] = result->pixels + y * rowBytes;
    }
    png_read_image(png, result->rows);
    // Reads on to the end chunk, so a file cut off after its pixel data still fails.
    png_read_end(png, nullptr);
    return true;
}
} // namespace

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    std::string pngError;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, pngKeepError, pngIgnoreWarning);
    if (png == nullptr) {
        return refuse("the PNG decoder cannot start");
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return refuse("the PNG decoder cannot start");
    }
    PngSource source{data, static_cast<size_t>(dataLen), 0};
    PngResult result;
    bool ok = decodePng(png, info, &source, &result);
    png_destroy_read_struct(&png, &info, nullptr);
    // The row table serves only the decode, so it goes on success and failure alike; freeing null
    // does nothing.
    std::free(result.rows);

    if (ok) {
        switch (result.colorType) {
        case PNG_COLOR_TYPE_GRAY:
            _renderFormat = PixelFormat::I8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            _renderFormat = PixelFormat::AI88;
            break;
        case PNG_COLOR_TYPE_RGB:
            _renderFormat = PixelFormat::RGB888;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            _renderFormat = PixelFormat::RGBA8888;
            break;
        default:
            ok = false;
            break;
        }
    }
    if (!ok) {
        std::free(result.pixels);
        // The text is empty when decodePng gave up without a libpng error, such as on a refused
        // size or a failed allocation.
        return refuse(pngError.empty() ? std::string("damaged or oversized PNG") : "damaged PNG: " + pngError);
    }
    // From here the image holds the malloc'd block, so this path does not free it.
    _data = result.pixels;
    _dataLen = static_cast<ssize_t>(result.length);
    _width = static_cast<int>(result.width);
    _height = static_cast<int>(result.height);
    // Runs last because premultipliedAlpha takes no arguments and relies on the members set above.
    // Grey with alpha is left as decoded.
    if (result.colorType == PNG_COLOR_TYPE_RGB_ALPHA && s_PNGPremultipliedAlphaEnabled) {
        premultipliedAlpha();
    }
    return true;
}

// ---------------------------------------------------------------- JPEG

namespace {
struct JpegResult {
    unsigned char* pixels = nullptr;
    size_t length = 0;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    bool grey = false;
};

bool decodeJpeg(jpeg_decompress_struct* cinfo, const unsigned char* data, size_t size, JpegResult* result)
{
    // Set before jpeg_create_decompress, since creation can itself raise an error. The pixel
    // pointer lives in the caller's result, so a block allocated before a jump can still be freed.
    if (setjmp(JpegErrorUnwind::of(cinfo)->jump)) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    // The output colour space must be chosen between reading the header, which fills in the
    // defaults, and starting the decompression, which fixes the output layout.
    if (cinfo->jpeg_color_space == JCS_GRAYSCALE) {
        result->grey = true;
    } else {
        cinfo->out_color_space = JCS_RGB;
    }
    const int components = result->grey ? 1 : 3;
    if (!imageSizeAcceptable(cinfo->image_width, cinfo->image_height, components)) {
        return false;
    }
    jpeg_start_decompress(cinfo);
    result->width = cinfo->output_width;
    result->height = cinfo->output_height;
    const size_t rowBytes = static_cast<size_t>(result->width) * cinfo->output_components;
    result->length = rowBytes * result->height;
    // The size was accepted for this number of components, so a decoder that settles on another
    // number is refused before the buffer is allocated.
    if (result->length == 0 || cinfo->output_components != components) {
        return false;
    }
    result->pixels = static_cast<unsigned char*>(std::malloc(result->length));
    if (result->pixels == nullptr) {
        return false;
    }
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the row.
    // For a 5-pixel-wide RGB image rowBytes is 15, so scanline 2 is written at byte 30.
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = result->pixels + cinfo->output_scanline * rowBytes;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}
} // namespace

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    jpeg_decompress_struct cinfo;
    // Zeroed, so destroying it is safe even when creation never ran.
    std::memset(&cinfo, 0, sizeof(cinfo));
    JpegErrorUnwind err;
    // Installed after the zeroing, which would wipe it, and before decodeJpeg, which needs its
    // jump buffer at once.
    err.install(&cinfo);
    JpegResult result;
    const bool ok = decodeJpeg(&cinfo, data, static_cast<size_t>(dataLen), &result);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        std::free(result.pixels);
        return refuse(err.message[0] != '\0' ? std::string("JPEG: ") + err.message
                                             : std::string("damaged or oversized JPEG"));
    }
    _renderFormat = result.grey ? PixelFormat::I8 : PixelFormat::RGB888;
    _data = result.pixels;
    _dataLen = static_cast<ssize_t>(result.length);
    _width = static_cast<int>(result.width);
    _height = static_cast<int>(result.height);
    return true;
}

// ---------------------------------------------------------------- TIFF

namespace {
struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size)
{
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (size < 0) {
        return 0;
    }
    // Copied in chunks of at most 2 GiB; a chunk that would pass the end
    // reads nothing.
    tmsize_t done = 0;
    while (done < size) {
        const tmsize_t chunk = std::min<tmsize_t>(size - done, 0x80000000LL);
        // A request that passes the end is not shortened. With size 100 and offset 96, asking for
        // 8 bytes returns 0 and leaves the offset at 96.
        if (source->offset + static_cast<toff_t>(chunk) > source->size) {
            return 0;
        }
        std::memcpy(static_cast<unsigned char*>(buffer) + done, source->data + source->offset, chunk);
        source->offset += chunk;
        done += chunk;
    }
    return done;
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    TiffSource* source = static_cast<TiffSource*>(handle);
    // toff_t is unsigned; relative seeks arrive as wrapped negative values.
    const int64_t delta = static_cast<int64_t>(offset);
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = delta;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(source->offset) + delta;
        break;
    case SEEK_END:
        target = static_cast<int64_t>(source->size) - 1 - delta;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    // A refused seek leaves the offset where it was; an accepted one lands on an existing byte,
    // from 0 to size - 1.
    if (target < 0 || static_cast<toff_t>(target) >= source->size) {
        return static_cast<toff_t>(-1);
    }
    source->offset = static_cast<toff_t>(target);
    return source->offset;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

// Returning 0 tells libtiff that the data cannot be mapped, so it goes through tiffRead and
// tiffSeek instead.
int tiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t)
{
}
} // namespace

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    TiffSource source{data, static_cast<toff_t>(dataLen), 0};
    // libtiff keeps the pointer to source and hands it to the callbacks, so source must outlive
    // tif. The name is only a label; no file is opened.
    TIFF* tif = TIFFClientOpen("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                               tiffUnmap);
    if (tif == nullptr) {
        return refuse("the TIFF header cannot be read");
    }
    // Preset to 0 because TIFFGetField leaves its target alone when the tag is missing.
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);

    bool ok = false;
    // The RGBA reader's own test says which TIFFs it cannot take (float
    // samples, some colour spaces), in words fit for the refusal line.
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why)) {
        // The result of refuse is not returned here, because tif still has to be closed below.
        refuse(std::string("TIFF: ") + why);
    } else if (!imageSizeAcceptable(width, height, 4)) {
        refuse("the TIFF size is out of range");
    } else {
        const size_t pixels = static_cast<size_t>(width) * height;
        uint32_t* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(pixels * sizeof(uint32_t))));
        if (raster != nullptr) {
            // A failed read leaves the raster undefined: the load fails
            // rather than hand out pixels nobody wrote.
            if (TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0)) {
                _data = static_cast<unsigned char*>(std::malloc(pixels * 4));
                if (_data != nullptr) {
                    // libtiff packs a pixel with red in the lowest byte. On a little-endian
                    // machine red 0x10, green 0x20, blue 0x30 and alpha 0xFF form the word
                    // 0xFF302010, stored as 10 20 30 FF, which is RGBA order. The copy puts the
                    // pixels in a malloc'd block, while the raster goes back through _TIFFfree.
                    std::memcpy(_data, raster, pixels * 4);
                    _dataLen = static_cast<ssize_t>(pixels * 4);
                    _width = static_cast<int>(width);
                    _height = static_cast<int>(height);
                    _renderFormat = PixelFormat::RGBA8888;
                    // libtiff's RGBA reader delivers colours already multiplied by alpha.
                    _hasPremultipliedAlpha = true;
                    ok = true;
                }
            } else {
                refuse("the TIFF pixels cannot be read");
            }
            _TIFFfree(raster);
        }
    }
    TIFFClose(tif);
    return ok;
}

// ---------------------------------------------------------------- WebP

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return false;
    }
    // Parses only the header into config.input, so the size can be checked before anything is
    // allocated or decoded.
    if (WebPGetFeatures(data, static_cast<size_t>(dataLen), &config.input) != VP8_STATUS_OK) {
        return refuse("the WebP header cannot be read");
    }
    if (config.input.width == 0 || config.input.height == 0) {
        return false;
    }
    const bool alpha = config.input.has_alpha != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    if (!imageSizeAcceptable(config.input.width, config.input.height, bytesPerPixel)) {
        return false;
    }
    // The row length in bytes, without padding. A 10x5 image takes 40 bytes a row and 200 in all
    // with alpha, or 30 and 150 without.
    const size_t stride = static_cast<size_t>(config.input.width) * bytesPerPixel;
    const size_t length = stride * config.input.height;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(length));
    if (pixels == nullptr) {
        return false;
    }
    // MODE_rgbA is the premultiplied variant of RGBA, which is why _hasPremultipliedAlpha follows
    // alpha below.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    // Makes libwebp write into pixels instead of allocating a buffer. WebPFreeDecBuffer then
    // leaves that block alone, so the failure path frees it separately and the success path can
    // keep it.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = length;
    if (WebPDecode(data, static_cast<size_t>(dataLen), &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        std::free(pixels);
        return refuse("damaged WebP data");
    }
    WebPFreeDecBuffer(&config.output);
    // The members are set only once the decode has succeeded, so a failed load leaves them
    // unchanged.
    _renderFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    _data = pixels;
    _dataLen = static_cast<ssize_t>(length);
    _width = config.input.width;
    _height = config.input.height;
    return true;
}

} // namespace fw
