/*
 * Turns images, text and raw pixels into one OpenGL texture and draws it as a quad. The image and
 * text initialisers convert pixels where a conversion applies, then reach initWithMipmaps,
 * directly or through initWithData, which replaces the GL texture, sets filters, uploads the
 * levels and records the size. It also clears the premultiplied flag, so the callers set that flag
 * after the upload. Filter changes go through setFilters, which relies on the level counts to keep
 * a partial mipmap chain drawable. The default alpha pixel format is shared by all textures.
 */
#include "renderer/Texture2D.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Configuration.h"
#include "base/Data.h"
#include "base/NumberCast.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "platform/Device.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace fw {

namespace {

// Read when a texture is initialised from text, or from an image without a format argument. A
// change therefore affects later initialisations and leaves uploaded textures alone.
PixelFormat s_defaultAlphaPixelFormat = PixelFormat::AUTO;

// Levels of a full mipmap chain: halving the larger side down to 1.
int completeMipmapLevels(int width, int height)
{
    // The larger side decides, because the smaller one stays at 1 once it gets there. For 100 x 30
    // the side goes 100, 50, 25, 12, 6, 3, 1, which is 7 levels.
    int side = width > height ? width : height;
    int levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

bool samplesMipmaps(GLenum minFilter)
{
    return minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_LINEAR_MIPMAP_NEAREST ||
           minFilter == GL_NEAREST_MIPMAP_LINEAR || minFilter == GL_LINEAR_MIPMAP_LINEAR;
}

// The filter that reads level 0 the way a mipmap filter reads each level.
GLenum levelZeroFilter(GLenum minFilter)
{
    // In these GL names the first word is the sampling inside a level and the last the blending
    // between levels. Only the first matters here: GL_NEAREST_MIPMAP_LINEAR gives GL_NEAREST.
    return minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR ? GL_NEAREST : GL_LINEAR;
}

float contentScaleFactor()
{
    DirectorBridge* director = DirectorBridge::get();
    // Without a director the factor is 1, so points and pixels are the same.
    return director ? director->getContentScaleFactor() : 1.0f;
}

// The device renderer's alignment code: high nibble vertical (1 top, 2
// bottom, 3 centre), low nibble horizontal (1 left, 2 right, 3 centre); 0 for
// a value outside the enumerations.
unsigned textAlignmentCode(TextHAlignment h, TextVAlignment v)
{
    unsigned vertical = 0;
    switch (v) {
    case TextVAlignment::TOP:
        vertical = 0x10;
        break;
    case TextVAlignment::CENTER:
        vertical = 0x30;
        break;
    case TextVAlignment::BOTTOM:
        vertical = 0x20;
        break;
    default:
        // The early return keeps a bad vertical value from yielding a code with only the
        // horizontal nibble set, which the caller's test for 0 would let through.
        return 0;
    }
    switch (h) {
    case TextHAlignment::LEFT:
        return vertical | 0x1;
    case TextHAlignment::CENTER:
        return vertical | 0x3;
    case TextHAlignment::RIGHT:
        return vertical | 0x2;
    default:
        return 0;
    }
}

uint8_t luminance(uint8_t r, uint8_t g, uint8_t b)
{
    // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and the result
    // cannot exceed a byte. Pure red gives (76245 + 500) / 1000 = 76.
    return static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

uint16_t to565(uint8_t r, uint8_t g, uint8_t b)
{
    // Keeps the top 5, 6 and 5 bits, with red highest. For 255, 128, 0 that is 31, 32 and 0,
    // packed as 0xFC00.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint16_t to4444(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // The high nibble of each channel is kept, red first: 0x12, 0x34, 0x56, 0x78 becomes 0x1357.
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

uint16_t to5551(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Alpha shrinks to its top bit: 128 and above become opaque, 127 and below fully transparent.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Bytes per pixel of the formats the conversion reads or writes; 0 for others.
int convertibleBytes(PixelFormat format)
{
    switch (format) {
    case PixelFormat::RGBA8888:
        return 4;
    case PixelFormat::RGB888:
        return 3;
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
        return 2;
    case PixelFormat::A8:
    case PixelFormat::I8:
        return 1;
    default:
        return 0;
    }
}

// Writes one pixel given as r, g, b, a in the target format. The luminance
// targets use the grey value passed in, which the caller takes from the
// source's own intensity or computes from its colour.
void writePixel(PixelFormat to, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t grey, unsigned char* out)
{
    switch (to) {
    case PixelFormat::RGBA8888:
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
        break;
    case PixelFormat::RGB888:
        out[0] = r;
        out[1] = g;
        out[2] = b;
        break;
    case PixelFormat::RGB565: {
        uint16_t v = to565(r, g, b);
        // The packed value is copied in the machine's own byte order; memcpy avoids writing
        // through a cast pointer, which would need an aligned address.
        std::memcpy(out, &v, 2);
        break;
    }
    case PixelFormat::RGBA4444: {
        uint16_t v = to4444(r, g, b, a);
        std::memcpy(out, &v, 2);
        break;
    }
    case PixelFormat::RGB5A1: {
        uint16_t v = to5551(r, g, b, a);
        std::memcpy(out, &v, 2);
        break;
    }
    case PixelFormat::A8:
        out[0] = a;
        break;
    case PixelFormat::I8:
        out[0] = grey;
        break;
    case PixelFormat::AI88:
        out[0] = grey;
        out[1] = a;
        break;
    default:
        break;
    }
}

// Whether the table has the conversion: from the four origins below to any
// uncompressed target, except to the origin's own form and from the
// intensity formats to those that would only copy them (I8 -> A8/I8, AI88
// -> AI88).
bool conversionExists(PixelFormat from, PixelFormat to)
{
    // Zero bytes per pixel marks a target that writePixel cannot produce, such as a compressed
    // format.
    if (convertibleBytes(to) == 0) {
        return false;
    }
    switch (from) {
    case PixelFormat::I8:
        return to != PixelFormat::A8 && to != PixelFormat::I8;
    case PixelFormat::AI88:
        return to != PixelFormat::AI88;
    case PixelFormat::RGB888:
    case PixelFormat::RGBA8888:
        // This also accepts RGB888 to RGB888 and RGBA8888 to RGBA8888; convertDataToFormat has
        // already returned for equal formats before it asks.
        return true;
    default:
        return false;
    }
}

} // namespace

Texture2D::Texture2D() = default;

TextureGLNames getTextureGLNames(const Texture2D* texture)
{
    // A null texture yields the default-constructed names, so callers need no null check of their
    // own.
    TextureGLNames names;
    if (texture) {
        names.name = texture->getName();
        names.alphaName = texture->getAlphaTextureName();
    }
    return names;
}

Texture2D::~Texture2D()
{
    FW_SAFE_RELEASE(_alphaTexture);
    FW_SAFE_RELEASE(_shaderProgram);
    _ninePatchInfo.reset();
    // Deletes the GL texture, so the last reference must be dropped while the GL context is still
    // current.
    releaseGLTexture();
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    if (alphaTexture) {
        // Retaining before releasing matters when the same texture is set again: releasing first
        // could destroy it while it is still needed.
        alphaTexture->retain();
        FW_SAFE_RELEASE(_alphaTexture);
        _alphaTexture = alphaTexture;
        _hasPremultipliedAlpha = true;
    }
}

void Texture2D::setGLProgram(GLProgram* program)
{
    // The new program is retained first for the same reason as in setAlphaTexture. Here null is
    // accepted and clears the program, after which drawQuad draws nothing.
    FW_SAFE_RETAIN(program);
    FW_SAFE_RELEASE(_shaderProgram);
    _shaderProgram = program;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat;
}

const PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    // The fw:: qualifier is needed: the bare name would find this member function and call itself
    // without end.
    return fw::getPixelFormatInfoMap();
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const
{
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    // A format missing from the table reports 0 bits, so check for 0 before dividing by the
    // result.
    return info ? static_cast<unsigned int>(info->bpp) : 0u;
}

const char* Texture2D::getStringForFormat() const
{
    return getStringForFormat(_pixelFormat);
}

const char* Texture2D::getStringForFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::RGBA8888:
        return "RGBA8888";
    case PixelFormat::RGB888:
        return "RGB888";
    case PixelFormat::RGB565:
        return "RGB565";
    case PixelFormat::A8:
        return "A8";
    case PixelFormat::I8:
        return "I8";
    case PixelFormat::AI88:
        return "AI88";
    case PixelFormat::RGBA4444:
        return "RGBA4444";
    case PixelFormat::RGB5A1:
        return "RGB5A1";
    case PixelFormat::PVRTC4:
        return "PVRTC4";
    case PixelFormat::PVRTC4A:
        return "PVRTC4A";
    case PixelFormat::PVRTC2:
        return "PVRTC2";
    case PixelFormat::PVRTC2A:
        return "PVRTC2A";
    case PixelFormat::ETC:
        return "ETC";
    case PixelFormat::S3TC_DXT1:
        return "S3TC_DXT1";
    case PixelFormat::S3TC_DXT3:
        return "S3TC_DXT3";
    case PixelFormat::S3TC_DXT5:
        return "S3TC_DXT5";
    case PixelFormat::ATC_RGB:
        return "ATC_RGB";
    case PixelFormat::ATC_EXPLICIT_ALPHA:
        return "ATC_EXPLICIT_ALPHA";
    case PixelFormat::ATC_INTERPOLATED_ALPHA:
        return "ATC_INTERPOLATED_ALPHA";
    default:
        // Callers must test for null before printing the name. The other results are string
        // literals and are not to be freed.
        return nullptr;
    }
}

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen)
{
    // Nothing is allocated on this path. Callers must use the returned format rather than the one
    // they asked for, and compare *outData with their input to know whether to free it.
    if (format == PixelFormat::AUTO || format == originFormat || !conversionExists(originFormat, format)) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    const int inBytes = convertibleBytes(originFormat);
    const int outBytes = convertibleBytes(format);
    // Trailing bytes that do not fill a pixel are dropped: 10 bytes of RGB888 give 3 pixels, and 6
    // bytes of RGB565 output.
    const ssize_t pixels = dataLen > 0 ? dataLen / inBytes : 0;
    // At least one byte is requested, because malloc(0) may return null and an empty input would
    // then look like a failed allocation.
    auto* out =
        static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pixels * outBytes > 0 ? pixels * outBytes : 1)));
    // When memory runs out the unconverted input is handed back with its own format, so the upload
    // can still go ahead.
    if (!out) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    for (ssize_t i = 0; i < pixels; ++i) {
        const unsigned char* in = data + i * inBytes;
        uint8_t r, g, b, a, grey;
        // Each origin is widened to r, g, b, a and grey, so writePixel needs one case per target
        // instead of one per pair. Intensity formats repeat their value as colour, and formats
        // without alpha count as opaque.
        switch (originFormat) {
        case PixelFormat::I8:
            r = g = b = grey = in[0];
            a = 255;
            break;
        case PixelFormat::AI88:
            r = g = b = grey = in[0];
            a = in[1];
            break;
        case PixelFormat::RGB888:
            r = in[0];
            g = in[1];
            b = in[2];
            a = 255;
            grey = luminance(r, g, b);
            break;
        default: // RGBA8888
            r = in[0];
            g = in[1];
            b = in[2];
            a = in[3];
            grey = luminance(r, g, b);
            break;
        }
        // From RGB888 the alpha target carries the luminance: there is no
        // alpha to copy.
        if (originFormat == PixelFormat::RGB888 && format == PixelFormat::A8) {
            a = grey;
        }
        writePixel(format, r, g, b, a, grey, out + i * outBytes);
    }
    *outData = out;
    *outDataLen = pixels * outBytes;
    return format;
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                             const Size& /*contentSize*/)
{
    // Wraps the pixels as a chain of one level. The const is cast away just to fit the struct's
    // field; the upload only reads the bytes.
    MipmapInfo mipmap;
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    mipmap.len = static_cast<int>(dataLen);
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    // This and the next two checks run before any GL call, so a refusal here leaves an earlier
    // texture untouched. A side of 0 is accepted.
    if (mipmapsNum < 1 || !mipmaps || pixelsWide < 0 || pixelsHigh < 0) {
        return false;
    }
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (!info) {
        return false;
    }
    Configuration* conf = Configuration::getInstance();
    // Support for any one compressed family passes this test. A format the driver does not take
    // shows up as a GL error in the upload loop.
    if (info->compressed && !conf->supportsPVRTC() && !conf->supportsETC() && !conf->supportsS3TC() &&
        !conf->supportsATITC()) {
        return false;
    }

    // Rows are packed as tightly as the pixels need: the largest alignment
    // that divides one row of the single level, else byte alignment.
    if (mipmapsNum == 1 && !info->compressed) {
        const unsigned int bytesPerRow =
            static_cast<unsigned int>(pixelsWide) * static_cast<unsigned int>(info->bpp) / 8;
        // OpenGL expects each row to start at a multiple of this alignment, so one that does not
        // divide the row length would skew the image. RGBA8888 at width 5 has 20 bytes per row and
        // gets 4; RGB888 at width 3 has 9 and gets 1.
        GLint alignment = 1;
        if (bytesPerRow % 8 == 0) {
            alignment = 8;
        } else if (bytesPerRow % 4 == 0) {
            alignment = 4;
        } else if (bytesPerRow % 2 == 0) {
            alignment = 2;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    } else {
        // With several levels the row length changes from level to level, so one alignment taken
        // from level 0 might not fit the smaller ones; 1 fits them all.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }

    // The old texture is deleted before _name is overwritten, otherwise its name would be lost and
    // its memory leaked.
    releaseGLTexture();
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);
    // Both counts must be set before setFilters runs below, since it compares them to decide
    // whether a mipmap filter can be used.
    _levelCount = mipmapsNum;
    _completeLevelCount = completeMipmapLevels(pixelsWide, pixelsHigh);

    if (mipmapsNum == 1) {
        setFilters(_antialiasEnabled ? GL_LINEAR : GL_NEAREST, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    } else {
        setFilters(_antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST,
                   _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    }
    // Core OpenGL ES 2 treats a texture whose sides are not powers of two as incomplete, and
    // samples it as black, unless both wraps clamp to the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Reported with the place the error surfaced; it may have been left by
    // earlier code, so it does not fail the upload.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", err, "fw/renderer/FWTexture2D", "initWithMipmaps", 663);
    }

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, mipmaps[i].len,
                                   mipmaps[i].address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->internalFormat), width, height, 0, info->format,
                         info->type, mipmaps[i].address);
        }
        // Checked after each level, so the first one refused ends the upload. The size and format
        // fields below are then not updated, although _name already refers to the new texture.
        if (glGetError() != GL_NO_ERROR) {
            return false;
        }
        // Halving rounds down and stops at 1, as OpenGL requires of successive levels: 100 x 30 is
        // followed by 50 x 15, 25 x 7, 12 x 3, 6 x 1, 3 x 1 and 1 x 1.
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }

    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    // The image fills the whole texture, so the coordinates run to 1.
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Every initialisation clears the flag. A mark left by setAlphaTexture is lost here too, so
    // the alpha texture has to be set after the upload.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    if (GLProgramCache* programs = GLProgramCache::getInstance()) {
        setGLProgram(programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    }
    return true;
}

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, s_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (!image) {
        return false;
    }
    // Stored before the upload so that the message in setFilters can name the image.
    _filePath = image->getFilePath();

    // Also refuses every image before the GL facts are known (the maximum is
    // 0 then): there is no context to upload to.
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    if (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize) {
        return false;
    }

    const PixelFormat renderFormat = image->getRenderFormat();
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO) {
        format = renderFormat;
    }
    const int width = image->getWidth();
    const int height = image->getHeight();
    const Size size(static_cast<float>(width), static_cast<float>(height));

    bool uploaded = false;
    // Mipmapped and compressed images go up in their own format and the requested one is ignored:
    // convertDataToFormat takes a single run of uncompressed pixels.
    if (image->getNumberOfMipmaps() > 1) {
        uploaded = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, width, height);
    } else if (image->isCompressed()) {
        uploaded = initWithData(image->getData(), image->getDataLen(), renderFormat, width, height, size);
    } else {
        unsigned char* converted = nullptr;
        ssize_t convertedLen = 0;
        const PixelFormat resulting =
            convertDataToFormat(image->getData(), image->getDataLen(), renderFormat, format, &converted, &convertedLen);
        // Uploads with the format the conversion reports, which is the image's own when no
        // conversion took place.
        uploaded = initWithData(converted, convertedLen, resulting, width, height, size);
        // A different pointer means the conversion allocated a buffer. OpenGL has copied the
        // pixels by now, so it can be freed; the image's own data must not be.
        if (converted != image->getData()) {
            std::free(converted);
        }
    }
    // Has to follow the upload, because initWithMipmaps resets the flag to false.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    // A failed upload leaves no usable texture: callers must not keep it.
    return uploaded;
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize, const Size& dimensions,
                               TextHAlignment hAlignment, TextVAlignment vAlignment, bool enableWrap, int overflow)
{
    // Fields not set here keep the defaults of FontDefinition; the overload below does the
    // checking, scaling and drawing.
    FontDefinition definition;
    definition._fontName = fontName;
    definition._fontSize = saturatingCast<int>(fontSize);
    definition._dimensions = dimensions;
    definition._alignment = hAlignment;
    definition._vertAlignment = vAlignment;
    definition._fontFillColor = Color3B(255, 255, 255);
    definition._enableWrap = enableWrap;
    definition._overflow = overflow;
    return initWithString(text, definition);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    const unsigned align = textAlignmentCode(textDefinition._alignment, textDefinition._vertAlignment);
    // 0 means one of the two alignments lies outside its enumeration, and no text is drawn.
    if (align == 0) {
        return false;
    }

    // The renderer works in pixels.
    const float scale = contentScaleFactor();
    // A copy is scaled, so the caller's definition stays in points and can be used again. At
    // factor 2, size 12 in a 100 x 50 box becomes 24 in 200 x 100.
    FontDefinition definition = textDefinition;
    definition._fontSize = saturatingCast<int>(static_cast<double>(definition._fontSize) * scale);
    definition._dimensions = Size(definition._dimensions.width * scale, definition._dimensions.height * scale);
    definition._stroke._strokeSize *= scale;
    // The device renderer is always asked for text without a shadow, whatever the caller's
    // definition says.
    definition._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(text, definition, align, width, height, premultiplied);
    // The upload reads 4 bytes per pixel, so a shorter buffer would be read past its end: 64 x 32
    // needs 8192 bytes. The casts come before the multiplication so that the product is not
    // computed in int.
    if (pixels.isNull() || width <= 0 || height <= 0 ||
        pixels.getSize() < static_cast<ssize_t>(width) * static_cast<ssize_t>(height) * 4) {
        return false;
    }

    PixelFormat format = PixelFormat::RGBA8888;
    unsigned char* data = pixels.getBytes();
    ssize_t dataLen = pixels.getSize();
    unsigned char* converted = data;
    // The rendered pixels are already RGBA8888, so AUTO and RGBA8888 skip the conversion and
    // converted keeps pointing at them.
    if (s_defaultAlphaPixelFormat != PixelFormat::AUTO && s_defaultAlphaPixelFormat != PixelFormat::RGBA8888) {
        format =
            convertDataToFormat(data, dataLen, PixelFormat::RGBA8888, s_defaultAlphaPixelFormat, &converted, &dataLen);
    }
    const bool uploaded = initWithData(converted, dataLen, format, width, height,
                                       Size(static_cast<float>(width), static_cast<float>(height)));
    // Only a converted buffer is freed here; the original pixels belong to the local Data object.
    if (converted != data) {
        std::free(converted);
    }
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    // Compressed textures are refused because glTexSubImage2D takes uncompressed pixels only.
    if (_name == 0 || !info || info->compressed) {
        return false;
    }
    GL::bindTexture2D(_name);
    // Other mipmap levels keep the old picture until generateMipmap rebuilds them from level 0.
    // The data must already be in the texture's format, since nothing is converted here.
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

void Texture2D::setTexParameters(const TexParams& texParams)
{
    if (_name == 0) {
        return;
    }
    // Filter and wrap calls act on whichever texture is bound, so the bind has to come first.
    GL::bindTexture2D(_name);
    setFilters(texParams.minFilter, texParams.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
}

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled) {
        return;
    }
    // The choice is stored even when there is no GL texture yet; the next initWithMipmaps picks
    // its filters from it.
    _antialiasEnabled = false;
    if (_name == 0) {
        return;
    }
    GL::bindTexture2D(_name);
    setFilters(_hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = true;
    if (_name == 0) {
        return;
    }
    GL::bindTexture2D(_name);
    setFilters(_hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR, GL_LINEAR);
}

void Texture2D::setFilters(GLenum minFilter, GLenum magFilter)
{
    // Recorded before any substitution, so that generateMipmap can later restore the filter that
    // was really asked for.
    _requestedMinFilter = minFilter;
    // A 256 x 256 texture uploaded with 4 of its 9 levels and GL_LINEAR_MIPMAP_NEAREST is given
    // GL_LINEAR. A single-level texture asked for a mipmap filter is treated the same way. The
    // magnification filter needs no check, as it reads level 0 only.
    if (_levelCount > 0 && _levelCount < _completeLevelCount && samplesMipmaps(minFilter)) {
        const GLenum levelZero = levelZeroFilter(minFilter);
        log("Texture2D: \"%s\" has %d of its %d mipmap levels; it is minified with 0x%04X instead of 0x%04X",
            _filePath.c_str(), _levelCount, _completeLevelCount, levelZero, minFilter);
        minFilter = levelZero;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    _minFilter = minFilter;
    _magFilter = magFilter;
}

void Texture2D::generateMipmap()
{
    if (_name == 0) {
        return;
    }
    GL::bindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    _hasMipmaps = true;
    // Must be updated before setFilters is called, which would otherwise still see a partial chain
    // and replace the filter again.
    _levelCount = _completeLevelCount;
    // The two differ only if setFilters had to substitute a level-0 filter; with the chain
    // complete, the requested one now goes through.
    if (_requestedMinFilter != _minFilter) {
        setFilters(_requestedMinFilter, _magFilter);
    }
}

void Texture2D::drawAtPoint(const Vec2& point)
{
    // The quad is measured in pixels, not points, and covers just the used part: 100 pixels with
    // _maxS at 0.5 draw 50 wide.
    const GLfloat width = static_cast<GLfloat>(_pixelsWide) * _maxS;
    const GLfloat height = static_cast<GLfloat>(_pixelsHigh) * _maxT;
    const GLfloat vertices[] = {
        point.x, point.y, point.x + width, point.y, point.x, point.y + height, point.x + width, point.y + height,
    };
    drawQuad(vertices);
}

void Texture2D::drawInRect(const Rect& rect)
{
    const GLfloat left = rect.origin.x;
    const GLfloat bottom = rect.origin.y;
    const GLfloat right = rect.origin.x + rect.size.width;
    const GLfloat top = rect.origin.y + rect.size.height;
    // The corner order left-bottom, right-bottom, left-top, right-top is what drawQuad's
    // coordinates and the triangle strip expect.
    const GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};
    drawQuad(vertices);
}

void Texture2D::drawQuad(const GLfloat* vertices)
{
    if (!_shaderProgram || _name == 0) {
        return;
    }
    // One pair per vertex, in the same order. The edge with the smaller y gets _maxT and the other
    // gets 0, so the first row of pixel data lands at the larger y.
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::bindTexture2D(_name);

    // The pointers are client memory: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    // The vertices may live on the caller's stack, because OpenGL reads client arrays before this
    // call returns.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

Size Texture2D::getContentSize() const
{
    const float scale = contentScaleFactor();
    // Guards the division: with a factor of 0 or less the size comes back in pixels. Otherwise 200
    // x 100 at factor 2 gives 100 x 50.
    if (scale <= 0.0f) {
        return _contentSize;
    }
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::releaseGLTexture()
{
    if (_name) {
        GL::deleteTexture(_name);
    }
    // Zero marks the texture as gone, so a second call, or the destructor after an explicit
    // release, deletes nothing. Updates and drawing then return early.
    _name = 0;
}

std::string Texture2D::getDescription() const
{
    char buf[160];
    // snprintf never writes past the buffer; a longer text would be cut off.
    std::snprintf(buf, sizeof(buf), "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name, static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
    return buf;
}

void Texture2D::addSpriteFrameCapInset(const void* spriteFrame, const Rect& capInsets)
{
    // Created on first use, so isContain9PatchInfo turns true here and no later call in this class
    // resets it.
    if (!_ninePatchInfo) {
        _ninePatchInfo = std::make_unique<NinePatchInfo>();
    }
    if (spriteFrame == nullptr) {
        _ninePatchInfo->capInsetSize = capInsets;
    } else {
        // A second call for the same frame replaces its rectangle. The key is a bare address and
        // keeps nothing alive, so remove the entry before the frame dies, or a new frame at that
        // address would inherit it.
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
    }
}

Rect Texture2D::getSpriteFrameCapInset(const void* spriteFrame) const
{
    if (!_ninePatchInfo) {
        return Rect::ZERO;
    }
    if (spriteFrame != nullptr) {
        auto it = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (it != _ninePatchInfo->capInsetMap.end()) {
            return it->second;
        }
    }
    return _ninePatchInfo->capInsetSize;
}

void Texture2D::removeSpriteFrameCapInset(const void* spriteFrame)
{
    if (_ninePatchInfo) {
        // Only the frame's own entry goes, and lookups for it then fall back to the texture-wide
        // rectangle. Null erases nothing, since null is not used as a key.
        _ninePatchInfo->capInsetMap.erase(spriteFrame);
    }
}

} // namespace fw
