// Reader of TGA images (true colour and grey, plain or run-length encoded):
// what the image loader tries for buffers it does not recognise, and what
// tile-map atlases load by file name.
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
    // 8 (grey), 15, 16, 24 or 32; a pixel takes (pixelDepth + 7) / 8 bytes.
    unsigned char pixelDepth = 0;
    short width = 0;
    short height = 0;
    // malloc'ed, width × height pixels. Once loaded, the first row is the
    // picture's top and each row runs left to right, whatever order the file
    // stored them in. 24- and 32-bit pixels are R, G, B(, A); 15- and 16-bit
    // ones stay little-endian A1 R5 G5 B5 words; grey is one byte.
    unsigned char* imageData = nullptr;
    // 1 while the rows are still in the file's bottom-to-top order.
    int flipped = 0;
    // 1 while each row is still in the file's right-to-left order.
    int mirrored = 0;
    // The alpha bits per pixel the descriptor claims (0 means none).
    unsigned char alphaBits = 0;
    // Where the pixel data starts: after the header, the image ID and any
    // colour map.
    unsigned long dataOffset = 0;
    // The attributes type of the file's TGA 2.0 extension area (0 no alpha,
    // 1 and 2 data that is not alpha, 3 alpha, 4 premultiplied alpha), or -1
    // when the file has no usable extension area.
    int attributesType = -1;
};

// Bytes of one pixel of the record's depth.
inline int tgaBytesPerPixel(const tImageTGA* info)
{
    return (info->pixelDepth + 7) / 8;
}

// Header fields: type, size, depth, origin, alpha bits and where the pixels
// start. False (status TGA_ERROR_MEMORY) when the buffer is shorter than the
// 18-byte header.
bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);
// Uncompressed pixels, in the file's order; B and R swapped for 24 and 32
// bits. False when the buffer holds fewer bytes than the image.
bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);
// Run-length encoded pixels, in the file's order. Input that runs out leaves
// the remaining pixels zero.
bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);
// Reverses the row order and clears flipped.
void tgaFlipImage(tImageTGA* info);
// The attributes type of the extension area that the TGA 2.0 footer (the
// file's last 26 bytes) points at; -1 without a footer, or when its offset
// does not lead to a whole extension area between the header and the footer.
// Where the image data is known to end at dataEnd (an uncompressed image's
// pixels), the area must start there or later: one inside the pixels would
// be read from the picture's own bytes.
int tgaExtensionAttributesType(const unsigned char* buffer, unsigned long bufSize, unsigned long dataEnd = 0);
// Whether the top bit of a loaded 15- or 16-bit picture's pixels is alpha: a
// 16-bit file whose extension area says it holds alpha (plain or
// premultiplied); without an extension area, one whose descriptor claims an
// alpha bit and in which some pixel sets it (a picture transparent everywhere
// is never what its tool meant). Otherwise the bit is not alpha.
bool tgaAttributeBitIsAlpha(const tImageTGA* info);

// Parses a whole TGA file held in memory; null only for a null buffer.
tImageTGA* tgaLoadBuffer(const unsigned char* buffer, long size);
// Reads the file through FileUtils and parses it; null when it cannot be read.
tImageTGA* tgaLoad(const char* filename);
void tgaDestroy(tImageTGA* info);

} // namespace fw
