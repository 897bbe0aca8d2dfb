// A decoded image: pixels (or compressed blocks) with their layout, size,
// mipmap levels and premultiplied flag, made from the bytes of an image file.
// Textures are made from it; it also saves itself as PNG or JPEG.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "math/Vec2.h"
#include "platform/PixelFormat.h"

namespace fw {

struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

class Image : public Ref {
public:
    enum class Format {
        JPG,
        PNG,
        TIFF,
        WEBP,
        PVR,
        ETC,
        S3TC,
        ATITC,
        TGA,
        RAW_DATA,
        UNKNOWN,
    };

    // The mipmap table's size: files claiming more levels are refused.
    static constexpr int MIPMAP_MAX = 16;

    Image();
    ~Image() override;

    // Whether RGBA PNGs are premultiplied as they load (initially true).
    static void setPNGPremultipliedAlphaEnabled(bool enabled);
    // Whether PVR version 2 files hold premultiplied pixels (initially false).
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // Resolves the name through FileUtils, records the full path, reads and decodes.
    bool initWithImageFile(const std::string& path);
    // The same for a path that is already full; safe on the texture loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    // Decodes a whole file held in memory, gzip or FWZ wrapped or not. The
    // format comes from the bytes, never from a name. Data that cannot be
    // read is refused with one log line naming the file and the reason.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width × height RGBA8888 pixels. A positive dataLen must cover
    // them; 0 means the caller vouches for the buffer.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    // Looked up in the pixel-format table; formats without an entry answer
    // 0 and false.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    // PNG when the lower-cased name contains ".png", JPEG (best quality)
    // otherwise; isToRGB drops alpha. The file is replaced atomically. False
    // when the image is not RGBA8888 or RGB888 or the file cannot be written.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    // The alpha (0-255) of the RGBA8888 pixel at the position, printing the
    // lines "颜色" and "阿尔法%d"; 0 outside the image or for other formats.
    float getPixelColor(const Vec2& position);

    // What the byte detector makes of a buffer (the first match wins).
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

protected:
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    bool initWithTGAData(const unsigned char* data, ssize_t dataLen);

    bool saveImageToPNG(const std::string& filePath, bool isToRGB);
    bool saveImageToJPG(const std::string& filePath);

    // R, G, B times (alpha + 1) >> 8, for RGBA8888 data.
    void premultipliedAlpha();
    // Drops whatever a failed loader left, so the image is empty again.
    void resetData();
    // Records why the loader refuses the data (for the one line that names
    // the file) and returns false.
    bool refuse(std::string reason);
    void logRefusal() const;
    // Reads a DDS or KTX chain of block-compressed levels as family (the
    // loader's description of its format) says and takes it over.
    template <typename Family>
    bool adoptBlockChain(const unsigned char* blocks, int64_t available, uint32_t width, uint32_t height,
                         uint32_t mipmapCount, int64_t sizeWordGap, const Family& family);

    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
    // Why the last load failed, when the loader could tell.
    std::string _refusal;

    // Set from the main thread, read by the texture loader thread too.
    static std::atomic<bool> s_PNGPremultipliedAlphaEnabled;
    static std::atomic<bool> s_PVRImagesHavePremultipliedAlpha;
};

} // namespace fw
