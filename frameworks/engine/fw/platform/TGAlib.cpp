#include "platform/TGAlib.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/Data.h"
#include "platform/FileUtils.h"
#include "platform/ImageLimits.h"

namespace fw {

namespace {
constexpr unsigned long kHeaderSize = 18;
// Descriptor bits: the alpha (attribute) bits per pixel, and the origin.
constexpr unsigned char kAlphaBitsMask = 0x0F;
constexpr unsigned char kRightToLeft = 0x10;
constexpr unsigned char kTopToBottom = 0x20;
// The largest run a packet can describe, and a run packet's own byte.
constexpr size_t kMaxRun = 128;
// The TGA 2.0 footer: the extension area's offset, the developer
// directory's offset, then the signature with its dot and terminating zero.
constexpr unsigned long kFooterSize = 26;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";
static_assert(sizeof(kFooterSignature) == 18, "the signature keeps its terminating zero");
// The extension area as version 2.0 defines it, which starts with its own
// size, and where in it the attributes type lies.
constexpr unsigned long kExtensionSize = 495;
constexpr unsigned long kAttributesTypeOffset = 494;
// The attributes types that make the attribute bits alpha.
constexpr int kAttributesAlpha = 3;
constexpr int kAttributesPremultipliedAlpha = 4;

size_t imageBytes(const tImageTGA* info)
{
    return static_cast<size_t>(info->width) * static_cast<size_t>(info->height) * tgaBytesPerPixel(info);
}

bool tgaDepthReadable(unsigned char depth)
{
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// TGA stores B, G, R(, A); the engine wants R first.
void tgaSwapRedBlue(unsigned char* pixel, int bytesPerPixel)
{
    if (bytesPerPixel >= 3) {
        std::swap(pixel[0], pixel[2]);
    }
}

// Reverses the pixels of every row and clears mirrored.
void tgaMirrorImage(tImageTGA* info)
{
    const int bytesPerPixel = tgaBytesPerPixel(info);
    const size_t rowBytes = static_cast<size_t>(info->width) * bytesPerPixel;
    for (int y = 0; y < info->height; ++y) {
        unsigned char* row = info->imageData + static_cast<size_t>(y) * rowBytes;
        for (int left = 0, right = info->width - 1; left < right; ++left, --right) {
            for (int b = 0; b < bytesPerPixel; ++b) {
                std::swap(row[static_cast<size_t>(left) * bytesPerPixel + b],
                          row[static_cast<size_t>(right) * bytesPerPixel + b]);
            }
        }
    }
    info->mirrored = 0;
}
} // namespace

bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    if (bufSize < kHeaderSize) {
        info->status = TGA_ERROR_MEMORY;
        return false;
    }
    const unsigned long idLength = buffer[0];
    const bool hasColourMap = buffer[1] == 1;
    const unsigned long mapEntries = static_cast<unsigned long>(buffer[5] | (buffer[6] << 8));
    const unsigned long mapEntryBytes = (buffer[7] + 7u) / 8u;
    info->type = buffer[2];
    info->width = static_cast<short>(buffer[12] | (buffer[13] << 8));
    info->height = static_cast<short>(buffer[14] | (buffer[15] << 8));
    info->pixelDepth = buffer[16];
    const unsigned char descriptor = buffer[17];
    info->alphaBits = descriptor & kAlphaBitsMask;
    info->flipped = (descriptor & kTopToBottom) ? 0 : 1;
    info->mirrored = (descriptor & kRightToLeft) ? 1 : 0;
    // The image ID and the colour map (which a true-colour file may carry
    // too) come before the pixels.
    info->dataOffset = kHeaderSize + idLength + (hasColourMap ? mapEntries * mapEntryBytes : 0);
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    const size_t total = imageBytes(info);
    if (info->dataOffset > bufSize || bufSize - info->dataOffset < total) {
        return false;
    }
    std::memcpy(info->imageData, buffer + info->dataOffset, total);
    const int bytesPerPixel = tgaBytesPerPixel(info);
    if (bytesPerPixel >= 3) {
        for (size_t i = 0; i < total; i += bytesPerPixel) {
            tgaSwapRedBlue(info->imageData + i, bytesPerPixel);
        }
    }
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    const int bytesPerPixel = tgaBytesPerPixel(info);
    const size_t pixels = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    if (info->dataOffset > bufSize) {
        return false;
    }
    unsigned long pos = info->dataOffset;
    unsigned char value[4] = {};
    size_t remaining = 0;
    bool repeat = false;
    bool needValue = true;
    unsigned char* out = info->imageData;
    for (size_t i = 0; i < pixels; ++i) {
        if (remaining == 0) {
            if (pos >= bufSize) {
                break;
            }
            const unsigned char packet = buffer[pos++];
            repeat = (packet & 0x80) != 0;
            remaining = (packet & 0x7F) + 1u;
            needValue = true;
        }
        if (!repeat || needValue) {
            if (bufSize - pos < static_cast<unsigned long>(bytesPerPixel)) {
                break;
            }
            std::memcpy(value, buffer + pos, bytesPerPixel);
            pos += bytesPerPixel;
            tgaSwapRedBlue(value, bytesPerPixel);
            needValue = false;
        }
        std::memcpy(out, value, bytesPerPixel);
        out += bytesPerPixel;
        --remaining;
    }
    // Running out of input is not an error: what was read stays, the rest
    // stays zero.
    return true;
}

void tgaFlipImage(tImageTGA* info)
{
    const size_t rowBytes = static_cast<size_t>(info->width) * tgaBytesPerPixel(info);
    unsigned char* row = static_cast<unsigned char*>(std::malloc(rowBytes > 0 ? rowBytes : 1));
    if (row == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    for (int y = 0; y < info->height / 2; ++y) {
        unsigned char* top = info->imageData + static_cast<size_t>(y) * rowBytes;
        unsigned char* bottom = info->imageData + static_cast<size_t>(info->height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    info->flipped = 0;
}

int tgaExtensionAttributesType(const unsigned char* buffer, unsigned long bufSize, unsigned long dataEnd)
{
    if (buffer == nullptr || bufSize < kHeaderSize + kFooterSize) {
        return -1;
    }
    const unsigned long footerStart = bufSize - kFooterSize;
    const unsigned char* footer = buffer + footerStart;
    if (std::memcmp(footer + 8, kFooterSignature, sizeof(kFooterSignature)) != 0) {
        return -1;
    }
    // Offset 0 means no extension area; any offset must leave the header
    // and the image data whole and fit the area in before the footer.
    const unsigned long offset = static_cast<unsigned long>(footer[0]) | static_cast<unsigned long>(footer[1]) << 8 |
                                 static_cast<unsigned long>(footer[2]) << 16 |
                                 static_cast<unsigned long>(footer[3]) << 24;
    if (offset < kHeaderSize || offset < dataEnd || offset > footerStart || footerStart - offset < kExtensionSize) {
        return -1;
    }
    const unsigned long areaSize = static_cast<unsigned long>(buffer[offset] | (buffer[offset + 1] << 8));
    if (areaSize < kExtensionSize) {
        return -1;
    }
    return buffer[offset + kAttributesTypeOffset];
}

bool tgaAttributeBitIsAlpha(const tImageTGA* info)
{
    // A 15-bit pixel has no attribute bit, only an unused one.
    if (info == nullptr || info->pixelDepth != 16 || info->imageData == nullptr) {
        return false;
    }
    if (info->attributesType >= 0) {
        return info->attributesType == kAttributesAlpha || info->attributesType == kAttributesPremultipliedAlpha;
    }
    if (info->alphaBits == 0) {
        return false;
    }
    const size_t pixels = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    for (size_t i = 0; i < pixels; ++i) {
        // Little-endian words: the attribute bit is the second byte's top bit.
        if ((info->imageData[i * 2 + 1] & 0x80) != 0) {
            return true;
        }
    }
    return false;
}

tImageTGA* tgaLoadBuffer(const unsigned char* buffer, long size)
{
    if (buffer == nullptr) {
        return nullptr;
    }
    tImageTGA* info = new (std::nothrow) tImageTGA();
    if (info == nullptr) {
        return nullptr;
    }
    const unsigned long bufSize = size > 0 ? static_cast<unsigned long>(size) : 0;
    if (!tgaLoadHeader(buffer, bufSize, info)) {
        return info;
    }
    // The extension area lies past the image ID and the colour map; for a
    // run-length stream that is all that is known of where the pixels end.
    info->attributesType = tgaExtensionAttributesType(buffer, bufSize, info->dataOffset);
    // Colour-mapped images, plain (1) or run-length encoded (9).
    if (info->type == 1 || info->type == 9) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    const bool runLength = info->type == 10 || info->type == 11;
    if (info->type != 2 && info->type != 3 && !runLength) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    // A size the header cannot honestly describe (non-positive sides, a depth
    // the format does not have, or more than any texture could hold) is
    // refused before anything is allocated.
    if (!tgaDepthReadable(info->pixelDepth) ||
        !imageSizeAcceptable(info->width, info->height, tgaBytesPerPixel(info))) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // Plain images must be all there; checking first spares a large
    // allocation for a short, lying file. A run-length stream can at most
    // repeat each pixel value it holds a packet's 128 times.
    const size_t pixels = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    const unsigned long available = info->dataOffset <= bufSize ? bufSize - info->dataOffset : 0;
    const bool allThere =
        runLength ? pixels <= (available / (1u + tgaBytesPerPixel(info)) + 1) * kMaxRun : available >= imageBytes(info);
    if (info->dataOffset > bufSize || !allThere) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // Uncompressed pixels end where their size says.
    if (!runLength) {
        info->attributesType = tgaExtensionAttributesType(buffer, bufSize, info->dataOffset + imageBytes(info));
    }
    // Zero-filled, so pixels an RLE stream never reaches read as transparent
    // black rather than whatever the allocator left there.
    info->imageData = static_cast<unsigned char*>(std::calloc(imageBytes(info), 1));
    if (info->imageData == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool loaded =
        runLength ? tgaLoadRLEImageData(buffer, bufSize, info) : tgaLoadImageData(buffer, bufSize, info);
    if (!loaded) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    if (info->mirrored) {
        tgaMirrorImage(info);
    }
    if (info->flipped) {
        tgaFlipImage(info);
    }
    return info;
}

tImageTGA* tgaLoad(const char* filename)
{
    if (filename == nullptr) {
        return nullptr;
    }
    Data data = FileUtils::getInstance()->getDataFromFile(filename);
    if (data.isNull()) {
        return nullptr;
    }
    return tgaLoadBuffer(data.getBytes(), static_cast<long>(data.getSize()));
}

void tgaDestroy(tImageTGA* info)
{
    if (info == nullptr) {
        return;
    }
    std::free(info->imageData);
    delete info;
}

} // namespace fw
