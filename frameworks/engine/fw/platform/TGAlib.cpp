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

size_t imageBytes(const tImageTGA* info)
{
    return static_cast<size_t>(info->width) * static_cast<size_t>(info->height) * (info->pixelDepth / 8);
}

// TGA stores B, G, R(, A); the engine wants R first.
void swapRedBlue(unsigned char* pixel)
{
    std::swap(pixel[0], pixel[2]);
}
} // namespace

bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    if (bufSize < kHeaderSize) {
        info->status = TGA_ERROR_MEMORY;
        return false;
    }
    info->type = buffer[2];
    info->width = static_cast<short>(buffer[12] | (buffer[13] << 8));
    info->height = static_cast<short>(buffer[14] | (buffer[15] << 8));
    info->pixelDepth = buffer[16];
    info->flipped = (buffer[17] & 0x20) ? 1 : 0;
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    const size_t total = imageBytes(info);
    if (bufSize < kHeaderSize || bufSize - kHeaderSize < total) {
        return false;
    }
    std::memcpy(info->imageData, buffer + kHeaderSize, total);
    const int bytesPerPixel = info->pixelDepth / 8;
    if (bytesPerPixel >= 3) {
        for (size_t i = 0; i < total; i += bytesPerPixel) {
            swapRedBlue(info->imageData + i);
        }
    }
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    const int bytesPerPixel = info->pixelDepth / 8;
    const size_t pixels = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    unsigned long pos = kHeaderSize;
    unsigned char value[256] = {};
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
            if (bytesPerPixel >= 3) {
                swapRedBlue(value);
            }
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
    const size_t rowBytes = static_cast<size_t>(info->width) * (info->pixelDepth / 8);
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
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    // A size the header cannot honestly describe (non-positive sides, under
    // 8 bits per pixel, or more than any texture could hold) is refused before
    // anything is allocated.
    if (!imageSizeAcceptable(info->width, info->height, info->pixelDepth / 8)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // Plain images must be all there; checking first spares a large
    // allocation for a short, lying file.
    if (info->type != 10 && (bufSize < kHeaderSize || bufSize - kHeaderSize < imageBytes(info))) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // Zero-filled, so pixels an RLE stream never reaches read as transparent
    // black rather than whatever the allocator left there.
    info->imageData = static_cast<unsigned char*>(std::calloc(imageBytes(info), 1));
    if (info->imageData == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool loaded =
        info->type == 10 ? tgaLoadRLEImageData(buffer, bufSize, info) : tgaLoadImageData(buffer, bufSize, info);
    if (!loaded) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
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
