#include "renderer/Texture2D.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Configuration.h"
#include "base/fwMacros.h"
#include "base/fwLog.h"
#include "renderer/GLStateCache.h"

namespace fw {

namespace {

PixelFormat s_defaultAlphaPixelFormat = PixelFormat::AUTO;

uint8_t luminance(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

uint16_t to565(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint16_t to4444(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

uint16_t to5551(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Bytes per pixel of the formats the conversion reads or writes; 0 for others.
int convertibleBytes(PixelFormat format)
{
    switch (format) {
    case PixelFormat::RGBA8888: return 4;
    case PixelFormat::RGB888: return 3;
    case PixelFormat::RGB565:
    case PixelFormat::AI88:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1: return 2;
    case PixelFormat::A8:
    case PixelFormat::I8: return 1;
    default: return 0;
    }
}

// Writes one pixel given as r, g, b, a in the target format. The luminance
// targets use the grey value passed in, which the caller takes from the
// source's own intensity or computes from its colour.
void writePixel(PixelFormat to, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t grey, unsigned char* out)
{
    switch (to) {
    case PixelFormat::RGBA8888: out[0] = r; out[1] = g; out[2] = b; out[3] = a; break;
    case PixelFormat::RGB888: out[0] = r; out[1] = g; out[2] = b; break;
    case PixelFormat::RGB565: { uint16_t v = to565(r, g, b); std::memcpy(out, &v, 2); break; }
    case PixelFormat::RGBA4444: { uint16_t v = to4444(r, g, b, a); std::memcpy(out, &v, 2); break; }
    case PixelFormat::RGB5A1: { uint16_t v = to5551(r, g, b, a); std::memcpy(out, &v, 2); break; }
    case PixelFormat::A8: out[0] = a; break;
    case PixelFormat::I8: out[0] = grey; break;
    case PixelFormat::AI88: out[0] = grey; out[1] = a; break;
    default: break;
    }
}

// Whether the table has the conversion: from the four origins below to any
// uncompressed target, except to the origin's own form and from the
// intensity formats to those that would only copy them (I8 -> A8/I8, AI88
// -> AI88).
bool conversionExists(PixelFormat from, PixelFormat to)
{
    if (convertibleBytes(to) == 0) {
        return false;
    }
    switch (from) {
    case PixelFormat::I8: return to != PixelFormat::A8 && to != PixelFormat::I8;
    case PixelFormat::AI88: return to != PixelFormat::AI88;
    case PixelFormat::RGB888:
    case PixelFormat::RGBA8888: return true;
    default: return false;
    }
}

} // namespace

Texture2D::Texture2D() = default;

TextureGLNames getTextureGLNames(const Texture2D* texture)
{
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
    releaseGLTexture();
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    if (alphaTexture) {
        alphaTexture->retain();
        FW_SAFE_RELEASE(_alphaTexture);
        _alphaTexture = alphaTexture;
        _hasPremultipliedAlpha = true;
    }
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

const PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return fw::getPixelFormatInfoMap(); }

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const
{
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    return info ? static_cast<unsigned int>(info->bpp) : 0u;
}

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen)
{
    if (format == PixelFormat::AUTO || format == originFormat || !conversionExists(originFormat, format)) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    const int inBytes = convertibleBytes(originFormat);
    const int outBytes = convertibleBytes(format);
    const ssize_t pixels = dataLen / inBytes;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pixels * outBytes > 0 ? pixels * outBytes : 1)));
    if (!out) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    for (ssize_t i = 0; i < pixels; ++i) {
        const unsigned char* in = data + i * inBytes;
        uint8_t r, g, b, a, grey;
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
            r = in[0]; g = in[1]; b = in[2]; a = 255;
            grey = luminance(r, g, b);
            break;
        default: // RGBA8888
            r = in[0]; g = in[1]; b = in[2]; a = in[3];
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

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/)
{
    MipmapInfo mipmap;
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    mipmap.len = static_cast<int>(dataLen);
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    if (mipmapsNum < 1 || !mipmaps) {
        return false;
    }
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (!info) {
        return false;
    }
    Configuration* conf = Configuration::getInstance();
    if (info->compressed && !conf->supportsPVRTC() && !conf->supportsETC() && !conf->supportsS3TC() &&
        !conf->supportsATITC()) {
        return false;
    }

    if (mipmapsNum == 1 && !info->compressed) {
        const unsigned int bytesPerRow = static_cast<unsigned int>(pixelsWide) * static_cast<unsigned int>(info->bpp) / 8;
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
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }

    releaseGLTexture();
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    if (mipmapsNum == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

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
        if (glGetError() != GL_NO_ERROR) {
            return false;
        }
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }

    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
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

    if (image->getNumberOfMipmaps() > 1) {
        initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, width, height);
    } else if (image->isCompressed()) {
        initWithData(image->getData(), image->getDataLen(), renderFormat, width, height, size);
    } else {
        unsigned char* converted = nullptr;
        ssize_t convertedLen = 0;
        PixelFormat uploaded =
            convertDataToFormat(image->getData(), image->getDataLen(), renderFormat, format, &converted, &convertedLen);
        initWithData(converted, convertedLen, uploaded, width, height, size);
        if (converted != image->getData()) {
            std::free(converted);
        }
    }
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return true;
}

void Texture2D::releaseGLTexture()
{
    if (_name) {
        GL::deleteTexture(_name);
    }
    _name = 0;
}

std::string Texture2D::getDescription() const
{
    char buf[160];
    std::snprintf(buf, sizeof(buf), "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name, static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
    return buf;
}

} // namespace fw
