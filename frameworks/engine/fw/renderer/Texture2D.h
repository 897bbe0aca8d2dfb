// One GL ES 2D texture made from a decoded image or raw pixels: it converts
// the pixels to the wanted pixel format, uploads them and keeps the size and
// texture coordinates that drawing needs.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "platform/Image.h"
#include "platform/PixelFormat.h"

namespace fw {

class Texture2D : public Ref {
public:
    using PixelFormat = fw::PixelFormat;

    Texture2D();
    ~Texture2D() override;

    // The format images with alpha are converted to when no format is asked
    // for; AUTO keeps each image's own format.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // Converts pixels between the uncompressed formats. Returns the format of
    // *outData: the wanted one when a conversion exists (then *outData is a
    // new malloc'ed buffer the caller frees), else the origin format with
    // *outData pointing at the input.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);

    // Uploads the levels; level i is width and height halved i times.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // With the default alpha pixel format.
    bool initWithImage(Image* image);
    // NONE or AUTO keep the image's own format.
    bool initWithImage(Image* image, PixelFormat format);

    // Deletes the GL texture; the object stays usable for a new init.
    void releaseGLTexture();

    // The companion texture holding the alpha channel; setting one (retained)
    // marks this texture premultiplied. Null is ignored.
    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    GLuint getAlphaTextureName() const { return _alphaTexture ? _alphaTexture->getName() : 0; }

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    const std::string& getPath() const { return _filePath; }

    unsigned int getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }
    unsigned int getBitsPerPixelForFormat(PixelFormat format) const;

    virtual std::string getDescription() const;

private:
    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    bool _antialiasEnabled = true;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
};

} // namespace fw
