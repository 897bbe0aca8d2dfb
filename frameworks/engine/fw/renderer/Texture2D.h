// One GL ES 2D texture made from a decoded image, raw pixels, mipmap levels or
// device-rendered text: it converts the pixels to the wanted pixel format,
// uploads them and keeps the size and texture coordinates that drawing needs.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "platform/FontDefinition.h"
#include "platform/Image.h"
#include "platform/PixelFormat.h"

namespace fw {

class GLProgram;

class Texture2D : public Ref {
public:
    using PixelFormat = fw::PixelFormat;

    // Filters and wraps as GL enums.
    struct TexParams {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };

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
    // One level; the content size is not used.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // With the default alpha pixel format.
    bool initWithImage(Image* image);
    // NONE or AUTO keep the image's own format. False when nothing was uploaded.
    bool initWithImage(Image* image, PixelFormat format);
    // The text drawn by the device's text renderer in the definition's style
    // and alignment.
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP, bool enableWrap = true, int overflow = 0);
    // Replaces a rectangle of level 0 with pixels in the texture's own format.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    void setTexParameters(const TexParams& texParams);
    // Nearest (alias) or linear (antialias) filtering; the alpha texture keeps its own.
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    void generateMipmap();

    // Draw the texture with its own program, in the current matrices.
    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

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
    // In points: the pixel size divided by the director's content scale factor.
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return _contentSize; }
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    // Whether both filters are plain GL_LINEAR (no mipmap filtering), as this
    // object last set them: what the renderer puts back after drawing a
    // batch with nearest sampling.
    bool isLinearFiltered() const { return _minFilter == GL_LINEAR && _magFilter == GL_LINEAR; }
    const std::string& getPath() const { return _filePath; }

    // The format's name, or null for AUTO, BGRA8888 and NONE.
    const char* getStringForFormat() const;
    static const char* getStringForFormat(PixelFormat format);
    unsigned int getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }
    unsigned int getBitsPerPixelForFormat(PixelFormat format) const;

    virtual std::string getDescription() const;

    // Nine-patch cap insets: a texture-wide rectangle (null frame) and one per
    // sprite frame, keyed by the frame's identity only: the texture never
    // looks inside a frame, so it takes the frame's address.
    void addSpriteFrameCapInset(const void* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    // The frame's rectangle, else the texture-wide one; zero when there is no info.
    Rect getSpriteFrameCapInset(const void* spriteFrame) const;
    void removeSpriteFrameCapInset(const void* spriteFrame);

protected:
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<const void*, Rect> capInsetMap;
    };

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    // The filters last given to the GL texture.
    GLenum _minFilter = GL_LINEAR;
    GLenum _magFilter = GL_LINEAR;
    // The minification filter last asked for: what a mipmap chain completed
    // later by generateMipmap puts back.
    GLenum _requestedMinFilter = GL_LINEAR;
    // Levels the GL texture holds (0 before an upload) and the levels a
    // complete chain of its size has.
    int _levelCount = 0;
    int _completeLevelCount = 0;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
    bool _valid = true;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;

private:
    void drawQuad(const GLfloat* vertices);
    // Sets both filters of the bound texture and records them. A mipmap
    // minification filter on a texture without all its levels would sample
    // the missing ones (GL then draws black): the level-0 filter of the same
    // kind is used instead, with a log line.
    void setFilters(GLenum minFilter, GLenum magFilter);
};

} // namespace fw
