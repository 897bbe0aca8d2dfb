/*
 * Turns the bytes of an image file, or raw pixels, into one owned pixel buffer with its size,
 * format and mipmap table. File loads read the bytes and pass them to initWithImageData, which
 * strips a compression wrapper, detects the format from the content and runs the matching loader.
 * The loaders fill the same members, so old contents are cleared before a load and partial results
 * after a failed one. A loader returns false to refuse, optionally leaving a reason that is logged
 * once with the file's name.
 */
#include "platform/Image.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Data.h"
#include "base/ZipUtils.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "platform/ImageLimits.h"
#include "platform/etc1.h"

namespace fw {

std::atomic<bool> Image::s_PNGPremultipliedAlphaEnabled{true};
std::atomic<bool> Image::s_PVRImagesHavePremultipliedAlpha{false};

namespace {
const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters: 50 56
// 52 03 gives 0x03525650. The casts keep the top byte from being shifted into the sign bit of an
// int.
uint32_t readLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

const char* imageFormatName(Image::Format format)
{
    switch (format) {
    case Image::Format::JPG:
        return "JPEG";
    case Image::Format::PNG:
        return "PNG";
    case Image::Format::TIFF:
        return "TIFF";
    case Image::Format::WEBP:
        return "WebP";
    case Image::Format::PVR:
        return "PVR";
    case Image::Format::ETC:
        return "PKM";
    case Image::Format::S3TC:
        return "DDS";
    case Image::Format::ATITC:
        return "KTX";
    // Unrecognised data is tried as TGA, so its failure is reported under that name too.
    default:
        return "TGA";
    }
}
} // namespace

// Returning false lets a caller record the reason and fail in a single return statement.
bool Image::refuse(std::string reason)
{
    _refusal = std::move(reason);
    return false;
}

// One line per refused picture: which file, and why.
void Image::logRefusal() const
{
    const std::string name = _filePath.empty() ? std::string("image data in memory") : _filePath;
    log("Image: cannot use \"%s\": %s", name.c_str(), _refusal.empty() ? "unreadable" : _refusal.c_str());
}

Image::Image() = default;

Image::~Image()
{
    resetData();
}

// Frees the pixels and clears what describes them, and may be called repeatedly. The path, file
// type and refusal reason are kept, because a failed load resets first and logs afterwards.
void Image::resetData()
{
    // This flag decides who owns the memory. When it is set, freeing _data as well would free the
    // first level twice.
    if (_unpack) {
        // Each level owns its buffer; the pixel data is the first of them.
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            std::free(_mipmaps[i].address);
        }
    } else {
        std::free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _unpack = false;
    _renderFormat = PixelFormat::NONE;
    for (MipmapInfo& m : _mipmaps) {
        m = MipmapInfo{};
    }
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = false;
}

void Image::setPNGPremultipliedAlphaEnabled(bool enabled)
{
    s_PNGPremultipliedAlphaEnabled = enabled;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_PVRImagesHavePremultipliedAlpha = haveAlphaPremultiplied;
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return false;
    }
    _filePath = fileUtils->fullPathForFilename(path);
    Data data = fileUtils->getDataFromFile(_filePath);
    if (data.isNull()) {
        // A name that did not resolve leaves the path empty; the name as given is put back so the
        // log line can show it. Pixels from an earlier load are untouched on this exit.
        _filePath = _filePath.empty() ? path : _filePath;
        refuse("the file cannot be read or is empty");
        logRefusal();
        return false;
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return false;
    }
    // Used as given, with no name lookup, which is the one step that differs from
    // initWithImageFile.
    _filePath = fullpath;
    Data data = fileUtils->getDataFromFile(fullpath);
    if (data.isNull()) {
        refuse("the file cannot be read or is empty");
        logRefusal();
        return false;
    }
    return initWithImageData(data.getBytes(), data.getSize());
}

// Each test checks the length before it looks at bytes, so short buffers fall through to UNKNOWN.
// TGA is never returned, as there is no test for it here.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t n)
{
    if (data == nullptr) {
        return Format::UNKNOWN;
    }
    if (n > 8 && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0) {
        return Format::PNG;
    }
    if (n > 4 && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    // TIFF comes in two byte orders: "II" with the number 42 low byte first, "MM" with it high
    // byte first.
    if (n > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0x00) ||
                  (data[0] == 'M' && data[1] == 'M' && data[2] == 0x00 && data[3] == 0x2A))) {
        return Format::TIFF;
    }
    // Bytes 4 to 7 hold the RIFF chunk size and are left out of the comparison. RIFF alone is not
    // enough, since other media use that container.
    if (n > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    // Version 2 files carry their tag at offset 44, version 3 files start with theirs. The 52-byte
    // minimum also covers the read at 44.
    if (n >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || readLE32(data) == 0x03525650)) {
        return Format::PVR;
    }
    if (n >= ETC_PKM_HEADER_SIZE && isValidPkmHeader(data)) {
        return Format::ETC;
    }
    if (n >= 3 && std::memcmp(data, "DDS", 3) == 0) {
        return Format::S3TC;
    }
    // Compared from the second byte on; the first is not looked at.
    if (n >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    // Clears the reason of an earlier load, which would otherwise be logged for this one.
    _refusal.clear();
    if (data == nullptr || dataLen < 1) {
        refuse("no data");
        logRefusal();
        return false;
    }
    // Frees the current pixels, so data must not point into this image's own buffer.
    resetData();

    // Containers are unwrapped first; everything after sees only the inner bytes.
    unsigned char* unpacked = nullptr;
    ssize_t unpackedLen = 0;
    if (ZipUtils::isFWZBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateFWZBuffer(data, dataLen, &unpacked);
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateMemory(data, dataLen, &unpacked);
    } else {
        // The cast only lets both cases share one pointer. When unpacked still equals data the
        // bytes belong to the caller, and the later comparisons use that to decide whether to free
        // them.
        unpacked = const_cast<unsigned char*>(data);
        unpackedLen = dataLen;
    }
    // Inflating can fail with or without leaving a buffer behind; free accepts null, so both cases
    // end here.
    if (unpacked == nullptr || unpackedLen <= 0) {
        if (unpacked != data) {
            std::free(unpacked);
        }
        refuse("its gzip or FWZ wrapping cannot be inflated");
        logRefusal();
        return false;
    }

    _fileType = detectFormat(unpacked, unpackedLen);
    bool ok = false;
    switch (_fileType) {
    case Format::PNG:
        ok = initWithPngData(unpacked, unpackedLen);
        break;
    case Format::JPG:
        ok = initWithJpgData(unpacked, unpackedLen);
        break;
    case Format::TIFF:
        ok = initWithTiffData(unpacked, unpackedLen);
        break;
    case Format::WEBP:
        ok = initWithWebpData(unpacked, unpackedLen);
        break;
    case Format::PVR:
        ok = initWithPVRData(unpacked, unpackedLen);
        break;
    case Format::ETC:
        ok = initWithETCData(unpacked, unpackedLen);
        break;
    case Format::S3TC:
        ok = initWithS3TCData(unpacked, unpackedLen);
        break;
    case Format::ATITC:
        ok = initWithATITCData(unpacked, unpackedLen);
        break;
    default:
        ok = initWithTGAData(unpacked, unpackedLen);
        break;
    }
    if (!ok) {
        resetData();
        // A reason given by the loader is kept; the general sentence is used only when there is
        // none.
        if (_refusal.empty()) {
            _refusal = std::string(imageFormatName(_fileType)) + " data is damaged or of a kind not supported";
        }
        logRefusal();
    }

    // The inflated bytes go away here, so a loader must not leave _data or a mipmap address
    // pointing into them.
    if (unpacked != data) {
        std::free(unpacked);
    }
    return ok;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                            bool preMulti)
{
    if (data == nullptr || !imageSizeAcceptable(width, height, 4)) {
        return false;
    }
    // Widened before multiplying so the product is not computed in int. A 2 x 3 image needs 24
    // bytes.
    const ssize_t bytes = static_cast<ssize_t>(width) * height * 4;
    if (dataLen > 0 && dataLen < bytes) {
        return false;
    }
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(bytes));
    if (copy == nullptr) {
        return false;
    }
    // The copy is made before resetData, so data may be this image's own pixels, and the refusals
    // above leave the current image intact.
    std::memcpy(copy, data, bytes);
    resetData();
    _data = copy;
    _dataLen = bytes;
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = preMulti;
    return true;
}

// Does not look at the flag first, so a second call would darken the pixels again. Only whole
// groups of four bytes are touched.
void Image::premultipliedAlpha()
{
    for (ssize_t i = 0; i + 3 < _dataLen; i += 4) {
        unsigned char* p = _data + i;
        // Adding 1 lets a shift replace a division by 255: alpha 255 gives 256 and leaves a
        // channel as it was, alpha 127 turns 200 into 200 * 128 >> 8 = 100, and alpha 0 turns even
        // 255 into 0.
        const unsigned int a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

int Image::getBitPerPixel() const
{
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info ? info->bpp : 0;
}

bool Image::hasAlpha() const
{
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info ? info->alpha : false;
}

bool Image::isCompressed() const
{
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info ? info->compressed : false;
}

float Image::getPixelColor(const Vec2& position)
{
    // Only whole RGBA8888 pixel data can be read this way.
    if (_renderFormat != PixelFormat::RGBA8888 || _data == nullptr) {
        return 0.0f;
    }
    // The negated form also rejects NaN, which must not reach the conversion to int below.
    if (!(position.x >= 0 && position.x < _width && position.y >= 0 && position.y < _height)) {
        return 0.0f;
    }
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    // Rows are packed with no padding. In an image 10 wide, position (3.7, 2.2) is pixel (3, 2),
    // at offset (2 * 10 + 3) * 4 = 92, with its alpha at byte 95.
    const ssize_t offset = (static_cast<ssize_t>(y) * _width + x) * 4;
    if (offset + 4 > _dataLen) {
        return 0.0f;
    }
    log("颜色");
    const unsigned char alpha = _data[offset + 3];
    log("阿尔法%d", alpha);
    return static_cast<float>(alpha);
}

} // namespace fw
