/*
 * Decodes and encodes JPEG through libjpeg, whose fatal errors come back as a longjmp. readHeader,
 * readPixels and compress make the calls that can fail: each sets its own jump point and turns a
 * jump into false, with the message left in the ErrorManager. The functions that call them own the
 * C++ objects and destroy the libjpeg structure when done. Decoding needs its order kept: setUp,
 * readHeader, the size check and choice of output colours, then readPixels on the same structure.
 */
#include "plat/ui/ImageJpeg.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "plat/ui/Image.h"

namespace plat::ui {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the decoding function with the message kept.
struct ErrorManager {
    // Has to stay the first member: libjpeg holds a pointer to it, and onError casts that pointer
    // back to the whole ErrorManager.
    jpeg_error_mgr base;
    // Valid only while the function that filled it is still running, so it is set anew in each
    // step and not once for all.
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Because warnings end here and do not jump, a picture that libjpeg merely warns about is still
// decoded.
void onMessage(j_common_ptr, int)
{
} // warnings about damaged data are not printed

// A zeroed structure can be destroyed even when creating it failed.
void setUp(jpeg_decompress_struct* info, ErrorManager* errors)
{
    std::memset(info, 0, sizeof *info);
    // Set before the structure is created, since creating it can already fail and reports through
    // this pointer.
    info->err = jpeg_std_error(&errors->base);
    errors->base.error_exit = onError;
    errors->base.emit_message = onMessage;
    errors->message[0] = '\0';
}

} // namespace

namespace {

// Each step that calls into libjpeg sets its own jump point and touches only
// plain data after it, so a jump never crosses a C++ object.
bool readHeader(jpeg_decompress_struct* info, ErrorManager* errors, const std::string& bytes)
{
    // setjmp answers 0 when called and 1 when onError jumps back here, so this branch is the
    // failure path of every call below it.
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_create_decompress(info);
    // libjpeg keeps a pointer to these bytes and copies nothing, so they have to outlive
    // readPixels as well.
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(errors->message, sizeof errors->message, "no picture in it");
        return false;
    }
    return true;
}

bool readPixels(jpeg_decompress_struct* info, ErrorManager* errors, uint8_t* pixels, size_t stride)
{
    if (setjmp(errors->jump)) {
        return false;
    }
    // Carries on from readHeader with the same structure; the output colours have to be chosen
    // before this call.
    jpeg_start_decompress(info);
    // libjpeg advances output_scanline itself as rows are read. With a stride of 400, row 2 is
    // written at byte 800, so the buffer has to hold output_height times stride bytes.
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(info->output_scanline) * stride;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

bool compress(jpeg_compress_struct* info, ErrorManager* errors, const uint8_t* rgb, int width, int height, int quality,
              unsigned char** out, unsigned long* outSize)
{
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_create_compress(info);
    // With *out null, libjpeg allocates the buffer and enlarges it as needed; the final address
    // and size are stored when compression finishes.
    jpeg_mem_dest(info, out, outSize);
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that comes first, and they reset the quality, so
    // that comes after.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // libjpeg's row type is not const, but compression only reads the rows. They are packed,
        // three bytes a pixel.
        JSAMPROW row = const_cast<uint8_t*>(rgb) + static_cast<size_t>(info->next_scanline) * width * 3;
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

bool jpegHeaderSize(const std::string& bytes, int* pixelWidth, int* pixelHeight)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    setUp(&info, &errors);
    // The sizes are looked at only after readHeader has succeeded; before that they mean nothing.
    const bool ok = readHeader(&info, &errors, bytes) && info.image_width > 0 && info.image_height > 0 &&
                    info.image_width <= 0x7fffffffu && info.image_height <= 0x7fffffffu;
    if (ok) {
        *pixelWidth = static_cast<int>(info.image_width);
        *pixelHeight = static_cast<int>(info.image_height);
    }
    jpeg_destroy_decompress(&info);
    return ok;
}

std::optional<Image> Image::decodeJPEG(const std::string& bytes, std::string* error)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    setUp(&info, &errors);
    // Each failure after setUp returns through here, so that the structure's memory is released.
    auto fail = [&](const std::string& reason) -> std::optional<Image> {
        if (error) {
            *error = reason;
        }
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    };
    if (!readHeader(&info, &errors, bytes)) {
        return fail(std::string("not a JPEG: ") + errors.message);
    }
    const int64_t w = info.image_width;
    const int64_t h = info.image_height;
    // Stands between reading the header and allocating the pixels, so a header that claims a huge
    // size takes no pixel memory.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
        return fail("JPEG of " + std::to_string(w) + "x" + std::to_string(h) + " is too large");
    }
    // libjpeg does not convert these two to RGB, so they are asked for as CMYK and converted
    // below. Either choice gives four bytes a pixel, so the same buffer and stride serve both;
    // JCS_EXT_RGBA fills alpha with 255.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    Image image(static_cast<int>(w), static_cast<int>(h));
    std::vector<uint8_t>& pixels = image.mutablePixels();
    if (!readPixels(&info, &errors, pixels.data(), static_cast<size_t>(w) * 4)) {
        return fail(std::string("damaged JPEG: ") + errors.message);
    }
    jpeg_destroy_decompress(&info);
    if (cmyk) {
        // Stored inverted, as the common editors write it: each channel is
        // the ink's complement scaled by the black's.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // Read before the fourth byte is overwritten with an opaque alpha. A stored 200 with a
            // black of 128 gives 200 * 128 / 255 = 100.
            const unsigned k = pixels[i + 3];
            for (int c = 0; c < 3; ++c) {
                pixels[i + c] = static_cast<uint8_t>(pixels[i + c] * k / 255);
            }
            pixels[i + 3] = 255;
        }
    }
    return image;
}

std::string Image::encodeJPEG(double quality) const
{
    if (empty()) {
        return std::string();
    }
    // Over black, as a picture without alpha shows it.
    std::vector<uint8_t> rgb(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 3);
    const std::vector<uint8_t>& src = pixels();
    for (size_t p = 0, q = 0; p < src.size(); p += 4, q += 3) {
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value. 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100; alpha 255 keeps the colour and alpha 0 gives black.
            rgb[q + c] = static_cast<uint8_t>((src[p + c] * src[p + 3] + 127) / 255);
        }
    }
    // NaN would pass through clamp unchanged and has no meaningful rounding, so a quality that is
    // not finite counts as the best.
    const double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::string bytes;
    // Maps 0 to 1 onto libjpeg's 1 to 100: 0 gives 1, 0.5 gives 50 + 1 = 51, and 1 gives 100.
    if (compress(&info, &errors, rgb.data(), _width, _height, static_cast<int>(std::lround(q * 99.0)) + 1, &out,
                 &outSize)) {
        // Copied before the buffer is freed below; a failed compression leaves the string empty,
        // which is the answer for failure.
        bytes.assign(reinterpret_cast<const char*>(out), outSize);
    }
    jpeg_destroy_compress(&info);
    // Destroying the structure does not release the finished output buffer, which came from malloc
    // and belongs to the caller.
    std::free(out);
    return bytes;
}

} // namespace plat::ui
