// The loaders of the GPU texture containers (PVR, PKM, DDS, KTX) and of TGA.
// Compressed data stays compressed when the GPU takes it and is decoded in
// software otherwise. Every header field is checked against the bytes that
// are really there before anything is read through it.
#include "platform/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Configuration.h"
#include "platform/ImageLimits.h"
#include "platform/TGAlib.h"
#include "platform/atitc.h"
#include "platform/etc1.h"
#include "platform/pvrtc.h"
#include "platform/s3tc.h"

namespace fw {

namespace {
uint32_t readCompressedLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t readLE64(const unsigned char* p)
{
    return static_cast<uint64_t>(readCompressedLE32(p)) | (static_cast<uint64_t>(readCompressedLE32(p + 4)) << 32);
}

bool isPowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

bool isPVRTC(PixelFormat f)
{
    return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A || f == PixelFormat::PVRTC4 ||
           f == PixelFormat::PVRTC4A;
}

bool isPVRTC2(PixelFormat f)
{
    return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A;
}

// What the device can take of a file's pixel layout.
PixelFormat deviceFormat(PixelFormat f, const Configuration* conf)
{
    if (isPVRTC(f)) {
        return conf->supportsPVRTC() ? f : PixelFormat::RGBA8888;
    }
    if (f == PixelFormat::ETC) {
        return conf->supportsETC() ? f : PixelFormat::RGB888;
    }
    return f;
}

// A side that halves from level to level never drops below 1.
uint32_t halve(uint32_t side)
{
    return std::max<uint32_t>(side >> 1, 1);
}

// One level of a PVR walk: the bytes the walk advances by, as the container
// lays levels out, and the bytes a reader of the level will touch.
struct PvrLevel {
    int64_t walkSize;
    int64_t needed;
};

PvrLevel pvrLevel(PixelFormat fileFormat, int outputBpp, uint32_t w, uint32_t h, bool softwareDecode)
{
    int64_t blockSize = 1;
    int64_t widthBlocks = w;
    int64_t heightBlocks = h;
    int bpp = outputBpp;
    if (isPVRTC(fileFormat)) {
        bpp = isPVRTC2(fileFormat) ? 2 : 4;
        blockSize = isPVRTC2(fileFormat) ? 8 * 4 : 4 * 4;
        widthBlocks = w / (isPVRTC2(fileFormat) ? 8 : 4);
        heightBlocks = h / 4;
    } else if (fileFormat == PixelFormat::ETC) {
        // ETC1 has no minimum of blocks: a level takes a block for every 4x4
        // pixels or part of them, so the 4x4, 2x2 and 1x1 levels are 8 bytes
        // each.
        bpp = 4;
        blockSize = 4 * 4;
        widthBlocks = (int64_t(w) + 3) / 4;
        heightBlocks = (int64_t(h) + 3) / 4;
    }
    if (fileFormat != PixelFormat::ETC) {
        widthBlocks = std::max<int64_t>(widthBlocks, 2);
        heightBlocks = std::max<int64_t>(heightBlocks, 2);
    }
    PvrLevel level;
    level.walkSize = widthBlocks * heightBlocks * (blockSize * bpp / 8);
    if (softwareDecode && isPVRTC(fileFormat)) {
        level.needed = pvrtcLevelSize(static_cast<int>(w), static_cast<int>(h), isPVRTC2(fileFormat));
    } else if (softwareDecode && fileFormat == PixelFormat::ETC) {
        level.needed = ((int64_t(w) + 3) / 4) * ((int64_t(h) + 3) / 4) * 8;
    } else if (isPVRTC(fileFormat) || fileFormat == PixelFormat::ETC) {
        // Kept compressed: GL is given the level's length and checks it.
        level.needed = 1;
    } else {
        level.needed = int64_t(w) * h * outputBpp / 8;
    }
    return level;
}

// Maps the low byte of a version 2 header's flags.
bool pvr2Format(uint32_t pixelType, PixelFormat* out)
{
    switch (pixelType) {
    case 0x10:
        *out = PixelFormat::RGBA4444;
        return true;
    case 0x11:
        *out = PixelFormat::RGB5A1;
        return true;
    case 0x12:
        *out = PixelFormat::RGBA8888;
        return true;
    case 0x13:
        *out = PixelFormat::RGB565;
        return true;
    case 0x15:
        *out = PixelFormat::RGB888;
        return true;
    case 0x16:
        *out = PixelFormat::I8;
        return true;
    case 0x17:
        *out = PixelFormat::AI88;
        return true;
    case 0x18:
        *out = PixelFormat::PVRTC2A;
        return true;
    case 0x19:
        *out = PixelFormat::PVRTC4A;
        return true;
    case 0x1A:
        *out = PixelFormat::BGRA8888;
        return true;
    case 0x1B:
        *out = PixelFormat::A8;
        return true;
    default:
        return false;
    }
}

// Maps a version 3 pixel format: a compressed code, or up to four channel
// letters (low word) with their bit counts (high word).
bool pvr3Format(uint64_t pixelFormat, const Configuration* conf, PixelFormat* out)
{
    switch (pixelFormat) {
    case 0:
        *out = PixelFormat::PVRTC2;
        return true;
    case 1:
        *out = PixelFormat::PVRTC2A;
        return true;
    case 2:
        *out = PixelFormat::PVRTC4;
        return true;
    case 3:
        *out = PixelFormat::PVRTC4A;
        return true;
    case 6:
        *out = PixelFormat::ETC;
        return true;
    case 0x0808080861626772ULL:
        *out = PixelFormat::RGBA8888;
        return true;
    case 0x0808080861726762ULL:
        if (!conf->supportsBGRA8888()) {
            return false;
        }
        *out = PixelFormat::BGRA8888;
        return true;
    case 0x0404040461626772ULL:
        *out = PixelFormat::RGBA4444;
        return true;
    case 0x0105050561626772ULL:
        *out = PixelFormat::RGB5A1;
        return true;
    case 0x0005060500626772ULL:
        *out = PixelFormat::RGB565;
        return true;
    case 0x0008080800626772ULL:
        *out = PixelFormat::RGB888;
        return true;
    case 0x0000000800000061ULL:
        *out = PixelFormat::A8;
        return true;
    case 0x000000080000006CULL:
        *out = PixelFormat::I8;
        return true;
    case 0x000008080000616CULL:
        *out = PixelFormat::AI88;
        return true;
    default:
        // Including the S3TC codes 7, 9 and 11: the GPU might take them, but
        // this platform has no mapping for them.
        return false;
    }
}
} // namespace

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen >= 52 && std::memcmp(data + 44, "PVR!", 4) == 0) {
        return initWithPVRv2Data(data, dataLen);
    }
    return initWithPVRv3Data(data, dataLen);
}

namespace {
struct PvrWalk {
    PixelFormat fileFormat;
    PixelFormat renderFormat;
    uint32_t width;
    uint32_t height;
    int64_t walkLength; // the bytes the header says the levels take
    int maxLevels;      // 0: walk until walkLength is used up
};

// Walks the levels of a PVR file's copied data. Levels are decoded in
// software when the device cannot take the file's compression. A level whose
// bytes are not all there ends the walk; without a complete first level the
// load fails.
bool walkPvrLevels(const PvrWalk& walk, unsigned char* copy, int64_t available, MipmapInfo* mipmaps,
                   int* numberOfMipmaps, bool* unpack)
{
    const Configuration* conf = Configuration::getInstance();
    const PixelFormatInfo* info = findPixelFormatInfo(walk.renderFormat);
    const bool pvrtcSoftware = isPVRTC(walk.fileFormat) && !conf->supportsPVRTC();
    const bool etcSoftware = walk.fileFormat == PixelFormat::ETC && !conf->supportsETC();
    const bool software = pvrtcSoftware || etcSoftware;
    const int64_t walkLength = std::min(walk.walkLength, available);
    uint32_t w = walk.width;
    uint32_t h = walk.height;
    int64_t offset = 0;
    int levels = 0;
    while (walk.maxLevels > 0 ? levels < walk.maxLevels : offset < walkLength) {
        if (levels == Image::MIPMAP_MAX) {
            return false;
        }
        if (walk.renderFormat == PixelFormat::BGRA8888 && !conf->supportsBGRA8888()) {
            return false;
        }
        const PvrLevel level = pvrLevel(walk.fileFormat, info->bpp, w, h, software);
        const int64_t remaining = std::max<int64_t>(walkLength - offset, 0);
        const int64_t length = std::min(level.walkSize, remaining);
        if (length <= 0 || level.needed > available - offset) {
            break;
        }
        if (software) {
            const int64_t pixelBytes = pvrtcSoftware ? 4 : 3;
            unsigned char* decoded = static_cast<unsigned char*>(std::malloc(int64_t(w) * h * pixelBytes));
            if (decoded == nullptr) {
                return false;
            }
            *unpack = true;
            mipmaps[levels].address = decoded;
            mipmaps[levels].len = static_cast<int>(int64_t(w) * h * pixelBytes);
            ++levels;
            *numberOfMipmaps = levels;
            if (pvrtcSoftware) {
                pvrtcDecompress(copy + offset, static_cast<int>(w), static_cast<int>(h), decoded,
                                isPVRTC2(walk.fileFormat));
            } else if (decodeEtc1Image(copy + offset, decoded, w, h, 3, w * 3) != 0) {
                return false;
            }
        } else {
            mipmaps[levels].address = copy + offset;
            mipmaps[levels].len = static_cast<int>(length);
            ++levels;
            *numberOfMipmaps = levels;
        }
        offset += length;
        w = halve(w);
        h = halve(h);
    }
    return levels > 0;
}

// Copies a PVR file's level bytes and walks them. The image then owns the
// copy, or, when the levels were decoded, the first level's buffer (the copy
// is dropped).
bool copyPvrLevels(const PvrWalk& walk, const unsigned char* levelBytes, int64_t available, MipmapInfo* mipmaps,
                   int* numberOfMipmaps, bool* unpack, unsigned char** data, ssize_t* dataLen)
{
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(available > 0 ? available : 1));
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, levelBytes, available);
    if (!walkPvrLevels(walk, copy, available, mipmaps, numberOfMipmaps, unpack)) {
        std::free(copy);
        return false;
    }
    if (*unpack) {
        std::free(copy);
        *data = mipmaps[0].address;
        *dataLen = mipmaps[0].len;
    } else {
        *data = copy;
        *dataLen = available;
    }
    return true;
}
} // namespace

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < 52 || std::memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    const Configuration* conf = Configuration::getInstance();
    if (conf == nullptr) {
        return false;
    }
    _hasPremultipliedAlpha = s_PVRImagesHavePremultipliedAlpha;

    const uint32_t height = readCompressedLE32(data + 4);
    const uint32_t width = readCompressedLE32(data + 8);
    const uint32_t flags = readCompressedLE32(data + 16);
    const uint32_t headerDataLength = readCompressedLE32(data + 20);
    if (!conf->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return false;
    }
    PixelFormat fileFormat;
    if (!pvr2Format(flags & 0xFF, &fileFormat)) {
        return false;
    }
    const PixelFormat format = deviceFormat(fileFormat, conf);
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    if (info == nullptr || !imageSizeAcceptable(width, height, std::max(info->bpp / 8, 1))) {
        return false;
    }
    _renderFormat = format;

    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    const PvrWalk walk{fileFormat, format, width, height, headerDataLength, 0};
    return copyPvrLevels(walk, data + 52, dataLen - 52, _mipmaps, &_numberOfMipmaps, &_unpack, &_data, &_dataLen);
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < 52 || readCompressedLE32(data) != 0x03525650) {
        return false;
    }
    const Configuration* conf = Configuration::getInstance();
    if (conf == nullptr) {
        return false;
    }
    const uint32_t flags = readCompressedLE32(data + 4);
    const uint64_t pixelFormat = readLE64(data + 8);
    const uint32_t height = readCompressedLE32(data + 24);
    const uint32_t width = readCompressedLE32(data + 28);
    uint32_t mipmapCount = readCompressedLE32(data + 44);
    const uint32_t metadataLength = readCompressedLE32(data + 48);

    PixelFormat fileFormat;
    if (!pvr3Format(pixelFormat, conf, &fileFormat)) {
        return false;
    }
    const PixelFormat format = deviceFormat(fileFormat, conf);
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    if (info == nullptr || !imageSizeAcceptable(width, height, std::max(info->bpp / 8, 1))) {
        return false;
    }
    // A count of 0 is read as the one level every file has; more levels
    // than the table holds are refused.
    if (mipmapCount == 0) {
        mipmapCount = 1;
    }
    if (mipmapCount > static_cast<uint32_t>(MIPMAP_MAX)) {
        return false;
    }
    if (metadataLength > static_cast<uint64_t>(dataLen - 52)) {
        return false;
    }
    if (flags & 2) {
        _hasPremultipliedAlpha = true;
    }
    _renderFormat = format;

    const int64_t available = dataLen - 52 - int64_t(metadataLength);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    const PvrWalk walk{fileFormat, format, width, height, available, static_cast<int>(mipmapCount)};
    return copyPvrLevels(walk, data + 52 + metadataLength, available, _mipmaps, &_numberOfMipmaps, &_unpack, &_data,
                         &_dataLen);
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < ETC_PKM_HEADER_SIZE || !isValidPkmHeader(data)) {
        return false;
    }
    const unsigned int width = pkmWidth(data);
    const unsigned int height = pkmHeight(data);
    if (width == 0 || height == 0) {
        return false;
    }
    const Configuration* conf = Configuration::getInstance();
    // There is no compressed ETC upload on this platform.
    if (conf == nullptr || conf->supportsETC()) {
        return false;
    }
    const int64_t needed = ((int64_t(width) + 3) / 4) * ((int64_t(height) + 3) / 4) * 8;
    if (dataLen - ETC_PKM_HEADER_SIZE < needed) {
        return false;
    }
    const ssize_t bytes = static_cast<ssize_t>(width) * height * 3;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels == nullptr) {
        return false;
    }
    if (decodeEtc1Image(data + ETC_PKM_HEADER_SIZE, pixels, width, height, 3, width * 3) != 0) {
        std::free(pixels);
        return false;
    }
    _renderFormat = PixelFormat::RGB888;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _data = pixels;
    _dataLen = bytes;
    return true;
}

namespace {
// One level of a DDS or KTX chain, as decoded sizes and where its blocks are.
struct BlockLevel {
    int64_t source;
    uint32_t width;
    uint32_t height;
};

// Lists the levels of a block-compressed chain whose blocks are all within
// the available bytes. sizeWordGap is the per-level size word KTX puts
// between levels (0 for DDS).
int blockLevels(uint32_t width, uint32_t height, uint32_t count, int blockSize, int64_t available, int64_t sizeWordGap,
                BlockLevel* levels)
{
    int n = 0;
    int64_t offset = 0;
    for (uint32_t i = 0; i < count && (width != 0 || height != 0); ++i) {
        const uint32_t w = std::max<uint32_t>(width, 1);
        const uint32_t h = std::max<uint32_t>(height, 1);
        const int64_t size = ((int64_t(w) + 3) / 4) * ((int64_t(h) + 3) / 4) * blockSize;
        if (offset + size > available) {
            break;
        }
        levels[n++] = BlockLevel{offset, w, h};
        offset += size + sizeWordGap;
        width >>= 1;
        height >>= 1;
    }
    return n;
}

// The header checks shared by DDS and KTX: a count of 0 is read as the one
// level every file has, more levels than the table holds are refused, and the
// first level must be a size the loader accepts.
bool blockChainHeaderAcceptable(uint32_t width, uint32_t height, uint32_t* mipmapCount)
{
    if (*mipmapCount == 0) {
        *mipmapCount = 1;
    }
    if (*mipmapCount > static_cast<uint32_t>(Image::MIPMAP_MAX)) {
        return false;
    }
    return imageSizeAcceptable(std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1), 4) &&
           !(width == 0 && height == 0);
}

// What a block-compressed chain became: the bytes the image owns and the
// layout they are in.
struct BlockChain {
    unsigned char* data;
    int64_t dataLen;
    PixelFormat renderFormat;
    int levels;
};

// Fills the level list of a DDS or KTX chain: the blocks are kept as they are
// when the GPU takes them, else every level is decoded to 32-bit RGBA with
// decode(source, target, width, height).
template <typename Decode>
bool fillBlockChain(const unsigned char* blocks, int64_t available, const BlockLevel* levels, int n, int blockSize,
                    bool keepCompressed, PixelFormat compressedFormat, Decode decode, MipmapInfo* mipmaps,
                    BlockChain* out)
{
    if (keepCompressed) {
        unsigned char* copy = static_cast<unsigned char*>(std::malloc(available > 0 ? available : 1));
        if (copy == nullptr) {
            return false;
        }
        std::memcpy(copy, blocks, available);
        for (int i = 0; i < n; ++i) {
            const int64_t w = levels[i].width;
            const int64_t h = levels[i].height;
            mipmaps[i].address = copy + levels[i].source;
            mipmaps[i].len = static_cast<int>(((w + 3) / 4) * ((h + 3) / 4) * blockSize);
        }
        *out = BlockChain{copy, available, compressedFormat, n};
        return true;
    }
    int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        total += int64_t(levels[i].width) * levels[i].height * 4;
    }
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(total, 1));
    if (pixels == nullptr) {
        return false;
    }
    int64_t decodedOffset = 0;
    for (int i = 0; i < n; ++i) {
        const int w = static_cast<int>(levels[i].width);
        const int h = static_cast<int>(levels[i].height);
        decode(blocks + levels[i].source, pixels + decodedOffset, w, h);
        mipmaps[i].address = pixels + decodedOffset;
        mipmaps[i].len = w * h * 4;
        decodedOffset += int64_t(w) * h * 4;
    }
    *out = BlockChain{pixels, total, PixelFormat::RGBA8888, n};
    return true;
}

// One format of a block-compressed family as DDS and KTX name it: the code in
// the header, the format the GPU takes, the software decoder's flag for it
// and the bytes of one 4x4 block.
template <typename Flag>
struct BlockFormatRow {
    uint32_t code;
    PixelFormat compressedFormat;
    Flag flag;
    int blockSize;
};

// The row of the code; null for a code the family does not have (which
// would load as a blank image: it is refused instead).
template <typename Flag, size_t N>
const BlockFormatRow<Flag>* findBlockFormat(const BlockFormatRow<Flag> (&rows)[N], uint32_t code)
{
    for (const BlockFormatRow<Flag>& row : rows) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

// How a family is read once its header is: the row of its format, the
// configuration's test for the family and the software decoder.
template <typename Flag>
struct BlockFamily {
    const BlockFormatRow<Flag>* format;
    bool (Configuration::*supported)() const;
    void (*decode)(const uint8_t*, uint8_t*, int, int, Flag);
};

// The four letters of a DDS format code, as they read little-endian.
constexpr uint32_t fourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | (uint32_t(uint8_t(code[1])) << 8) | (uint32_t(uint8_t(code[2])) << 16) |
           (uint32_t(uint8_t(code[3])) << 24);
}

// Where a DDS or KTX header keeps the numbers the loaders read: its size
// and the byte offsets of the little-endian words.
struct BlockHeaderLayout {
    int size;
    int width;
    int height;
    int mipmapCount;
    int formatCode;
};

struct BlockHeader {
    uint32_t width;
    uint32_t height;
    uint32_t mipmapCount;
    uint32_t formatCode;
};

// False when the data is shorter than the header.
bool readBlockHeader(const unsigned char* data, ssize_t dataLen, const BlockHeaderLayout& layout, BlockHeader* out)
{
    if (dataLen < layout.size) {
        return false;
    }
    *out = BlockHeader{readCompressedLE32(data + layout.width), readCompressedLE32(data + layout.height),
                       readCompressedLE32(data + layout.mipmapCount), readCompressedLE32(data + layout.formatCode)};
    return true;
}

constexpr BlockHeaderLayout kDDSHeader{128, 16, 12, 28, 84};
constexpr BlockHeaderLayout kKTXHeader{64, 36, 40, 56, 28};

constexpr BlockFormatRow<S3TCDecodeFlag> kS3TCFormats[] = {
    {fourCC("DXT1"), PixelFormat::S3TC_DXT1, S3TCDecodeFlag::DXT1, 8},
    {fourCC("DXT3"), PixelFormat::S3TC_DXT3, S3TCDecodeFlag::DXT3, 16},
    {fourCC("DXT5"), PixelFormat::S3TC_DXT5, S3TCDecodeFlag::DXT5, 16},
};

constexpr BlockFormatRow<ATITCDecodeFlag> kATITCFormats[] = {
    {0x8C92, PixelFormat::ATC_RGB, ATITCDecodeFlag::ATC_RGB, 8},
    {0x8C93, PixelFormat::ATC_EXPLICIT_ALPHA, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA, 16},
    {0x87EE, PixelFormat::ATC_INTERPOLATED_ALPHA, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA, 16},
};

} // namespace

// What DDS and KTX share after their headers: the header's numbers are
// checked, then the levels whose blocks are there are kept or decoded as the
// device's configuration says, and the image takes them over (width and
// height of 0 count as 1, as the chain's levels do).
template <typename Family>
bool Image::adoptBlockChain(const unsigned char* blocks, int64_t available, uint32_t width, uint32_t height,
                            uint32_t mipmapCount, int64_t sizeWordGap, const Family& family)
{
    if (family.format == nullptr || !blockChainHeaderAcceptable(width, height, &mipmapCount)) {
        return false;
    }
    const int blockSize = family.format->blockSize;
    BlockLevel levels[Image::MIPMAP_MAX];
    const int n = blockLevels(width, height, mipmapCount, blockSize, available, sizeWordGap, levels);
    if (n == 0) {
        return false;
    }
    const Configuration* conf = Configuration::getInstance();
    if (conf == nullptr) {
        return false;
    }
    const auto decode = [&family](const unsigned char* source, unsigned char* target, int w, int h) {
        family.decode(source, target, w, h, family.format->flag);
    };
    BlockChain chain;
    if (!fillBlockChain(blocks, available, levels, n, blockSize, (conf->*family.supported)(),
                        family.format->compressedFormat, decode, _mipmaps, &chain)) {
        return false;
    }
    _width = static_cast<int>(std::max<uint32_t>(width, 1));
    _height = static_cast<int>(std::max<uint32_t>(height, 1));
    _renderFormat = chain.renderFormat;
    _data = chain.data;
    _dataLen = chain.dataLen;
    _numberOfMipmaps = chain.levels;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    BlockHeader header;
    if (!readBlockHeader(data, dataLen, kDDSHeader, &header)) {
        return false;
    }
    const BlockFamily<S3TCDecodeFlag> family{findBlockFormat(kS3TCFormats, header.formatCode),
                                             &Configuration::supportsS3TC, s3tc_decode};
    return adoptBlockChain(data + kDDSHeader.size, dataLen - kDDSHeader.size, header.width, header.height,
                           header.mipmapCount, 0, family);
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    BlockHeader header;
    if (!readBlockHeader(data, dataLen, kKTXHeader, &header)) {
        return false;
    }
    // The first level's data starts after the header, the key/value data
    // and that level's 4-byte size word.
    const uint32_t keyValueLength = readCompressedLE32(data + 60);
    const int64_t firstLevel = int64_t(kKTXHeader.size) + keyValueLength + 4;
    if (firstLevel > dataLen) {
        return false;
    }
    const BlockFamily<ATITCDecodeFlag> family{findBlockFormat(kATITCFormats, header.formatCode),
                                              &Configuration::supportsATITC, atitc_decode};
    return adoptBlockChain(data + firstLevel, dataLen - firstLevel, header.width, header.height, header.mipmapCount, 4,
                           family);
}

namespace {
// A TGA's 15- or 16-bit pixel (little-endian A1 R5 G5 B5) as the RGBA5551
// word GL takes. Unless the file's top bit is alpha (tgaAttributeBitIsAlpha)
// it means nothing and the pixel is opaque.
uint16_t tgaPixelToRgba5551(const unsigned char* pixel, bool hasAlpha)
{
    const uint16_t v = static_cast<uint16_t>(pixel[0] | (pixel[1] << 8));
    const uint16_t alpha = hasAlpha ? static_cast<uint16_t>(v >> 15) : 1u;
    return static_cast<uint16_t>(((v & 0x7FFFu) << 1) | alpha);
}

const char* tgaRefusal(const tImageTGA* tga, ssize_t dataLen)
{
    switch (tga->status) {
    case TGA_ERROR_INDEXED_COLOR:
        return "colour-mapped TGA images are not supported";
    case TGA_ERROR_READING_FILE:
        return "the TGA pixel data ends early";
    case TGA_ERROR_MEMORY:
        if (dataLen >= 18 && (tga->type == 2 || tga->type == 3 || tga->type == 10 || tga->type == 11)) {
            return "the TGA header gives an unusable size or depth";
        }
        break;
    default:
        break;
    }
    return "not an image format the engine reads (PNG, JPEG, TIFF, WebP, PVR, PKM, DDS, KTX or TGA)";
}
} // namespace

bool Image::initWithTGAData(const unsigned char* data, ssize_t dataLen)
{
    tImageTGA* tga = tgaLoadBuffer(data, static_cast<long>(dataLen));
    if (tga == nullptr) {
        return refuse("not enough memory to read a TGA");
    }
    if (tga->status != TGA_OK) {
        const char* why = tgaRefusal(tga, dataLen);
        tgaDestroy(tga);
        return refuse(why);
    }
    const bool trueColour = tga->type == 2 || tga->type == 10;
    const bool grey = tga->type == 3 || tga->type == 11;
    bool ok = true;
    if (trueColour && (tga->pixelDepth == 15 || tga->pixelDepth == 16)) {
        _renderFormat = PixelFormat::RGB5A1;
        const bool hasAlpha = tgaAttributeBitIsAlpha(tga);
        const size_t pixels = static_cast<size_t>(tga->width) * static_cast<size_t>(tga->height);
        for (size_t i = 0; i < pixels; ++i) {
            unsigned char* p = tga->imageData + i * 2;
            const uint16_t word = tgaPixelToRgba5551(p, hasAlpha);
            std::memcpy(p, &word, sizeof(word));
        }
    } else if (trueColour && tga->pixelDepth == 24) {
        _renderFormat = PixelFormat::RGB888;
    } else if (trueColour && tga->pixelDepth == 32) {
        _renderFormat = PixelFormat::RGBA8888;
    } else if (grey && tga->pixelDepth == 8) {
        _renderFormat = PixelFormat::I8;
    } else {
        ok = false;
        refuse("TGA images of type " + std::to_string(tga->type) + " with " + std::to_string(tga->pixelDepth) +
               " bits per pixel are not supported");
    }
    if (ok) {
        _width = tga->width;
        _height = tga->height;
        _data = tga->imageData;
        tga->imageData = nullptr;
        _dataLen = static_cast<ssize_t>(_width) * _height * tgaBytesPerPixel(tga);
        _fileType = Format::TGA;
    }
    tgaDestroy(tga);
    return ok;
}

} // namespace fw
