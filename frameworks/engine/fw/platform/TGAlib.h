// Reader of TGA images (true colour, grey, RLE true colour): what the image
// loader tries for buffers it does not recognise, and what tile-map atlases
// load by file name.
#pragma once

#include <cstdint>

namespace fw {

enum {
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5,
};

// The result of a parse. Always released with tgaDestroy.
struct tImageTGA {
    int status = TGA_OK;
    unsigned char type = 0;
    unsigned char pixelDepth = 0;
    short width = 0;
    short height = 0;
    // malloc'ed, width × height × pixelDepth/8 bytes, rows bottom to top as
    // stored unless flipped was cleared by reversing them.
    unsigned char* imageData = nullptr;
    int flipped = 0;
};

// Header fields: type, size, depth, flip bit. False (status TGA_ERROR_MEMORY)
// when the buffer is shorter than the 18-byte header.
bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);
// Uncompressed pixels after the 18-byte header; B and R swapped for 24 and
// 32 bits. False when the buffer holds fewer bytes than the image.
bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);
// RLE pixels. Input that runs out leaves the remaining pixels zero.
bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);
// Reverses the row order and clears flipped.
void tgaFlipImage(tImageTGA* info);

// Parses a whole TGA file held in memory; null only for a null buffer.
tImageTGA* tgaLoadBuffer(const unsigned char* buffer, long size);
// Reads the file through FileUtils and parses it; null when it cannot be read.
tImageTGA* tgaLoad(const char* filename);
void tgaDestroy(tImageTGA* info);

} // namespace fw
