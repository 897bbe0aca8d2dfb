// The engine-wide vocabulary of pixel layouts and the table that maps each to
// its GL upload formats, bits per pixel and flags. Decoders and textures both
// consult it; Texture2D re-exports the enum as `Texture2D::PixelFormat`
// (`using PixelFormat = fw::PixelFormat;`).
#pragma once

#include <GLES2/gl2.h>

#include <map>

namespace fw {

enum class PixelFormat {
    NONE = -1,
    AUTO = 0,
    BGRA8888,
    RGBA8888,
    RGB888,
    RGB565,
    A8,
    I8,
    AI88,
    RGBA4444,
    RGB5A1,
    PVRTC4,
    PVRTC4A,
    PVRTC2,
    PVRTC2A,
    ETC,
    S3TC_DXT1,
    S3TC_DXT3,
    S3TC_DXT5,
    ATC_RGB,
    ATC_EXPLICIT_ALPHA,
    ATC_INTERPOLATED_ALPHA,
    DEFAULT = AUTO,
};

struct PixelFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int bpp;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

// The formats this platform can upload. ETC, S3TC and ATC have no entry: the
// decoders turn them into plain pixels before they reach GL.
const PixelFormatInfoMap& getPixelFormatInfoMap();

// The table entry, or null for a format without one.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

} // namespace fw
