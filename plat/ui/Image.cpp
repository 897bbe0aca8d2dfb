/*
 * Makes, reads, measures and writes pictures, with libpng for PNG and decodeJPEG for JPEG. A file
 * is read whole, its bytes go to a decoder, and the image gets its name once decoding has worked;
 * readPNGSize instead reads just the header. The constructor and decodePNG test the size before
 * they allocate pixels. Copies hold the same pixel vector through a shared pointer, and
 * mutablePixels is where an image parts from its copies.
 */
#include "plat/ui/Image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>

#include <unistd.h>

#include <png.h>

#include "plat/AtomicFile.h"
#include "plat/ui/ImageJpeg.h"

namespace plat::ui {

namespace {

// The sides are tested before the product, which therefore stays within 2^28. 16384 x 4096 is
// exactly 2^26 pixels and passes; 16384 x 16384 fails on the pixel count.
bool sizeAllowed(int64_t w, int64_t h)
{
    return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide && w * h <= Image::kMaxPixels;
}

// "pics/a.png" gives "a.png", a path without a slash is returned whole, and one ending in a slash
// gives an empty name.
std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileBytes(const std::string& path, bool* ok, std::string* error = nullptr)
{
    std::string bytes;
    *ok = readWholeFile(path, &bytes, error, Image::kMaxFileBytes);
    return bytes;
}

// A file's picture, decoded by the reader given and named after the file.
std::optional<Image> readFileWith(const std::string& path, std::string* error,
                                  std::optional<Image> (*decoder)(const std::string&, std::string*))
{
    bool ok = false;
    std::string bytes = fileBytes(path, &ok, error);
    if (!ok) {
        return std::nullopt;
    }
    auto image = decoder(bytes, error);
    if (image) {
        image->setName(fileName(path));
    }
    return image;
}

} // namespace

Image::Image(int pixelWidth, int pixelHeight, double scale)
{
    // Written as !(scale > 0.0) so that NaN is refused too. Returning here leaves width and height
    // 0 and no pixel vector, which is what empty() reports.
    if (!sizeAllowed(pixelWidth, pixelHeight) || !(scale > 0.0) || !std::isfinite(scale)) {
        return;
    }
    _width = pixelWidth;
    _height = pixelHeight;
    _scale = scale;
    _pixels = std::make_shared<std::vector<uint8_t>>(
        static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight) * 4, 0);
}

const std::vector<uint8_t>& Image::pixels() const
{
    // Lets an image without pixels still return a reference that stays valid.
    static const std::vector<uint8_t> kNone;
    return _pixels ? *_pixels : kNone;
}

// Gives this image a pixel vector of its own before it is written to, copying when another image
// holds the same one. Fetch the reference again after copying the image: one taken earlier writes
// into pixels the copy now shares.
std::vector<uint8_t>& Image::mutablePixels()
{
    if (!_pixels) {
        _pixels = std::make_shared<std::vector<uint8_t>>();
    } else if (_pixels.use_count() > 1) {
        _pixels = std::make_shared<std::vector<uint8_t>>(*_pixels); // this copy's own pixels now
    }
    return *_pixels;
}

std::optional<Image> Image::decodePNG(const std::string& bytes, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    // libpng checks this field, so it has to be set after the zeroing and before the first call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        if (error) {
            *error = std::string("not a PNG: ") + png.message;
        }
        return std::nullopt;
    }
    // The header has been read but no pixels yet, so an oversized picture costs no pixel memory.
    // The reading is under way, so libpng's state has to be freed on this way out.
    if (!sizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        if (error) {
            *error = "PNG of " + std::to_string(png.width) + "x" + std::to_string(png.height) + " is too large";
        }
        return std::nullopt;
    }
    // libpng converts palette, gray and 16-bit pictures to this format, so the pixels come out as
    // four bytes each, the layout that pixels() promises.
    png.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image.mutablePixels().data(), 0, nullptr)) {
        if (error) {
            *error = std::string("damaged PNG: ") + png.message;
        }
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<Image> Image::readPNG(const std::string& path, std::string* error)
{
    return readFileWith(path, error, &Image::decodePNG);
}

std::optional<Image> Image::decode(const std::string& bytes, std::string* error)
{
    // Bytes with any other start go to the PNG reader, so what is neither format is reported as
    // not a PNG.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xd8 && static_cast<unsigned char>(bytes[2]) == 0xff) {
        return decodeJPEG(bytes, error);
    }
    return decodePNG(bytes, error);
}

std::optional<Image> Image::read(const std::string& path, std::string* error)
{
    return readFileWith(path, error, &Image::decode);
}

bool Image::readPNGSize(const std::string& path, int* pixelWidth, int* pixelHeight)
{
    // Signature, then the IHDR chunk: length, type, width, height.
    unsigned char head[24];
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return false;
    }
    size_t got = 0;
    // One read may give fewer bytes than asked for, so it repeats until all 24 are there. A
    // signal's interruption is retried; the end of the file or an error leaves got short, and the
    // answer is false.
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got < sizeof head) {
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature fills bytes 0 to 7, the chunk's length 8 to 11, its type 12 to 15, the width
    // 16 to 19 and the height 20 to 23.
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        return false;
    }
    // PNG stores numbers with the highest byte first: 00 00 01 40 is 320. Each byte is widened
    // before the shift, as a high byte shifted by 24 would not fit an int.
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    uint32_t w = be32(head + 16);
    uint32_t h = be32(head + 20);
    // Makes sure both fit an int. kMaxSide and kMaxPixels are not applied, so a size can be
    // reported for a picture that decodePNG refuses.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) {
        return false;
    }
    *pixelWidth = static_cast<int>(w);
    *pixelHeight = static_cast<int>(h);
    return true;
}

bool Image::readSize(const std::string& path, int* pixelWidth, int* pixelHeight)
{
    // PNG goes first because it needs only 24 bytes. In a JPEG the size follows segments of
    // varying length, so the file is read whole. When neither works, the caller's two numbers are
    // left as they were.
    if (readPNGSize(path, pixelWidth, pixelHeight)) {
        return true;
    }
    bool ok = false;
    const std::string bytes = fileBytes(path, &ok);
    return ok && jpegHeaderSize(bytes, pixelWidth, pixelHeight);
}

std::string Image::encodePNG() const
{
    if (empty()) {
        return std::string();
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(_width);
    png.height = static_cast<png_uint_32>(_height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only finds the size needed; the second writes into a string
    // of that size. The pixels alone are stored, not the scale, cap insets or text runs.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels().data(), 0, nullptr)) {
        return std::string();
    }
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels().data(), 0, nullptr)) {
        return std::string();
    }
    out.resize(size);
    return out;
}

bool Image::writePNG(const std::string& path) const
{
    std::string bytes = encodePNG();
    // An empty result means there was nothing to encode or encoding failed, and then no file is
    // touched.
    return !bytes.empty() && writeFileAtomically(path, bytes.data(), bytes.size());
}

Image Image::resizableImageWithCapInsets(EdgeInsets insets) const
{
    // The copy shares its pixels with this image; only the insets differ.
    Image out = *this;
    const Size points = size();
    // One axis: each inset within [0, length], and the pair no longer than
    // the length together.
    auto fit = [](double& first, double& second, double length) {
        auto within = [length](double v) { return std::isnan(v) || v < 0 ? 0.0 : std::min(v, length); };
        first = within(first);
        second = within(second);
        const double both = first + second;
        // With a length of 30, insets of 30 and 20 become 30 * 30 / 50 = 18 and 30 - 18 = 12.
        // Taking the second as the remainder makes the pair fill the length without a second
        // rounding.
        if (both > length && both > 0) {
            first *= length / both;
            second = length - first;
        }
    };
    fit(insets.left, insets.right, points.width);
    fit(insets.top, insets.bottom, points.height);
    out._capInsets = insets;
    return out;
}

uint32_t Image::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return 0;
    }
    // Rows follow each other without padding: in a picture 10 wide, x 2 and y 1 is pixel 12, at
    // byte 48.
    const uint8_t* p = &pixels()[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace plat::ui
